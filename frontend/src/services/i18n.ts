// Translations of the page: the current language's catalogue, the lookups
// `t`, `tf` (formatted) and `tc` (counted), and `applyTranslations`, which
// renders the catalogue into every element that names a key.
import { call, hasBridge } from "../bridge";
// The English catalogue is built in as the fallback of every lookup, so a
// text asked for before the first language switch is English, not a key.
import { en as english } from "../../../internal/i18n/translations.json";

type Values = Record<string, string | number>;

let catalogue: Record<string, string> = {};
let language = "en";
const afterApply: Array<() => void> = [];

// The one catalogue text that holds markup (a strong element); every other
// text goes in as text.
const MARKUP_KEYS = new Set(["entity_empty_detect"]);

/** The current language code. */
export function currentLanguage(): string {
  return language;
}

/** Replaces the catalogue (the language switch, and tests). */
export function setCatalogue(messages: Record<string, string>): void {
  catalogue = messages;
}

function nonBlank(text: unknown): string | null {
  if (typeof text !== "string") return null;
  const trimmed = text.trim();
  return trimmed === "" ? null : trimmed;
}

function message(key: string): string | null {
  return nonBlank(catalogue[key]);
}

function englishMessage(key: string): string | null {
  return nonBlank((english as Record<string, string>)[key]);
}

/** The catalogue's text for key, else the fallback, else the English text, else the key. */
export function t(key: string, fallback?: string): string {
  return message(key) ?? fallback ?? englishMessage(key) ?? key;
}

/** Fills every "{name}" of a text with its value. */
export function format(text: string, values: Values): string {
  return text.replace(/\{([a-z_]+)\}/g, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole,
  );
}

/** `t`, then every "{name}" replaced by its value. */
export function tf(key: string, values: Values, fallback?: string): string {
  return format(t(key, fallback), values);
}

/** The "_one" message for a count of 1, else the "_many" one. */
export function tc(key: string, count: number, values: Values, fallbackOne?: string, fallbackMany?: string): string {
  return count === 1 ? tf(`${key}_one`, values, fallbackOne) : tf(`${key}_many`, values, fallbackMany);
}

/** Runs fn after every rendering (labels that depend on state). */
export function onApplyTranslations(fn: () => void): void {
  afterApply.push(fn);
}

function argsOf(el: Element): Values {
  const values: Values = {};
  for (const attr of Array.from(el.attributes)) {
    if (attr.name.startsWith("data-i18n-arg-")) values[attr.name.slice("data-i18n-arg-".length)] = attr.value;
  }
  return values;
}

/** Renders the catalogue into the page; keys without a text keep what shows. */
export function applyTranslations(root: ParentNode = document): void {
  root.querySelectorAll<HTMLElement>("[data-i18n]").forEach((el) => {
    const key = el.dataset.i18n ?? "";
    const text = message(key);
    if (text === null) return;
    if (MARKUP_KEYS.has(key)) el.innerHTML = text;
    else el.textContent = text;
  });
  root.querySelectorAll<HTMLElement>("[data-i18n-placeholder]").forEach((el) => {
    const text = message(el.dataset.i18nPlaceholder ?? "");
    if (text !== null) el.setAttribute("placeholder", text);
  });
  root.querySelectorAll<HTMLElement>("[data-i18n-title]").forEach((el) => {
    const text = message(el.dataset.i18nTitle ?? "");
    if (text !== null) el.title = text;
  });
  root.querySelectorAll<HTMLElement>("[data-i18n-tf]").forEach((el) => {
    const key = el.dataset.i18nTf ?? "";
    if (message(key) === null) return;
    el.textContent = tf(key, argsOf(el), el.textContent ?? "");
  });
  for (const fn of afterApply) fn();
}

/** Switches the page to a language: catalogue, rendering, then the service's setting. */
export async function switchLanguage(code: string): Promise<void> {
  language = code;
  let messages: Record<string, string> = {};
  if (hasBridge()) {
    try {
      const answer = await call<Record<string, string> | null>("Translations", code);
      if (answer && typeof answer === "object") messages = answer;
    } catch {
      // an empty catalogue: the page keeps its English fallbacks
    }
  }
  if (language !== code) return; // a later switch has taken over
  catalogue = messages;
  document.documentElement.lang = code;
  const select = document.getElementById("lang-select") as HTMLSelectElement | null;
  if (select) select.value = code;
  applyTranslations();
  if (hasBridge()) {
    try {
      await call("SetLanguage", code);
    } catch {
      // the page shows the language even when it cannot be saved
    }
  }
}
