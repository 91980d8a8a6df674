// The review editor: one component that every view with an entity list
// uses, set up with the parts and rules of its view.
//
//   const editor = new ReviewEditor({
//     state: () => state.file, text: () => state.file.text,
//     list: byId("file-entity-list"), emptyKey: "entity_empty_file",
//     boundaries: "ascii", noOccurrencesKey: "status_no_new_occurrences",
//     canAdd: () => (state.file.text ? null : "status_load_file_first"),
//     documentFeatures: { ... },          // chips, filter, All/None, keyboard, undo
//     pseudo: { table, resetAll, confirmReset: false },
//     onChange: (why) => refreshPreview(why),
//   });
//   editor.render();
//
// The editor changes the record that state() returns, in place, then calls
// onChange so the view refreshes its own outputs. It touches no other state.
import { call } from "../bridge";
import type { Entity, PseudoRow } from "../state";
import { failureText } from "../services/errors";
import { t, tc, tf } from "../services/i18n";
import { labelDescription, labelDisplay } from "../services/labels";
import { attachMarkerChip } from "../services/markers";
import { confirmDialog } from "../services/drop_routing";
import { setStatus } from "../frame/status";
import { debounce } from "./debounce";
import {
  appendEnabled,
  contextSnippet,
  enabledEntities,
  type BoundaryMode,
  type Group,
  groupEntities,
  labelChips,
  newOccurrences,
  occurrencesOf,
  removePositions,
  type ReviewState,
  textKey,
  toggleGroup,
  toggleLabel,
} from "./model";
import { checkOverride, rowKey } from "./overrides";
import { registerPreviewPane, type UnflagAction } from "./popup";
import { UndoHistory } from "./undo";
import { removeButton } from "../frame/remove_button";

/** What changed, so a view can decide what to refresh. */
export type ChangeReason =
  | "toggle"
  | "remove"
  | "add"
  | "flag"
  | "unflag"
  | "all"
  | "none"
  | "label"
  | "undo"
  | "redo"
  | "pseudo-toggle"
  | "overrides";

/** The custom-term labels of every "+ Add term" row, in their order. */
export const CUSTOM_TERM_LABELS: ReadonlyArray<readonly [string, string]> = [
  ["person", "label_person"],
  ["organization", "label_organization"],
  ["company name", "label_company"],
  ["address", "label_address"],
  ["email", "label_email"],
  ["phone number", "label_phone"],
  ["date", "label_date"],
  ["other", "label_other"],
];

/**
 * How a click on a highlight finds what it shows:
 * - "offsets": the mark's data-start, data-end and data-label;
 * - "original": its data-original and data-label against the texts and labels;
 * - "offsets-any-label": the mark's offsets alone, then every entity with
 *   that text whatever its label.
 */
export type UnflagLookup = "offsets" | "original" | "offsets-any-label";

export interface AddRowElements {
  input: HTMLInputElement;
  label: HTMLSelectElement | null;
  button: HTMLElement | null;
}

export interface DocumentFeatures {
  chips: HTMLElement | null;
  filter: HTMLInputElement | null;
  selectAll: HTMLElement | null;
  selectNone: HTMLElement | null;
  undo: HTMLButtonElement | null;
  redo: HTMLButtonElement | null;
}

export interface PseudoTableElements {
  /** The element the rows go into (a tbody). */
  body: HTMLElement;
  resetAll: HTMLButtonElement | null;
  /** Ask before resetting all pseudonyms (the text view), rather than taking an undo point. */
  confirmReset: boolean;
}

export interface ReviewEditorOptions {
  state(): ReviewState;
  text(): string;
  list: HTMLElement;
  count?: HTMLElement | null;
  /** The placeholder row's message of an empty list (none: no row). */
  emptyKey?: string;
  boundaries: BoundaryMode;
  /** The message when an add finds nothing ("{term}"). */
  noOccurrencesKey: string;
  /** A refusal message key before adding a term, or null. */
  canAdd?(term: string): string | null;
  /** The default label of an added term. */
  addLabel?: string;
  addRow?: AddRowElements | null;
  /** Chips, filter, All and None, row keyboard, undo and redo: the document views. */
  documentFeatures?: DocumentFeatures | null;
  pseudo?: PseudoTableElements | null;
  /** Preview panes of this view and how a highlight there is found (asked at each click). */
  panes?: Readonly<Record<string, UnflagLookup | (() => UnflagLookup)>>;
  /** Groups other than by label and text (template creation). */
  groups?(entities: readonly Entity[], enabled: ReadonlySet<number>): Group[];
  onChange(why: ChangeReason): void;
}

