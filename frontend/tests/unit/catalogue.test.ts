// Every key the page names exists in the catalogue, in all four languages.
import { readFileSync, readdirSync, statSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { LABEL_TABLE_KEYS } from "../../src/services/labels";
import { SLUG_TABLE_KEYS } from "../../src/services/markers";
import { ACTIONS } from "../../src/frame/shortcuts/keys";
import { VIEWS } from "../../src/frame/views";
import { FEATURE_TOURS, FIRST_RUN_TOUR } from "../../src/tours/steps";

const FRONTEND = path.resolve(__dirname, "../..");
const catalogue: Record<string, Record<string, string>> = JSON.parse(
  readFileSync(path.resolve(FRONTEND, "../internal/i18n/translations.json"), "utf8"),
);

function sources(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const p = path.join(dir, name);
    return statSync(p).isDirectory() ? sources(p) : p.endsWith(".ts") ? [p] : [];
  });
}

function pageKeys(): Set<string> {
  const keys = new Set<string>();
  const html = readFileSync(path.join(FRONTEND, "index.html"), "utf8");
  for (const m of html.matchAll(/data-i18n(?:-placeholder|-title|-tf)?="([^"]+)"/g)) keys.add(m[1]!);
  for (const file of sources(path.join(FRONTEND, "src"))) {
    const code = readFileSync(file, "utf8");
    for (const m of code.matchAll(/\b(?:t|tf|tc|failureText|confirmDialog)\("([a-z0-9_]+)"/g)) keys.add(m[1]!);
    for (const m of code.matchAll(/\bconfirmDialog\("[a-z0-9_]+", "([a-z0-9_]+)"/g)) keys.add(m[1]!);
    for (const m of code.matchAll(/\bset(?:Keyed(?:Text|Title)|FormattedText)\([^;]*?, "([a-z0-9_]+)"/g)) keys.add(m[1]!);
    for (const m of code.matchAll(/\bsetCountedText\([^;]*?, "([a-z0-9_]+)"/g)) {
      keys.add(`${m[1]}_one`);
      keys.add(`${m[1]}_many`);
    }
    for (const m of code.matchAll(/\btc\("([a-z0-9_]+)"/g)) {
      keys.delete(m[1]!);
      keys.add(`${m[1]}_one`);
      keys.add(`${m[1]}_many`);
    }
  }
  for (const k of [...LABEL_TABLE_KEYS, ...SLUG_TABLE_KEYS, ...VIEWS.map((v) => v.titleKey)]) keys.add(k);
  for (const a of ACTIONS) if (a.labelKey) keys.add(a.labelKey);
  for (const step of [...FIRST_RUN_TOUR, ...FEATURE_TOURS.flatMap((tour) => tour.steps)]) keys.add(step.titleKey).add(step.bodyKey);
  for (const tour of FEATURE_TOURS) keys.add(tour.labelKey);
  for (const k of ["err_overwrite_original", "err_permission", "err_not_found", "err_network", "err_cancelled", "err_generic"]) keys.add(k);
  return keys;
}

describe("catalogue", () => {
  const keys = [...pageKeys()].sort();

  it("finds the page's keys", () => {
    expect(keys).toContain("nav_anonymize_file");
    expect(keys).toContain("status_detecting_so_far_many");
    expect(keys).toContain("model_click_load_sub");
    expect(keys.length).toBeGreaterThan(100);
  });

  it.each(["en", "it", "fr", "de"])("holds every key of the page in %s", (lang) => {
    const missing = keys.filter((k) => typeof catalogue[lang]![k] !== "string" || catalogue[lang]![k]!.trim() === "");
    expect(missing).toEqual([]);
  });
});
