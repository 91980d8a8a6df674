#!/usr/bin/env node
// Reference encodings for the differential tokenizer test.
//
//   node scripts/tokenizer_reference.js OUT.json TOKENIZER.json...
//
// Builds the test corpus (hard strings plus deterministic random strings),
// encodes every string with the npm package `tokenizers` (the reference
// implementation of the tokenizer.json format), with and without special
// tokens, and writes {"cases":[...],"results":{file:[{with,without}]}}.
// Offsets are converted from character offsets to UTF-8 byte offsets.
'use strict';
const fs = require('fs');
const path = require('path');
const { Tokenizer } = require(path.join(__dirname, 'npm', 'node_modules', 'tokenizers'));

const SPACES = [' ', '\t', '\n', '\r', '\u000b', '\u000c', '\u0085', '\u00a0', '\u1680', '\u2000', '\u2001',
  '\u2002', '\u2003', '\u2004', '\u2005', '\u2006', '\u2007', '\u2008', '\u2009', '\u200a', '\u2028', '\u2029',
  '\u202f', '\u205f', '\u3000'];

const HARD = [
  '', ' ', '   ', '\t\n', 'a', 'Hello world', 'Hello  world', 'Hello   world  ', '  leading and trailing  ',
  'Müller wohnt in der Schloßstraße 5, 80331 München.', 'Le café de Zoë à l’hôpital, n’est-ce pas ?',
  "L'avvocato dell'azienda è qui: perché?", "don't won't it's O'Brien’s", 'ﬁnal ﬂow ﬀ ﬃ ﬄ Œuvre æsthetic',
  'ＦＵＬＬ ｗｉｄｔｈ １２３ ！？', 'ｶﾀｶﾅ ﾊﾟﾝ', 'e\u0301te\u0301 cafe\u0301 noe\u0308l', 'A\u030a\u0301 q\u0307\u0323',
  'Ä Ö Ü ä ö ü ß ẞ', 'zero\u200bwidth\u200cjoin\u200dnj\ufeffbom', 'ctrl\u0001\u0002\u0007\u001bchars\u007f',
  'nul\u0000byte', 'emoji 😀👍🏽 👨‍👩‍👧‍👦 🇩🇪🇫🇷 ❤️', 'tabs\tand\nnewlines\r\nmixed',
  SPACES.join('x'), 'x' + SPACES.join('') + 'y', 'a' + ' '.repeat(40) + 'b',
  'Donaudampfschifffahrtsgesellschaftskapitänswitwenrentenversicherung',
  'x'.repeat(300), 'anticonstitutionnellement' + 'ment'.repeat(30), '12345678901234567890 3,14 1.000.000,00 €',
  '[CLS] Hello [SEP]', '[CLS][SEP][PAD][MASK][UNK]', 'a[CLS]b', '<s> x </s>', '<s>x</s><pad><unk>', '  <mask>  ',
  'a<mask>b', 'the <mask> is', '<<ENT>> person <<ENT>> location <<SEP>>', '<<ENT>><<SEP>>', 'x<<ENT>>y',
  '[FLERT] flert', '[tag] x [tag]y x[tag] [tag]', 'Ｈello <<ENT>>  ｗorld', '«Guillemets» „Anführung“ “quotes”',
  'İstanbul ΣΑΣ ǅ ǈ ﬆ', '中文字符和日本語のテキスト 한국어', 'עברית العربية हिन्दी ภาษาไทย', '𝔘𝔫𝔦𝔠𝔬𝔡𝔢 𝟏𝟐𝟑',
  '¼ ½ ¾ ² ³ ™ ℃ № Ⅻ ㍿', '.,;:!?()[]{}<>@#$%^&*_-+=~`|\\/"\'', '—–‒― … ‹› ‚ ·',
  'IBAN DE89 3704 0044 0532 0130 00, Tel. +49 (0)89 123456-78', 'jean.dupont@example.fr https://example.com/a?b=c',
  '\u0300leading mark', 'trailing mark\u0301', 'a\u0301\u0301\u0301\u0301\u0301\u0301\u0301', '\ufffd replacement',
  '\u00ad soft\u00adhyphen', 'Ｈ\u0301', 'ﾞ゙ ｶﾞ', '\u1100\u1161\u11a8 \uac00', 'A\u0308\u0304 Ǟ',
];

// Deterministic random strings from pieces of all the above kinds.
function randomStrings(n) {
  let seed = 20261221;
  const rnd = () => { seed = (seed * 1103515245 + 12345) & 0x7fffffff; return seed / 0x80000000; };
  const pieces = [
    ...'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789',
    ...'äöüßÄÖÜéèêëàâîïôûùçœæÉÈÀÇ', ...'àèéìòù', ...".,;:!?'’\"-()[]{}<>/@#%&*+=_",
    ...SPACES, '  ', '   ', '\u200b', '\u200d', '\ufeff', '\u0001', '\u001f', '\u007f', '\u00ad',
    '\u0301', '\u0308', '\u0323', '\u0327', 'ﬁ', 'ﬂ', 'Ｆ', 'ｗ', '１', 'ｶ', 'ﾞ', '😀', '👍🏽', '🇩🇪', '中', '語', '한',
    'ע', 'ب', 'ह', '½', '™', 'İ', 'Σ', 'ς', '€', '§', '°',
    'der ', 'die ', 'und ', 'le ', 'la ', 'et ', 'il ', 'che ', 'the ', 'and ', 'Straße', 'Müller', 'café ',
    'avvocato', 'Gesellschaft', 'monsieur', '[CLS]', '[SEP]', '<s>', '</s>', '<mask>', '<<ENT>>', '<<SEP>>',
    '[tag]', '[PAD]', '<pad>', '<unk>', '[UNK]',
  ];
  const out = [];
  for (let i = 0; i < n; i++) {
    const len = 1 + Math.floor(rnd() * 24);
    let s = '';
    for (let k = 0; k < len; k++) s += pieces[Math.floor(rnd() * pieces.length)];
    out.push(s);
  }
  return out;
}

function byteOffsets(s) {
  // byte offset of each code point index (and of the end)
  const at = [0];
  let b = 0;
  for (const ch of s) {
    b += Buffer.byteLength(ch, 'utf8');
    at.push(b);
  }
  return at;
}

async function encodeAll(tok, cases) {
  const out = [];
  for (const s of cases) {
    const bytes = byteOffsets(s);
    const one = {};
    for (const [key, special] of [['with', true], ['without', false]]) {
      const e = await tok.encode(s, null, { addSpecialTokens: special });
      one[key] = {
        ids: e.getIds(),
        offsets: e.getOffsets().map(([a, b]) => [bytes[a], bytes[b]]),
        attention_mask: e.getAttentionMask(),
        special_tokens_mask: e.getSpecialTokensMask(),
        type_ids: e.getTypeIds(),
      };
    }
    out.push(one);
  }
  return out;
}

async function main() {
  const [outPath, ...files] = process.argv.slice(2);
  if (!outPath || files.length === 0) {
    console.error('usage: tokenizer_reference.js OUT.json TOKENIZER.json...');
    process.exit(2);
  }
  const count = Number(process.env.ORDAVIX_RANDOM_CASES || 3000);
  const cases = HARD.concat(randomStrings(count));
  const results = {};
  for (const f of files) results[path.basename(f)] = await encodeAll(Tokenizer.fromFile(f), cases);
  fs.writeFileSync(outPath, JSON.stringify({ cases, results }));
}

main().catch((e) => { console.error(e && e.stack || String(e)); process.exit(1); });
