#!/usr/bin/env bash
# Sets up the machine, builds Ordavix and runs it on a short sample text.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
sample='Sehr geehrte Frau Müller, bitte rufen Sie mich an (Telefon: +41 44 123 45 67) oder
schreiben Sie an anna.mueller@example.ch. IBAN CH93 0076 2011 6238 5295 7, Bahnhofstrasse 12, 8001 Zürich.'
echo "== sample text"
printf '%s\n' "$sample"
echo "== what the rule detectors find in it (no model)"
printf '%s' "$sample" | build/bin/ordavix-probe rules
printf '%s' "$sample" | build/bin/ordavix-probe rules > build/sample-entities.json
echo "== the sample redacted"
printf '%s' "$sample" | build/bin/ordavix-probe anonymize --entities build/sample-entities.json
