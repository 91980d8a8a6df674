import { afterEach, describe, expect, it } from "vitest";
import { currentGeneration, isCurrentGeneration, noteGeneration, resetGeneration } from "../../src/services/generation";
import { isDocumentView, resolveView, viewInfo } from "../../src/frame/views";

describe("detection generation", () => {
  afterEach(resetGeneration);

  it("keeps the highest generation seen", () => {
    noteGeneration({ gen: 3 }); // detect-started 3
    noteGeneration({ gen: 4 }); // detect-cancelled 4
    noteGeneration({ gen: 3 }); // a late detect-started 3
    expect(currentGeneration()).toBe(4);
    expect(isCurrentGeneration(3)).toBe(false);
    expect(isCurrentGeneration(4)).toBe(true);
    expect(isCurrentGeneration(undefined)).toBe(true);
  });

  it("ignores payloads without a numeric gen", () => {
    for (const p of [null, "5", { gen: "7" }, { gen: Number.NaN }, [1]]) noteGeneration(p);
    expect(currentGeneration()).toBe(0);
  });
});

describe("views", () => {
  it.each([
    ["pg", "roundtrip"],
    ["prompt-gen", "roundtrip"],
    ["templates", "populate-template"],
    ["pt", "populate-template"],
    ["ct", "create-template"],
    ["et", "edit-template"],
    ["detect", "detect"],
  ])("%s means %s", (alias, view) => {
    expect(resolveView(alias)).toBe(view);
  });

  it("shows both document views in one section, the drill-ins under Templates", () => {
    expect(viewInfo("redact-pseudo")).toMatchObject({ section: "redact", titleKey: "nav_pseudonymize_file" });
    expect(viewInfo("ct")).toMatchObject({ nav: "populate-template", titleKey: "nav_create_template" });
    expect(isDocumentView("redact-pseudo")).toBe(true);
    expect(isDocumentView("detect")).toBe(false);
    expect(viewInfo("nope")).toBeUndefined();
  });
});