const FILTER_MS = 60;
const ROW = "entity-row";

export class ReviewEditor {
  readonly history: UndoHistory | null;
  private shownGroups: Group[] = [];
  private rowsRequest = 0;
  private readonly filterLater: () => void;

  constructor(private readonly o: ReviewEditorOptions) {
    this.history = o.documentFeatures ? new UndoHistory() : null;
    this.filterLater = debounce(() => this.applyFilter(), FILTER_MS);
    this.wire();
  }

  private get s(): ReviewState {
    return this.o.state();
  }

  // ---- undo ----

  /** Takes an undo point (only where the view keeps undo). */
  point(): void {
    this.history?.take(this.s);
    this.updateUndoButtons();
  }

  undo(): void {
    if (!this.history?.undo(this.s)) return;
    this.afterHistory("undo", "status_undone");
  }

  redo(): void {
    if (!this.history?.redo(this.s)) return;
    this.afterHistory("redo", "status_redone");
  }

  /** Empties both stacks (a document opens). */
  clearHistory(): void {
    this.history?.clear();
    this.updateUndoButtons();
  }

  private afterHistory(why: "undo" | "redo", key: string): void {
    this.render();
    this.o.onChange(why);
    if (this.o.pseudo && this.pseudoShown()) void this.buildPseudoTable();
    this.updateUndoButtons();
    setStatus(t(key), "ok");
  }

  private updateUndoButtons(): void {
    const f = this.o.documentFeatures;
    if (f?.undo) f.undo.disabled = !this.history?.canUndo();
    if (f?.redo) f.redo.disabled = !this.history?.canRedo();
  }

  // ---- the list ----

  groups(): Group[] {
    const s = this.s;
    return (this.o.groups ?? groupEntities)(s.entities, s.enabled);
  }

  /** Renders the list, the count and the chips. */
  render(): void {
    const groups = this.groups();
    this.shownGroups = groups;
    if (this.o.count) this.o.count.textContent = String(groups.length);
    const rows = groups.map((g, i) => this.row(g, i));
    if (rows.length === 0 && this.o.emptyKey) {
      const empty = document.createElement("div");
      empty.className = "entity-empty";
      empty.dataset.i18n = this.o.emptyKey;
      // the one catalogue text with markup is the text view's; it is rendered as applyTranslations does
      if (this.o.emptyKey === "entity_empty_detect") empty.innerHTML = t(this.o.emptyKey);
      else empty.textContent = t(this.o.emptyKey);
      rows.push(empty);
    }
    this.o.list.replaceChildren(...rows);
    this.renderChips();
    this.applyFilter();
    this.updateUndoButtons();
  }

  /** Three placeholder rows while a detection runs. */
  renderLoading(): void {
    const rows = [0, 1, 2].map(() => {
      const r = document.createElement("div");
      r.className = `${ROW} loading`;
      r.setAttribute("aria-hidden", "true");
      return r;
    });
    this.o.list.replaceChildren(...rows);
  }

