#!/usr/bin/env node
// Times the reference tokenizer on the benchmark text.
//   node bench/tokenizer_reference_bench.js TOKENIZER.json TEXT.txt
// The text is encoded window by window (one line each), with special tokens,
// in one batch on one thread (TOKENIZERS_PARALLELISM=false, set by the caller).
// With ORDAVIX_NO_SPECIALS set, lines are encoded without special tokens;
// with ORDAVIX_WHOLE set, the whole file is encoded as one text.
// Prints {"seconds": s, "tokens": n}.
'use strict';
const fs = require('fs');
const path = require('path');
const { Tokenizer } = require(path.join(__dirname, '..', 'scripts', 'npm', 'node_modules', 'tokenizers'));

async function main() {
  const [file, textFile] = process.argv.slice(2);
  const tok = Tokenizer.fromFile(file);
  const specials = !process.env.ORDAVIX_NO_SPECIALS;
  const content = fs.readFileSync(textFile, 'utf8');
  const lines = process.env.ORDAVIX_WHOLE ? [content] : content.split('\n').filter((l) => l.length > 0);
  await tok.encodeBatch(lines.slice(0, 50), { addSpecialTokens: specials });  // warm-up
  let best = Infinity, tokens = 0;
  for (let round = 0; round < 3; round++) {
    const t0 = process.hrtime.bigint();
    const encs = await tok.encodeBatch(lines, { addSpecialTokens: specials });
    const t1 = process.hrtime.bigint();
    best = Math.min(best, Number(t1 - t0) / 1e9);
    tokens = encs.reduce((n, e) => n + e.getLength(), 0);
  }
  console.log(JSON.stringify({ seconds: best, tokens }));
}
main().catch((e) => { console.error(String(e && e.stack || e)); process.exit(1); });
