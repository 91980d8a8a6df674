// The round trip's texts: the two fixed English prompts, the answer's
// checks (missing and residual markers) and the spans underlined in the
// final text. Pure functions.
import type { GlossaryRow } from "../../services/glossary_csv";
import { markPromptLayout } from "../../services/layout_tokens";

const LANGUAGE_NAMES: Record<string, string> = { EN: "English", DE: "German", FR: "French", IT: "Italian" };

export function languageName(code: string): string {
  return LANGUAGE_NAMES[code] ?? code;
}

const FENCE = "```";

/** The prompt of the custom task for a marker text. */
export function customPrompt(markerText: string, task: string): string {
  return [
    "You will be given a document in which every personally identifying piece of information has been replaced by an opaque marker of the form [[PII_<TYPE>_NNN]] (for example [[PII_PERSON_001]], [[PII_ORGANIZATION_001]], [[PII_DATE_001]]).",
    "",
    `YOUR TASK: ${task.trim() || "summarise the document in clear, structured paragraphs"}`,
    "",
    "CRITICAL RULES — read carefully, breaking ANY of these makes the output unusable:",
    "1. PRESERVE EVERY [[PII_*_NNN]] MARKER EXACTLY as it appears. Do NOT rename them, translate them, expand them, or guess at what they represent. Treat each marker as a sealed token.",
    '2. Markers may appear anywhere in your output. When you reference a person, organisation, place, etc. in your response, use the SAME marker the source used (do not invent new IDs and do not collapse [[PII_PERSON_001]] and [[PII_PERSON_002]] into "the person").',
    "3. Preserve the layout markers [[PARAGRAPH]], [[SECTION_BREAK]], [[TAB]], [[BULLET]], [[LIST_ITEM]] EXACTLY where they appear if the source contained them, OR insert your own at natural paragraph / section / list boundaries in your response. They encode document structure that will be converted back to real line breaks after substitution.",
    '4. OUTPUT ONLY THE FINISHED RESPONSE — no preamble, no commentary, no "Here is the summary:". Just the deliverable.',
    "5. Use plain text only — no Markdown headers (#), no bold/italic (** _), no HTML, no code fences. Structure via [[PARAGRAPH]] / [[BULLET]] / [[LIST_ITEM]] markers only.",
    "6. NEVER introduce facts that are not in the source.",
    "",
    "DOCUMENT:",
    "",
    FENCE,
    markPromptLayout(markerText),
    FENCE,
  ].join("\n");
}

/** The prompt of the translation task into the language of a code. */
export function translationPrompt(markerText: string, code: string): string {
  const lang = languageName(code);
  return [
    "You are an expert Swiss lawyer fluent in all four official languages of Switzerland (German, French, Italian, Romansh) plus English. You have deep knowledge of Swiss legal terminology, court procedures, cantonal-vs-federal jurisdiction, and the specific vocabulary used in Swiss legal documents.",
    "",
    `Translate the following text to ${lang}. Your output will be used directly in formal legal proceedings, so precision is paramount.`,
    "",
    "CRITICAL RULES:",
    "1. PRESERVE EXACT MEANING — never paraphrase or simplify legal clauses.",
    `2. USE ${lang.toUpperCase()}'S OWN LEGAL TERMINOLOGY — don't transliterate, use the proper native legal terms.`,
    "3. DO NOT TRANSLATE OR MODIFY ANY TOKEN MATCHING [[PII_*]] — these are pseudonymization placeholders. Keep them VERBATIM, character-for-character. Treat them as opaque code identifiers.",
    "4. DO NOT TRANSLATE OR MODIFY formatting markers: [[PARAGRAPH]], [[SECTION_BREAK]], [[TAB]], [[BULLET]], [[LIST_ITEM]]. Keep them EXACTLY where they appear — they encode the document's structure.",
    "5. OUTPUT ONLY THE TRANSLATION — no preamble, no commentary, no explanation.",
    "6. NEVER add information not in the source.",
    "7. Preserve line breaks as they appear in the source.",
    "",
    "TEXT TO TRANSLATE:",
    "",
    FENCE,
    markPromptLayout(markerText),
    FENCE,
  ].join("\n");
}

/** Markers the service may have changed: "[[PII_", capitals, digits and underscores, "]]". */
export const RESIDUAL_MARKER = /\[\[PII_[A-Z0-9_]*[0-9]*\]\]/g;

export function residualMarkers(text: string): string[] {
  return [...text.matchAll(RESIDUAL_MARKER)].map((m) => m[0]);
}

/** The markers of the map that the answer does not hold. */
export function missingMarkers(answer: string, markerMap: Readonly<Record<string, string>>): string[] {
  return Object.keys(markerMap).filter((m) => !answer.includes(m));
}

const lookupKey = (s: string) => s.trim().toLowerCase().replace(/\.+$/, "");

/**
 * What an original is expected to become in a translation: its glossary
 * row's text, else for several words each word translated the same way,
 * else the original itself.
 */
export function expectedTranslation(original: string, rows: readonly GlossaryRow[], lang: string): string {
  const find = (s: string) => rows.find((r) => lookupKey(r.term) === lookupKey(s))?.translations[lang];
  const whole = find(original);
  if (whole) return whole;
  const words = original.trim().split(/\s+/);
  if (words.length > 1) return words.map((w) => find(w) || w).join(" ");
  return original;
}

export type SpanKind = "substitution" | "glossary" | "residual";

export interface Span {
  from: number;
  to: number;
  kind: SpanKind;
}

function exactSpans(text: string, value: string, kind: SpanKind): Span[] {
  const out: Span[] = [];
  if (value === "") return out;
  for (let at = text.indexOf(value); at >= 0; at = text.indexOf(value, at + value.length)) out.push({ from: at, to: at + value.length, kind });
  return out;
}

const SPECIAL = /[.*+?^${}()|[\]\\/]/g;

function wordSpans(text: string, value: string): Span[] {
  const re = new RegExp(`(?<![\\p{L}\\p{N}_])${value.replace(SPECIAL, "\\$&")}(?![\\p{L}\\p{N}_])`, "giu");
  return [...text.matchAll(re)].map((m) => ({ from: m.index!, to: m.index! + m[0].length, kind: "glossary" as const }));
}

/**
 * The marked spans of a final text: residual markers, then the substituted
 * values, then (translations) other glossary texts as whole words; a span
 * overlapping one taken before it is left out, so a glossary underline
 * inside a substitution is merged into it.
 */
export function finalSpans(text: string, values: readonly string[], glossaryTexts: readonly string[]): Span[] {
  const taken: Span[] = [];
  const take = (spans: Span[]) => {
    for (const s of spans) if (!taken.some((o) => s.from < o.to && s.to > o.from)) taken.push(s);
  };
  take([...text.matchAll(RESIDUAL_MARKER)].map((m) => ({ from: m.index!, to: m.index! + m[0].length, kind: "residual" as const })));
  for (const v of [...new Set(values)].sort((a, b) => b.length - a.length)) take(exactSpans(text, v, "substitution"));
  const others = [...new Set(glossaryTexts)].filter((g) => g.length >= 2 && !values.includes(g)).sort((a, b) => b.length - a.length);
  for (const g of others) take(wordSpans(text, g));
  return taken.sort((a, b) => a.from - b.from);
}
