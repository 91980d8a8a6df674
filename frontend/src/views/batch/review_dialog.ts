// The batch review dialog: one batch file's findings checked and edited
// before the run, then saved as a curated copy (anonymise batch) or applied
// to the batch (pseudonymise batch).
import { call } from "../../bridge";
import { state, type Entity } from "../../state";
import { setStatus } from "../../frame/status";
import { failureText } from "../../services/errors";
import { t, tc, tf } from "../../services/i18n";
import { labelDisplay } from "../../services/labels";
import { byteOffset } from "../../services/offsets";
import { pickOutputPath } from "../../services/output_guard";
import { enabledEntities, groupEntities, setPreviewHTML, termPattern, textKey, type Group } from "../../review";
import { toggleGroup } from "../../review/model";
import { confirmFormatted } from "../templates/store";
import { baseName, isEntity } from "../detect_run";
import type { BatchFile } from "./files";
import { stemOf } from "./files";
import { removeButton } from "../../frame/remove_button";

export interface ReviewRequest {
  file: BatchFile;
  pseudo: boolean;
  outputDir: string;
  saved(): void;
  applied(entities: Entity[]): void;
}

interface ReviewState {
  request: ReviewRequest;
  text: string;
  entities: Entity[];
  enabled: Set<number>;
  dropped: Set<string>;
  pseudoOverrides: Record<string, string>;
  pseudoRows: never[];
}

let open: ReviewState | null = null;
let previewRequest = 0;

const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T | null;
const groupId = (label: string, key: string) => `${label}\u0000${key}`;

/** The shown groups: blank texts and dropped groups left out. */
export function reviewGroups(entities: readonly Entity[], enabled: ReadonlySet<number>, dropped: ReadonlySet<string>): Group[] {
  return groupEntities(entities, enabled).filter((g) => g.key !== "" && !dropped.has(groupId(g.label, g.key)));
}

/**
 * Every case-insensitive occurrence of a term whose neighbours on both sides
 * are no letter, digit or underscore, as enabled user entities.
 */
export function termOccurrences(text: string, term: string): Entity[] {
  const out: Entity[] = [];
  for (const m of text.matchAll(termPattern(term, "unicode"))) {
    if (m[0] === "") continue;
    const start = byteOffset(text, m.index!);
    out.push({ label: "user", text: m[0], start, end: byteOffset(text, m.index! + m[0].length), score: 1, source: "user" });
  }
  return out;
}

function render(): void {
  const s = open;
  if (!s) return;
  const groups = reviewGroups(s.entities, s.enabled, s.dropped);
  const list = byId("bulk-review-list");
  list?.replaceChildren(
    ...groups.map((g) => {
      const row = document.createElement("div");
      row.className = `entity-row${g.ticked ? " ticked" : " unchecked"}`;
      row.setAttribute("role", "checkbox");
      row.setAttribute("aria-checked", String(g.ticked));
      const check = document.createElement("span");
      check.className = "entity-check";
      check.textContent = g.ticked ? "✓" : "";
      const label = document.createElement("span");
      label.className = "label-chip";
      label.textContent = labelDisplay(g.label);
      const text = document.createElement("span");
      text.className = "entity-text";
      text.textContent = g.display;
      row.append(check, label, text);
      if (g.members.length > 1) {
        const times = document.createElement("span");
        times.className = "entity-times";
        times.textContent = `× ${g.members.length}`;
        row.append(times);
      }
      const remove = removeButton("entity-remove", t("entity_remove_title"), (e) => {
        e.stopPropagation();
        s.dropped.add(groupId(g.label, g.key));
        for (const i of g.members) s.enabled.delete(i);
        render();
      });
      row.append(remove);
      row.addEventListener("click", () => {
        toggleGroup(s, g);
        render();
      });
      return row;
    }),
  );
  const summary = byId("bulk-review-summary");
  if (summary) summary.textContent = tf("bulk_review_count", { count: groups.filter((g) => g.ticked).length, total: groups.length });
  void refreshPreview();
}

async function refreshPreview(): Promise<void> {
  const s = open;
  if (!s) return;
  const request = ++previewRequest;
  try {
    const html = await call<string>("PreviewHTML", s.text, enabledEntities(s), false);
    const pane = byId("bulk-review-preview");
    if (request === previewRequest && open === s && pane && typeof html === "string") setPreviewHTML(pane, html);
  } catch {
    // the last preview stays
  }
}

