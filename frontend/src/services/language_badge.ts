// The document-language badge: a stop-word count over the opening of a text.
import { t } from "./i18n";

const STOP_WORDS: ReadonlyArray<readonly [string, ReadonlySet<string>]> = [
  ["en", new Set("the of and to in that it is was for on with as at by from this be are have has not but an or".split(" "))],
  ["de", new Set("der die das und ist nicht von den mit auf sich dem ein eine zu im des sind wird aber dass als auch er sie".split(" "))],
  ["fr", new Set("le la les de des et un une est pas que qui dans pour sur avec ne par au aux ce cette son sa ses".split(" "))],
  ["it", new Set("il la di che e un una per con non sono del della su come ma ha si lo gli le o più anche quando".split(" "))],
];

const MAX_CHARS = 12000;
const MAX_WORDS = 2000;
const MIN_WORDS = 30;

/** The document's language code ("en", "de", "fr", "it"), or "" for no badge. */
export function documentLanguage(text: string): string {
  const words = text
    .slice(0, MAX_CHARS)
    .toLowerCase()
    .split(/[^a-z\u00e0-\u00ff]+/)
    .filter((w) => w !== "")
    .slice(0, MAX_WORDS);
  if (words.length < MIN_WORDS) return "";
  let best = "";
  let bestCount = -1;
  for (const [code, stops] of STOP_WORDS) {
    let count = 0;
    for (const w of words) if (stops.has(w)) count++;
    if (count > bestCount) {
      best = code;
      bestCount = count;
    }
  }
  return bestCount < Math.max(8, Math.floor((words.length * 3) / 100)) ? "" : best;
}

/** Shows the badge for a text in el, or clears it. */
export function showLanguageBadge(el: HTMLElement, text: string): void {
  const code = documentLanguage(text).toUpperCase();
  el.textContent = code;
  el.title = code ? `${t("doc_lang_detected")}: ${code}` : "";
  el.hidden = code === "";
}
