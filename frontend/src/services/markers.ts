// Pseudonym markers shown as chips: "[[PII_PERSON_001_B]]" reads as
// "Person A.b", with the marker itself as the tooltip. Chips are made in
// text nodes, never by rewriting markup.
import { t, tf } from "./i18n";

const SLUG_KEYS: Record<string, string> = {
  PERSON: "label_person",
  ORGANIZATION: "label_organization",
  ADDRESS: "label_address",
  EMAIL: "label_email",
  PHONE: "label_phone",
  DATE: "label_date",
  LOCATION: "label_location",
  AMOUNT: "label_amount",
  CURRENCY_AMOUNT: "label_currency_amount",
  IBAN: "label_iban",
  DATE_OF_BIRTH: "label_date_of_birth",
  SSN: "label_ssn",
  PASSPORT: "label_passport",
  REG_NUMBER: "label_reg_number",
  REG: "label_reg_number",
  CRED: "label_credential",
  CREDENTIAL: "label_credential",
  BANK_ACCOUNT: "label_bank_account",
  USER: "label_other",
};

export const SLUG_TABLE_KEYS: readonly string[] = [...new Set(Object.values(SLUG_KEYS))];

// The lazy slug is the shortest one that lets the number (and variant) match.
const NUMBERED = /^\[\[PII_([A-Z0-9_]+?)_(\d{1,4})(?:_([A-Z]+))?\]\]$/;
const BARE_NUMBER = /^\[\[PII_(\d+)\]\]$/;
const WORDS_ONLY = /^\[\[PII_([A-Z0-9_]+)\]\]$/;
/** Every marker-shaped run in a text. */
export const MARKER_PATTERN = /\[\[PII_[A-Z0-9_]+\]\]/g;

/** A number as letters: 1 is A, 26 is Z, 27 is AA; 0 counts as 1. */
export function numberLetters(n: number): string {
  let v = Math.max(1, Math.floor(n));
  let out = "";
  while (v > 0) {
    const r = (v - 1) % 26;
    out = String.fromCharCode(65 + r) + out;
    v = Math.floor((v - 1) / 26);
  }
  return out;
}

function capitalisedWords(slug: string): string {
  return slug
    .split("_")
    .filter((w) => w !== "")
    .map((w) => w.charAt(0) + w.slice(1).toLowerCase())
    .join(" ");
}

function slugLabel(slug: string): string {
  const key = SLUG_KEYS[slug];
  return key ? t(key, capitalisedWords(slug)) : capitalisedWords(slug);
}

/** The display text of a marker, or null when the text is no marker. */
export function markerDisplay(marker: string): string | null {
  const numbered = NUMBERED.exec(marker);
  if (numbered) {
    const [, slug, digits, variant] = numbered;
    let letter = numberLetters(Number(digits));
    if (variant && variant !== "A") letter += "." + variant.toLowerCase();
    return tf("marker_display", { label: slugLabel(slug!), letter }, "{label} {letter}");
  }
  const bare = BARE_NUMBER.exec(marker);
  if (bare) return tf("marker_display", { label: "PII", letter: numberLetters(Number(bare[1])) }, "{label} {letter}");
  const words = WORDS_ONLY.exec(marker);
  if (words) return capitalisedWords(words[1]!);
  return null;
}

/** A chip element for a marker (its display text, the marker as tooltip). */
export function markerChip(marker: string, display = markerDisplay(marker) ?? marker): HTMLElement {
  const chip = document.createElement("span");
  chip.className = "marker-chip";
  chip.textContent = display;
  chip.title = marker;
  chip.dataset.marker = marker;
  return chip;
}

/** Replaces every marker in the text nodes under root by its chip. */
export function chipifyMarkers(root: Node): void {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const nodes: Text[] = [];
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const text = n as Text;
    if (text.parentElement?.closest(".marker-chip")) continue;
    MARKER_PATTERN.lastIndex = 0;
    if (MARKER_PATTERN.test(text.data)) nodes.push(text);
  }
  for (const node of nodes) {
    const parts = document.createDocumentFragment();
    const data = node.data;
    let last = 0;
    // matchAll starts where the test above left the shared pattern's lastIndex
    MARKER_PATTERN.lastIndex = 0;
    for (const m of data.matchAll(MARKER_PATTERN)) {
      const display = markerDisplay(m[0]);
      if (display === null) continue;
      if (m.index! > last) parts.append(data.slice(last, m.index));
      parts.append(markerChip(m[0], display));
      last = m.index! + m[0].length;
    }
    if (last === 0) continue;
    if (last < data.length) parts.append(data.slice(last));
    node.replaceWith(parts);
  }
}

/**
 * Covers a pseudonym field holding a marker with its chip while the field
 * has no focus; a click on the chip or focus on the field shows the raw text.
 */
export function attachMarkerChip(input: HTMLInputElement): void {
  const chip = markerChip("");
  chip.classList.add("marker-chip-cover");
  chip.hidden = true;
  input.after(chip);
  const refresh = () => {
    const display = document.activeElement === input ? null : markerDisplay(input.value.trim());
    chip.hidden = display === null;
    input.classList.toggle("covered-by-chip", display !== null);
    if (display !== null) {
      chip.textContent = display;
      chip.title = input.value.trim();
    }
  };
  chip.addEventListener("click", () => input.focus());
  input.addEventListener("focus", refresh);
  input.addEventListener("blur", refresh);
  input.addEventListener("change", refresh);
  refresh();
}
