#!/usr/bin/env bash
# Regenerates the DOCX fixtures of the rewriter tests in tests/fixtures/docs
# from their sources in tests/fixtures/docs/src with LibreOffice (headless,
# private profile). The outputs are committed; tests never run this script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/tests/fixtures/docs"
work=$(mktemp -d /tmp/ordavix-rewrite-fixtures.XXXXXX)
trap 'rm -rf "$work"' EXIT
for f in links; do
  soffice -env:UserInstallation="file://$work/profile" --headless --norestore \
    --convert-to "docx:MS Word 2007 XML" --outdir "$work" "$out/src/$f.fodt" >/dev/null 2>&1
  cp "$work/$f.docx" "$out/lo-$f.docx"
done