  private row(g: Group, index: number): HTMLElement {
    const text = this.o.text();
    const doc = this.o.documentFeatures;
    const row = document.createElement("div");
    row.className = `${ROW}${g.ticked ? " ticked" : ""}`;
    row.dataset.index = String(index);
    row.setAttribute("role", "checkbox");
    row.setAttribute("aria-checked", String(g.ticked));
    const name = labelDisplay(g.label);
    row.setAttribute("aria-label", `${name}: ${g.display}`);

    const check = document.createElement("span");
    check.className = "entity-check";
    check.setAttribute("aria-hidden", "true");
    check.textContent = g.ticked ? "✓" : "";
    const label = document.createElement("span");
    label.className = "label-chip";
    label.textContent = name;
    const body = document.createElement("span");
    body.className = "entity-text";
    body.textContent = g.display;
    row.append(check, label, body);
    if (g.members.length > 1) {
      const times = document.createElement("span");
      times.className = "entity-times";
      times.textContent = `× ${g.members.length}`;
      times.title = t("occurrences_count");
      row.append(times);
    }
    const remove = removeButton("entity-remove", t("entity_remove_title"), (e) => {
      e.stopPropagation();
      this.removeGroup(index);
    });
    remove.tabIndex = -1;
    remove.setAttribute("aria-label", t("aria_remove_entity"));
    row.append(remove);

    const snippet = g.members.length === 1 ? contextSnippet(text, this.s.entities[g.members[0]!]!) : null;
    if (doc) {
      row.dataset.filter = `${g.label} ${name} ${g.display}`.toLowerCase();
      row.title = `${labelDescription(g.label)} — ${g.display}${snippet ? `\n${snippet}` : ""}`;
      row.tabIndex = index === 0 ? 0 : -1;
      row.addEventListener("keydown", (e) => this.rowKey(e, index));
    } else if (snippet) {
      row.title = snippet;
    }
    row.addEventListener("click", () => this.toggle(index));
    return row;
  }

  /** Toggles the shown group at index. */
  toggle(index: number): void {
    const g = this.shownGroups[index];
    if (!g) return;
    this.point();
    toggleGroup(this.s, g);
    this.changed("toggle");
    this.focusRow(index);
  }

  /** Removes every member of the shown group at index. */
  removeGroup(index: number): void {
    const g = this.shownGroups[index];
    if (!g) return;
    this.point();
    removePositions(this.s, g.members);
    this.changed("remove");
  }

  /** Enables every entity (All) or none (None). */
  setAll(on: boolean): void {
    this.point();
    const s = this.s;
    s.enabled.clear();
    if (on) s.entities.forEach((_, i) => s.enabled.add(i));
    this.changed(on ? "all" : "none");
  }

  private changed(why: ChangeReason): void {
    this.render();
    this.o.onChange(why);
    if (this.o.pseudo && this.pseudoShown()) void this.buildPseudoTable();
  }

  private shownRows(): HTMLElement[] {
    return Array.from(this.o.list.querySelectorAll<HTMLElement>(`.${ROW}[data-index]`)).filter((r) => !r.hidden);
  }

  private focusRow(index: number): void {
    if (!this.o.documentFeatures) return;
    const row = this.o.list.querySelector<HTMLElement>(`.${ROW}[data-index="${index}"]`);
    row?.focus();
  }

  private rowKey(e: KeyboardEvent, index: number): void {
    const rows = this.shownRows();
    const at = rows.findIndex((r) => r.dataset.index === String(index));
    const move = (to: number) => {
      const r = rows[Math.max(0, Math.min(rows.length - 1, to))];
      if (!r) return;
      for (const x of rows) x.tabIndex = -1;
      r.tabIndex = 0;
      r.focus();
    };
    switch (e.key) {
      case "ArrowDown":
        move(at + 1);
        break;
      case "ArrowUp":
        move(at - 1);
        break;
      case "Home":
        move(0);
        break;
      case "End":
        move(rows.length - 1);
        break;
      case " ":
        this.toggle(index);
        break;
      case "Delete":
      case "Backspace": {
        this.removeGroup(index);
        const after = this.shownRows();
        const next = after[at] ?? after[after.length - 1];
        if (next) {
          next.tabIndex = 0;
          next.focus();
        } else {
          this.o.list.tabIndex = -1;
          this.o.list.focus();
        }
        break;
      }
      default:
        return;
    }
    e.preventDefault();
  }