function addTerm(): void {
  const s = open;
  const input = byId<HTMLInputElement>("bulk-review-add");
  if (!s || !input) return;
  const term = input.value.trim();
  input.value = "";
  input.focus();
  if (term.length < 2) return;
  const found = termOccurrences(s.text, term);
  s.dropped.delete(groupId("user", textKey(term)));
  if (found.length === 0) {
    setStatus(tf("status_term_not_found", { term }), "warn");
    return;
  }
  for (const e of found) {
    s.entities.push(e);
    s.enabled.add(s.entities.length - 1);
  }
  render();
}

function setAll(on: boolean): void {
  const s = open;
  if (!s) return;
  s.enabled.clear();
  if (on) {
    s.entities.forEach((_, i) => s.enabled.add(i));
    s.dropped.clear();
  }
  render();
}

async function save(): Promise<void> {
  const s = open;
  if (!s) return;
  const chosen = enabledEntities(s);
  if (chosen.length === 0) {
    setStatus(t("status_nothing_selected"), "err");
    return;
  }
  const { file } = s.request;
  if (s.request.pseudo) {
    s.request.applied(chosen);
    setStatus(t("status_bulk_review_applied"), "ok");
    closeBatchReview();
    return;
  }
  const name = `${stemOf(file.name)}-anonymized${file.ext}`;
  let out: string;
  if (s.request.outputDir !== "") {
    // the copy goes into the batch's folder: a file of that name there would be replaced
    const yes = await confirmFormatted("bulk_review_replace_title", "bulk_review_replace_body", { name });
    if (yes === null) {
      setStatus(t("status_confirm_unavailable"), "err");
      return;
    }
    if (!yes) return;
    out = `${s.request.outputDir}/${name}`;
  } else {
    out = await pickOutputPath(() => call<string>("PickSavePath", name), [file.path]);
    if (!out) return;
  }
  setStatus(t("status_saving"), "busy");
  try {
    await call("SaveRedactedFile", file.path, out, chosen, "placeholder", {});
    setStatus(tc("status_saved_redacted", chosen.length, { count: chosen.length, name: baseName(out) }), "ok");
    s.request.saved();
    closeBatchReview();
  } catch (err) {
    setStatus(failureText("status_save_failed", err), "err");
  }
}

/** Opens the review dialog for a batch file. */
export async function openBatchReview(request: ReviewRequest): Promise<void> {
  if (!state.modelLoaded) {
    setStatus(t("status_load_model_first"), "err");
    return;
  }
  setStatus(t("status_loading_file"), "busy");
  let text: string;
  let entities: Entity[];
  try {
    const review = await call<{ text?: string }>("ExtractFileTextForReview", request.file.path);
    text = typeof review?.text === "string" ? review.text : "";
    const found = await call<unknown>("DetectPIIInText", text);
    entities = Array.isArray(found) ? found.filter(isEntity) : [];
  } catch (err) {
    setStatus(failureText("status_load_failed", err), "err");
    return;
  }
  open = {
    request,
    text,
    entities,
    enabled: new Set(entities.map((_, i) => i)),
    dropped: new Set(),
    pseudoOverrides: {},
    pseudoRows: [],
  };
  const title = byId("bulk-review-title");
  if (title) title.textContent = request.file.name;
  const saveButton = byId("bulk-review-save");
  if (saveButton) saveButton.textContent = t(request.pseudo ? "bulk_review_apply" : "bulk_review_save");
  byId("bulk-review-preview")?.replaceChildren();
  byId("bulk-review-modal")!.hidden = false;
  render();
  setStatus(t("status_preview_ready"), "ok");
}

export function closeBatchReview(): void {
  open = null;
  previewRequest++;
  const modal = byId("bulk-review-modal");
  if (modal) modal.hidden = true;
}

export function wireBatchReview(): void {
  const modal = byId("bulk-review-modal");
  modal?.querySelectorAll("[data-close]").forEach((el) => el.addEventListener("click", closeBatchReview));
  byId("bulk-review-add-btn")?.addEventListener("click", addTerm);
  byId("bulk-review-add")?.addEventListener("keydown", (e) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    addTerm();
  });
  byId("bulk-review-all")?.addEventListener("click", () => setAll(true));
  byId("bulk-review-none")?.addEventListener("click", () => setAll(false));
  byId("bulk-review-save")?.addEventListener("click", () => void save());
}
