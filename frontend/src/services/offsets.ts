// Page strings count UTF-16 code units; entities carry byte offsets into the
// UTF-8 text. Every entity the page makes takes its offsets from here.
import type { Entity } from "../state";

/** UTF-8 length of the code point starting at unit i, and how many units it takes. */
function codePointAt(s: string, i: number): [bytes: number, units: number] {
  const c = s.charCodeAt(i);
  if (c < 0x80) return [1, 1];
  if (c < 0x800) return [2, 1];
  if (c >= 0xd800 && c <= 0xdbff && i + 1 < s.length) {
    const d = s.charCodeAt(i + 1);
    if (d >= 0xdc00 && d <= 0xdfff) return [4, 2];
  }
  // a lone surrogate is encoded as U+FFFD, three bytes
  return [3, 1];
}

/**
 * The UTF-8 byte offset of a UTF-16 position. A position inside a surrogate
 * pair counts as the start of that pair, so no offset splits a character.
 */
export function byteOffset(s: string, pos: number): number {
  const end = Math.max(0, Math.min(pos, s.length));
  let bytes = 0;
  let i = 0;
  while (i < end) {
    const [b, units] = codePointAt(s, i);
    if (i + units > end) break;
    bytes += b;
    i += units;
  }
  return bytes;
}

/**
 * A position moved out of a surrogate pair: to the pair's start ("down", for
 * a start) or past its end ("up", for an end), so a span keeps whole characters.
 */
export function snapPosition(s: string, pos: number, way: "down" | "up" = "down"): number {
  const p = Math.max(0, Math.min(pos, s.length));
  if (p > 0 && p < s.length) {
    const hi = s.charCodeAt(p - 1);
    const lo = s.charCodeAt(p);
    if (hi >= 0xd800 && hi <= 0xdbff && lo >= 0xdc00 && lo <= 0xdfff) return way === "down" ? p - 1 : p + 1;
  }
  return p;
}

/** An entity for the string positions [from, to) of text, with byte offsets. */
export function entityAt(text: string, from: number, to: number, label: string, source = "user", score = 1): Entity {
  const a = snapPosition(text, from);
  const b = Math.max(a, snapPosition(text, to, "up"));
  const e: Entity = { label, text: text.slice(a, b), start: byteOffset(text, a), end: byteOffset(text, b), score };
  if (source) e.source = source;
  return e;
}

/**
 * The string position (UTF-16 units) at a UTF-8 byte offset of s; an offset
 * inside a character counts as that character's start, one past the text as
 * the text's end.
 */
export function stringPosition(s: string, byte: number): number {
  let bytes = 0;
  let i = 0;
  while (i < s.length) {
    const [b, units] = codePointAt(s, i);
    if (bytes + b > byte) return i;
    bytes += b;
    i += units;
  }
  return s.length;
}
