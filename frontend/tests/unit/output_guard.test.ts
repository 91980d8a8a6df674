import { beforeEach, describe, expect, it } from "vitest";
import { pickOutputPath } from "../../src/services/output_guard";

// The status line is absent under Node: record what would show.
const shown: string[] = [];
beforeEach(() => {
  shown.length = 0;
  (globalThis as unknown as { document: unknown }).document = {
    getElementById: (id: string) =>
      id === "status-text"
        ? { dataset: {}, set textContent(v: string) { shown.push(v); } }
        : id === "status"
          ? { className: "", setAttribute() {} }
          : null,
  };
});

const asker = (answers: string[]) => {
  let i = 0;
  const ask = async () => answers[i++] ?? "";
  return { ask, asked: () => i };
};

describe("output-path guard", () => {
  it("ends with no path after two refused answers, saying so each time", async () => {
    const a = asker(["C:\\Docs\\Brief.docx", "c:/docs/brief.DOCX", "/never/asked.docx"]);
    expect(await pickOutputPath(a.ask, ["C:/Docs/Brief.docx"])).toBe("");
    expect(a.asked()).toBe(2);
    expect(shown).toHaveLength(2);
    expect(shown[0]).toMatch(/would overwrite the original/);
  });

  it("takes the second answer after one refusal", async () => {
    const a = asker(["/a/brief.docx", "/a/brief-redacted.docx"]);
    expect(await pickOutputPath(a.ask, ["/a/brief.docx"])).toBe("/a/brief-redacted.docx");
  });

  it("takes a cancel as no path, at once", async () => {
    const a = asker([""]);
    expect(await pickOutputPath(a.ask, ["/a/brief.docx"])).toBe("");
    expect(a.asked()).toBe(1);
    expect(shown).toEqual([]);
  });
});
