import { describe, expect, it } from "vitest";
import { byteOffset, entityAt, snapPosition } from "../../src/services/offsets";

const utf8 = (s: string) => new TextEncoder().encode(s).length;

describe("byte offsets", () => {
  it.each([
    ["é", 1, 2],
    ["a😀", 3, 5],
    ["abc", 2, 2],
    ["Zürich 8001", 11, 12],
    ["", 0, 0],
    ["日本", 2, 6],
  ])("%j at %i is byte %i", (s, pos, bytes) => {
    expect(byteOffset(s, pos)).toBe(bytes);
  });

  it("agrees with the UTF-8 length of every prefix", () => {
    const s = "Frau Müller, 😀 Straße 12, «ok» 𝔸 x";
    for (let i = 0; i <= s.length; i++) {
      const p = snapPosition(s, i);
      expect(byteOffset(s, i)).toBe(utf8(s.slice(0, p)));
    }
  });

  it("never splits a surrogate pair", () => {
    // position 2 is inside the emoji of "a😀b"
    expect(byteOffset("a😀b", 2)).toBe(1);
    expect(snapPosition("a😀b", 2, "down")).toBe(1);
    expect(snapPosition("a😀b", 2, "up")).toBe(3);
  });

  it("clamps positions outside the string", () => {
    expect(byteOffset("ab", 10)).toBe(2);
    expect(byteOffset("ab", -3)).toBe(0);
  });

  it("makes entities with byte offsets and the text between the positions", () => {
    const text = "Anna Müller 😀 and Jörg";
    const from = text.indexOf("Jörg");
    const e = entityAt(text, from, from + 4, "person");
    expect(e).toEqual({ label: "person", text: "Jörg", start: utf8(text.slice(0, from)), end: utf8(text), score: 1, source: "user" });
    const emoji = entityAt(text, text.indexOf("😀") + 1, text.indexOf("😀") + 1, "x");
    expect(emoji.text).toBe("😀");
  });
});