  private renderChips(): void {
    const box = this.o.documentFeatures?.chips;
    if (!box) return;
    const chips = labelChips(this.s).map(({ label, distinct, state }) => {
      const chip = document.createElement("button");
      chip.type = "button";
      chip.className = `label-toggle${state === "none" ? "" : ` ${state}`}`;
      chip.dataset.label = label;
      chip.dataset.state = state;
      chip.setAttribute("aria-pressed", state === "all" ? "true" : state === "some" ? "mixed" : "false");
      const name = document.createElement("span");
      name.textContent = labelDisplay(label);
      const n = document.createElement("span");
      n.className = "label-toggle-count";
      n.textContent = String(distinct);
      chip.append(name, n);
      chip.addEventListener("click", () => {
        this.point();
        toggleLabel(this.s, label);
        this.changed("label");
      });
      return chip;
    });
    box.replaceChildren(...chips);
  }

  private applyFilter(): void {
    const filter = this.o.documentFeatures?.filter;
    if (!filter) return;
    const q = filter.value.trim().toLowerCase();
    for (const row of Array.from(this.o.list.querySelectorAll<HTMLElement>(`.${ROW}[data-filter]`))) {
      row.hidden = q !== "" && !row.dataset.filter!.includes(q);
    }
  }

  // ---- custom terms, flagging, unflagging ----

  /** Adds every new occurrence of a term; the outcome goes to the status line. */
  addTerm(term: string, label: string, how: "add" | "flag" = "add"): number {
    const trimmed = term.trim();
    const refusal = this.o.canAdd?.(trimmed) ?? (trimmed === "" ? "status_type_term_first" : null);
    if (refusal) {
      setStatus(t(refusal), "err");
      return 0;
    }
    const found = newOccurrences(this.o.text(), trimmed, label || "other", this.s.entities, this.o.boundaries);
    if (found.length === 0) {
      setStatus(tf(this.o.noOccurrencesKey, { term: trimmed }), "err");
      return 0;
    }
    this.point();
    appendEnabled(this.s, found);
    this.changed(how);
    const key = how === "flag" ? "status_flagged" : "status_added";
    setStatus(tc(key, found.length, { count: found.length, term: trimmed }), "ok");
    return found.length;
  }

  /** A flagged selection becomes a custom term labelled "user". */
  flag(text: string): number {
    return this.addTerm(text, "user", "flag");
  }

  /** What a click on a highlight of a pane would switch off. */
  unflagAction(mark: HTMLElement, lookup: UnflagLookup): UnflagAction | null {
    const s = this.s;
    let positions: number[] = [];
    let shown = "";
    let label: string | null = mark.dataset.label ?? "";
    if (lookup === "original") {
      const key = textKey(mark.dataset.original ?? "");
      if (key === "") return null;
      positions = occurrencesOf(s.entities, key, label);
      shown = s.entities[positions[0]!]?.text.trim() ?? "";
    } else {
      const start = Number(mark.dataset.start);
      const end = Number(mark.dataset.end);
      const hit = s.entities.find(
        (e) => e.start === start && e.end === end && (lookup === "offsets-any-label" || e.label === label),
      );
      if (!hit) return null;
      if (lookup === "offsets-any-label") label = null;
      positions = occurrencesOf(s.entities, textKey(hit.text), label);
      shown = hit.text.trim();
      label = hit.label;
    }
    if (positions.length === 0) return null;
    const heading = `${labelDisplay(label ?? "")}: "${shown}"`;
    return { heading, run: () => this.unflag(positions, shown) };
  }

  private unflag(positions: number[], shown: string): void {
    this.point();
    for (const i of positions) this.s.enabled.delete(i);
    this.changed("unflag");
    setStatus(tc("status_unflagged", positions.length, { count: positions.length, term: shown }), "ok");
  }

  // ---- the pseudonym table ----

  private pseudoShown(): boolean {
    const table = this.o.pseudo?.body.closest("table, .pseudo-table") as HTMLElement | null;
    return !!table && !table.hidden;
  }

  /** The rows for the enabled entities (all when none is enabled) and the overrides. */
  private fetchRows(): Promise<PseudoRow[] | null> {
    const s = this.s;
    const on = enabledEntities(s);
    return call<PseudoRow[] | null>("BuildPseudonymRows", on.length > 0 ? on : s.entities, s.pseudoOverrides);
  }

