#!/usr/bin/env bash
# PDF text against pdftotext on a 50-page PDF written by LibreOffice:
# `ordavix-probe extract` (the page texts and the joined text from one
# reading) against `pdftotext` of the same file, each the best of several
# wall-clock runs. Goal: at most 1.5 times pdftotext.
#
#   bash bench/pdf_text_bench.sh [build-dir] [runs]   # defaults: build, 7
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="${1:-$root/build}/bin"
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 50 pages of headed, partly formatted paragraphs in four languages.
python3 - "$work/fifty.html" <<'PY'
import random, sys
random.seed(3)
words = ("Vertrag zwischen der Partei Müller GmbH und Frau Élodie Lefèvre wohnhaft Hauptstraße München gemäß "
         "Artikel Absatz the agreement shall remain in force until terminated by either party avec préavis "
         "di città Zürich").split()
out = ['<html><head><meta charset="utf-8"></head><body>']
for page in range(50):
    out.append(f'<h1>Abschnitt {page + 1}</h1>')
    for p in range(4):
        extra = ' <b>fett</b> <i>kursiv</i>' if p % 2 == 0 else ''
        out.append('<p>' + ' '.join(random.choice(words) for _ in range(60)) + extra + '</p>')
    if page < 49:
        out.append('<p style="page-break-after: always"></p>')
out.append('</body></html>')
open(sys.argv[1], 'w').write('\n'.join(out))
PY
HOME="$work" soffice --headless --convert-to pdf:writer_pdf_Export "$work/fifty.html" --outdir "$work" >/dev/null 2>&1
pdf="$work/fifty.pdf"
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')

best() {  # best wall-clock time of the command, in microseconds
  local best=
  for _ in $(seq "$runs"); do
    local t0 t1 us
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    us=$(((t1 - t0) / 1000))
    if [[ -z $best || $us -lt $best ]]; then best=$us; fi
  done
  echo "$best"
}

ours=$(best "$bin/ordavix-probe" extract "$pdf")
theirs=$(best pdftotext "$pdf" "$work/out.txt")
echo "PDF: $(wc -c <"$pdf") bytes, $pages pages (LibreOffice)"
echo "ordavix-probe extract: $((ours / 1000)) ms (best of $runs)"
echo "pdftotext:             $((theirs / 1000)) ms (best of $runs)"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio: %.2f (goal: at most 1.5)\n", a / b }'
