// Names proposed by the document view and the receipt's statistics.
import { describe, expect, it } from "vitest";
import { defaultKeyName, defaultSaveName } from "../../src/views/document_save";
import { receiptName, receiptStats } from "../../src/views/receipt";
import { inputStats } from "../../src/views/text";
import { labelDisplay } from "../../src/services/labels";

describe("proposed names", () => {
  it.each([
    ["Scan.PNG", "Scan_redacted.pdf"],
    ["a.tiff", "a_redacted.pdf"],
    ["Letter.DOCX", "Letter_redacted.DOCX"],
    ["notes.txt", "notes_redacted.txt"],
    ["notes.rtf", "notes.rtf_redacted"],
  ])("a copy of %s is %s", (name, want) => expect(defaultSaveName(name)).toBe(want));
  it.each([
    ["Report.docx", "Report-key.json"],
    ["Report.PDF", "Report-key.json"],
    ["Report.v2", "Report.v2-key.json"],
  ])("the key of %s is %s", (name, want) => expect(defaultKeyName(name)).toBe(want));
  it("the receipt of Report.v2.docx is Report.v2-receipt.txt", () => expect(receiptName("Report.v2.docx")).toBe("Report.v2-receipt.txt"));
});

describe("receipt statistics", () => {
  it("counts groups by label and text key", () => {
    const e = (label: string, text: string) => ({ label, text, start: 0, end: 1, score: 1 });
    const s = receiptStats([e("person", "Anna"), e("person", " anna"), e("date", "1 May"), e("person", "Bob")], new Set([1]));
    expect(s).toEqual({
      total: 3,
      redacted: 1,
      kept: 2,
      labels: [
        { name: labelDisplay("person"), redacted: 1, total: 2 },
        { name: labelDisplay("date"), redacted: 0, total: 1 },
      ],
    });
  });
});

describe("input statistics", () => {
  it.each([
    ["", 0, 0],
    ["   ", 3, 0],
    [" a  b\nc ", 8, 3],
    ["👩 x", 4, 2],
  ])("%j has %i units and %i words", (text, chars, words) => expect(inputStats(text)).toEqual({ chars, words }));
});