  /** Asks the service for the rows and renders them. */
  async buildPseudoTable(): Promise<void> {
    if (!this.o.pseudo) return;
    const request = ++this.rowsRequest;
    let rows: PseudoRow[] | null;
    try {
      rows = await this.fetchRows();
    } catch (err) {
      if (request === this.rowsRequest) setStatus(failureText("status_pseudo_table_failed", err), "err");
      return;
    }
    if (request !== this.rowsRequest) return;
    this.s.pseudoRows = Array.isArray(rows) ? rows : [];
    this.renderPseudoRows();
  }

  /** Refreshes the rows' data without rendering (the pseudonyms others may not take). */
  private async refreshRowsQuietly(): Promise<void> {
    const request = ++this.rowsRequest;
    try {
      const rows = await this.fetchRows();
      if (request === this.rowsRequest && Array.isArray(rows)) this.s.pseudoRows = rows;
    } catch {
      // the rows shown stay
    }
  }

  /** Drops the rows and any answer still on its way (a document opens or is reset). */
  resetPseudoTable(): void {
    this.rowsRequest++;
    this.o.pseudo?.body.replaceChildren();
    this.updateResetAll();
  }

  renderPseudoRows(): void {
    const p = this.o.pseudo;
    if (!p) return;
    const s = this.s;
    p.body.replaceChildren(...s.pseudoRows.map((row) => this.pseudoRow(row)));
    this.updateResetAll();
  }

  private updateResetAll(): void {
    const reset = this.o.pseudo?.resetAll;
    if (reset) reset.disabled = Object.keys(this.s.pseudoOverrides).length === 0;
  }

  private pseudoRow(row: PseudoRow): HTMLElement {
    const s = this.s;
    const key = rowKey(row);
    const tr = document.createElement("tr");
    tr.dataset.key = key;
    const first = s.entities.findIndex((e) => textKey(e.text) === key);
    const ticked = first >= 0 && s.enabled.has(first);

    const tickCell = document.createElement("td");
    const box = document.createElement("input");
    box.type = "checkbox";
    box.checked = ticked;
    box.className = "pseudo-tick";
    box.addEventListener("click", (e) => {
      e.preventDefault();
      this.togglePseudoKey(key, !ticked);
    });
    box.addEventListener("keydown", (e) => {
      if (e.key !== "Enter") return;
      e.preventDefault();
      this.togglePseudoKey(key, !ticked);
    });
    tickCell.append(box);

    const original = document.createElement("td");
    const chip = document.createElement("span");
    chip.className = "label-chip";
    chip.textContent = labelDisplay(typeof row.label === "string" ? row.label : "");
    const text = document.createElement("span");
    text.className = "pseudo-original";
    text.textContent = typeof row.original === "string" ? row.original : key;
    original.append(chip, " ", text);
    box.setAttribute("aria-label", text.textContent);

    const pseudoCell = document.createElement("td");
    pseudoCell.className = "pseudo-cell";
    const input = document.createElement("input");
    input.type = "text";
    input.className = "pseudo-input";
    input.value = typeof row.pseudo === "string" ? row.pseudo : "";
    input.setAttribute("aria-label", `${t("col_pseudonym")}: ${text.textContent}`);
    const note = document.createElement("div");
    note.className = "pseudo-note";
    note.setAttribute("aria-live", "polite");
    input.addEventListener("focus", () => this.point());
    input.addEventListener("input", () => this.editOverride(key, input, note));
    pseudoCell.append(input);
    attachMarkerChip(input);
    pseudoCell.append(note);
    this.showVerdict(key, input.value, note, input);

    const count = document.createElement("td");
    count.className = "pseudo-count";
    count.textContent = `× ${typeof row.count === "number" ? row.count : 0}`;
    tr.append(tickCell, original, pseudoCell, count);
    return tr;
  }

  private togglePseudoKey(key: string, on: boolean): void {
    this.point();
    const s = this.s;
    s.entities.forEach((e, i) => {
      if (textKey(e.text) !== key) return;
      if (on) s.enabled.add(i);
      else s.enabled.delete(i);
    });
    this.render();
    this.o.onChange("pseudo-toggle");
    void this.buildPseudoTable();
  }

