// What the tour does for the user around a step: fills in sample data before
// a step shows, and presses a view's button before it moves on.
import { state } from "../state";
import { t } from "../services/i18n";
import { escapeHTML } from "../services/escape";
import { detectDocument, openDocument } from "../views/document";
import { takeTourSampleDocument, takeTourSampleKey } from "../views/restore";
import { loadRecord, pasteAndPreview } from "../views/roundtrip/view";
import { fillingPath, listShowsRealTemplate, openForFilling, setTourSampleRow } from "../views/templates/hub";
import { SAMPLE_LETTER_NAME, TOUR_SAMPLE_PATH, tourSamples } from "./samples";

const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T | null;

/** The sample letter as a document record: its text escaped in a preformatted preview. */
function sampleLetterDocument() {
  const text = tourSamples().letter;
  return { path: TOUR_SAMPLE_PATH, filename: SAMPLE_LETTER_NAME, text, html: `<pre class="pii-preview">${escapeHTML(text)}</pre>` };
}

function clickIfEnabled(id: string): void {
  const button = byId<HTMLButtonElement>(id);
  if (button && !button.disabled) button.click();
}

/** Step preparations by step id; each may start work that ends later. */
const PREPARATIONS: Readonly<Record<string, () => void | Promise<void>>> = {
  "detect-intro": () => {
    const input = byId<HTMLTextAreaElement>("input");
    if (!input || input.value !== "") return;
    input.value = tourSamples().sentence;
    input.dispatchEvent(new Event("input", { bubbles: true }));
  },
  "redact-pick": async () => {
    if (state.file.text !== "") return;
    openDocument(sampleLetterDocument());
    // a real document is opened only with a model set up; the sample is shown either way
    if (state.modelLoaded) await detectDocument();
  },
  "rt-input": async () => {
    if (state.rt.text !== "") return;
    await loadRecord(sampleLetterDocument(), state.modelLoaded);
  },
  "rt-paste": async () => {
    const field = byId<HTMLTextAreaElement>("rt-translation-input");
    if (!field || field.value.trim() !== "" || state.rt.pseudoText === "") return;
    field.value = state.rt.pseudoText;
    await pasteAndPreview();
  },
  "tpl-hub": () => {
    if (listShowsRealTemplate()) return;
    setTourSampleRow({ name: t("tour_sample_template_name"), template: tourSamples().template });
  },
};

/** Step actions by step id, run when the user moves on with Next. */
const ACTIONS: Readonly<Record<string, () => void | Promise<void>>> = {
  "detect-run": () => clickIfEnabled("detect"),
  "redact-apply": () => clickIfEnabled("apply-redactions"),
  "depseudo-run": () => clickIfEnabled("depseudo-run"),
  "depseudo-doc": () => takeTourSampleDocument(),
  "depseudo-key": () => takeTourSampleKey(),
  "tpl-new": async () => {
    if (fillingPath() !== "") return;
    await openForFilling(TOUR_SAMPLE_PATH, tourSamples().template, t("tour_sample_template_name"));
  },
};

/** Runs what is registered for a step; a failure is ignored and the tour goes on. */
function run(table: Readonly<Record<string, () => void | Promise<void>>>, id: string): Promise<void> {
  const fn = table[id];
  if (!fn) return Promise.resolve();
  try {
    return Promise.resolve(fn()).catch(() => {});
  } catch {
    return Promise.resolve();
  }
}

export function prepareStep(id: string): Promise<void> {
  return run(PREPARATIONS, id);
}

export function runStepAction(id: string): Promise<void> {
  return run(ACTIONS, id);
}

/** Removes what the tour left in a view's list that is not the user's (the sample template row). */
export function clearTourSamples(): void {
  setTourSampleRow(null);
}
