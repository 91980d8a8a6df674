import { beforeEach, describe, expect, it } from "vitest";
import { documentLanguage } from "../../src/services/language_badge";
import { compareVersions, isNewerVersion } from "../../src/services/version";
import { isSourcePath, normalisePath } from "../../src/services/output_guard";
import { escapeHTML } from "../../src/services/escape";
import { setCatalogue, t, tc, tf } from "../../src/services/i18n";
import { mergeResults } from "../../src/views/document_hooks";
import { folderFromMessage, folderName } from "../../src/frame/model_card";
import type { Entity } from "../../src/state";

const words = (w: string, n: number) => Array(n).fill(w).join(" ");

describe("document language", () => {
  it.each([
    [words("the", 29), ""],
    [words("the", 30), "en"],
    // 100 words need 8 hits, the lower bound
    [words("der", 8) + " " + words("xyz", 92), "de"],
    [words("der", 7) + " " + words("xyz", 93), ""],
    // 2,000 words or more: only 2,000 count, and 60 hits are needed
    [words("le", 60) + " " + words("xyz", 1940) + " " + words("le", 500), "fr"],
    [words("le", 59) + " " + words("xyz", 1941) + " " + words("le", 500), ""],
    // "la" counts for French and Italian; the tie goes to French, the earlier
    [words("la", 40), "fr"],
    [words("più", 40), "it"],
  ])("case %#", (text, code) => {
    expect(documentLanguage(text)).toBe(code);
  });

  it("reads only the first 12,000 characters", () => {
    expect(documentLanguage("x".repeat(12000) + " " + words("the", 50))).toBe("");
  });
});

describe("versions", () => {
  it.each([
    ["1.0.10", "1.0.9", 1],
    ["1.0.9", "1.0.10", -1],
    ["1.2", "1.2.0", 0],
    ["1.2.0-beta", "1.2.0", 0],
    ["2.0.0-rc1", "1.9.9", 1],
    ["v2", "1.0.0", -1],
    ["1.3x.0", "1.3.0", 0],
  ])("%s vs %s", (a, b, sign) => {
    expect(compareVersions(a, b)).toBe(sign);
  });
  it("an empty answer is never newer", () => expect(isNewerVersion("", "1.0.1")).toBe(false));
});

describe("output paths", () => {
  it("counts case and separator differences as the same path", () => {
    expect(normalisePath("C:\\Docs\\Brief.DOCX")).toBe("c:/docs/brief.docx");
    expect(isSourcePath("c:/docs/brief.docx", ["C:\\Docs\\Brief.DOCX"])).toBe(true);
    expect(isSourcePath("/home/a/dir/", ["/home/A/dir"])).toBe(true);
    expect(isSourcePath("/home/a/b.docx", ["", "/home/a/c.docx"])).toBe(false);
    expect(isSourcePath("", [""])).toBe(false);
  });
});

describe("translations", () => {
  beforeEach(() =>
    setCatalogue({ blank: "   ", hello: " Hello {name} ", n_one: "{count} file", n_many: "{count} files" }),
  );
  it("treats a blank text as missing", () => {
    expect(t("blank", "fallback")).toBe("fallback");
    expect(t("blank")).toBe("blank");
    expect(t("missing")).toBe("missing");
  });
  it("trims and formats", () => {
    expect(tf("hello", { name: "Anna" })).toBe("Hello Anna");
    expect(tf("hello", {})).toBe("Hello {name}");
  });
  it("picks _one for 1 and _many otherwise", () => {
    expect(tc("n", 1, { count: 1 })).toBe("1 file");
    expect(tc("n", 0, { count: 0 })).toBe("0 files");
    expect(tc("n", 2, { count: 2 })).toBe("2 files");
    expect(tc("absent", 1, { count: 1 }, "one {count}", "many")).toBe("one 1");
  });
});

describe("helpers", () => {
  it("escapes the five characters", () => {
    expect(escapeHTML(`<a href="x">O'Neil & co</a>`)).toBe("&lt;a href=&quot;x&quot;&gt;O&#39;Neil &amp; co&lt;/a&gt;");
  });

  it("takes the model folder after the first 'from '", () => {
    expect(folderFromMessage("Model loaded from /opt/models/from here")).toBe("/opt/models/from here");
    expect(folderFromMessage("Model already loaded.")).toBe("");
    expect(folderName("C:\\Models\\gliner_onnx\\")).toBe("gliner_onnx");
    expect(folderName("/opt/m/gliner")).toBe("gliner");
  });

  it("merges new results into an edited list", () => {
    const e = (start: number, label: string, source?: string): Entity => ({
      label,
      text: "x",
      start,
      end: start + 1,
      score: 1,
      ...(source ? { source } : {}),
    });
    const old = [e(0, "person"), e(5, "date"), e(9, "other", "user"), e(12, "person", "user")];
    const { entities, enabled } = mergeResults(old, new Set([0, 2, 3]), [e(0, "person"), e(5, "date"), e(12, "person")]);
    // the user's term at 9 stays, the one found again at 12 is not doubled, the date stays off
    expect(entities.map((x) => x.start)).toEqual([0, 5, 12, 9]);
    expect([...enabled].sort()).toEqual([0, 2, 3]);
  });
});