  /** Stores a typed pseudonym, unless another original already has it. */
  private editOverride(key: string, input: HTMLInputElement, note: HTMLElement): void {
    const s = this.s;
    const value = input.value.trim();
    const verdict = this.showVerdict(key, value, note, input);
    if (verdict === "empty" || verdict === "taken") delete s.pseudoOverrides[key];
    else s.pseudoOverrides[key] = value;
    this.updateResetAll();
    this.o.onChange("overrides");
    void this.refreshRowsQuietly();
  }

  private showVerdict(key: string, value: string, note: HTMLElement, input: HTMLInputElement): string {
    const s = this.s;
    // only a pseudonym the user typed is checked: the service's own markers are unique
    const typed = s.pseudoOverrides[key] !== undefined || document.activeElement === input;
    const verdict = typed ? checkOverride(key, value, s.pseudoRows, s.pseudoOverrides, this.o.text()) : { kind: "ok" as const };
    note.replaceChildren();
    delete note.dataset.i18n;
    input.classList.toggle("refused", verdict.kind === "taken");
    input.classList.toggle("warned", verdict.kind === "in-text");
    input.removeAttribute("aria-invalid");
    if (verdict.kind === "taken") {
      note.className = "pseudo-note err";
      note.textContent = tf("pseudo_override_taken", { term: verdict.by });
      input.setAttribute("aria-invalid", "true");
    } else if (verdict.kind === "in-text") {
      note.className = "pseudo-note warn";
      note.textContent = t("pseudo_override_in_text");
    } else {
      note.className = "pseudo-note";
    }
    return verdict.kind;
  }

  /** Removes every override (the text view asks first; the document views take an undo point). */
  async resetAllPseudonyms(): Promise<void> {
    const p = this.o.pseudo;
    if (!p) return;
    if (p.confirmReset) {
      const yes = await confirmDialog("confirm_pseudo_reset_title", "confirm_pseudo_reset_body");
      if (yes !== true) return;
    } else {
      this.point();
    }
    const s = this.s;
    for (const k of Object.keys(s.pseudoOverrides)) delete s.pseudoOverrides[k];
    this.updateResetAll();
    this.o.onChange("overrides");
    await this.buildPseudoTable();
  }

  // ---- wiring ----

  private wire(): void {
    const o = this.o;
    const add = o.addRow;
    if (add) {
      const run = () => {
        this.addTerm(add.input.value, add.label?.value || o.addLabel || "other");
        add.input.value = "";
        if (o.documentFeatures) add.input.focus();
      };
      add.button?.addEventListener("click", run);
      add.input.addEventListener("keydown", (e) => {
        if (e.key !== "Enter") return;
        e.preventDefault();
        run();
      });
      if (add.label && add.label.options.length === 0) {
        for (const [value, key] of CUSTOM_TERM_LABELS) {
          const option = document.createElement("option");
          option.value = value;
          option.dataset.i18n = key;
          option.textContent = t(key);
          add.label.append(option);
        }
      }
    }
    const f = o.documentFeatures;
    if (f) {
      f.selectAll?.addEventListener("click", () => this.setAll(true));
      f.selectNone?.addEventListener("click", () => this.setAll(false));
      f.undo?.addEventListener("click", () => this.undo());
      f.redo?.addEventListener("click", () => this.redo());
      f.filter?.addEventListener("input", this.filterLater);
      f.filter?.addEventListener("keydown", (e) => {
        if (e.key !== "Escape") return;
        e.preventDefault();
        f.filter!.value = "";
        this.applyFilter();
        f.filter!.blur();
      });
    }
    o.pseudo?.resetAll?.addEventListener("click", () => void this.resetAllPseudonyms());
    for (const [pane, lookup] of Object.entries(o.panes ?? {})) {
      registerPreviewPane(pane, {
        flag: (text) => {
          this.flag(text);
        },
        unflag: (mark) => this.unflagAction(mark, typeof lookup === "function" ? lookup() : lookup),
      });
    }
  }
}
