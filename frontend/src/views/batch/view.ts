// The three batch views, built by one construction from their settings:
// "bulk" (anonymise), "bulk-pseudo" (pseudonymise) and "bulk-depseudo"
// (restore). Each lists its files, pre-detects and reviews where it may,
// runs the batch and shows every file's outcome.
import { call, hasBridge } from "../../bridge";
import { state } from "../../state";
import { rememberKeyPair } from "../../storage";
import { setStatus } from "../../frame/status";
import { onViewChange } from "../../frame/views";
import { errorMessage } from "../../services/errors";
import { t, tf } from "../../services/i18n";
import { baseName } from "../detect_run";
import type { ViewModule } from "../view";
import { addFiles, applyItems, applyProgress, stemOf, type BatchFile, type BatchRecord, type Dropped, type ItemResult } from "./files";
import { closeBatchPreview, openBatchPreview, wireBatchPreview, type PreviewMode } from "./preview_dialog";
import { closeBatchReview, openBatchReview, wireBatchReview } from "./review_dialog";

interface BatchResult {
  items?: ItemResult[] | null;
  succeeded?: number;
  failed?: number;
  output_dir?: string;
  key_file?: string;
  unique_pseudonyms?: number;
}

export interface BatchSettings {
  id: "bulk" | "bulk-pseudo" | "bulk-depseudo";
  prefix: "bulk" | "bp" | "bd";
  record(): BatchRecord;
  accepts: readonly string[];
  refusalKey: string;
  /** "one": PickFile; "many": PickMultipleDocxFiles. */
  addDialog: "one" | "many";
  /** Pre-detection and the review dialog: a curated copy, or a review applied to the batch. */
  review: "copy" | "apply" | null;
  folderTitleKey: string;
  /** Without a folder the run warns (anonymise) rather than asking for one. */
  folderFirst: boolean;
  needsKey: boolean;
  needsModel: boolean;
  runKey: string;
  startKey: string;
  rowRunningKey: string;
  rowOkKey: string;
  doneKey: string;
  failureKey: string;
  failureSep: string;
  /** The output's name in the folder for a file. */
  outputName(file: BatchFile): string;
  previewMode: PreviewMode;
  run(record: BatchRecord, paths: string[]): Promise<BatchResult>;
}

const ICONS: Record<string, string> = { idle: "○", detecting: "◌", running: "◌", ok: "✓", error: "✕" };

function button(className: string, text: string, title: string, onClick: () => void): HTMLButtonElement {
  const b = document.createElement("button");
  b.type = "button";
  b.className = className;
  b.textContent = text;
  b.title = title;
  b.addEventListener("click", (e) => {
    e.stopPropagation();
    onClick();
  });
  return b;
}

class BatchView {
  private predetecting = false;

  constructor(readonly s: BatchSettings) {}

  private el<T extends HTMLElement = HTMLElement>(suffix: string): T | null {
    return document.getElementById(`${this.s.prefix}-${suffix}`) as T | null;
  }

  private get b(): BatchRecord {
    return this.s.record();
  }

  // ---- the list ----

  statusText(f: BatchFile): string {
    switch (f.status) {
      case "ok":
        return tf(this.s.rowOkKey, { count: f.entities });
      case "running":
        return t(this.s.rowRunningKey);
      case "error":
        return f.error ? errorMessage(f.error, `${this.s.id} row`) : t("bulk_row_failed");
      case "detecting":
        return t("bulk_row_detecting");
      default:
        if (this.s.review === "apply" && f.reviewed) return tf("bulk_row_reviewed", { count: f.entities });
        if (this.s.review && f.detected) return tf("bulk_row_flags", { count: f.entities });
        return t("bulk_row_queued");
    }
  }

  outputPath(f: BatchFile): string {
    return f.dst_path || `${this.b.outputDir}/${this.s.outputName(f)}`;
  }

  private keyPathOf(f: BatchFile): string {
    if (this.s.id === "bulk-depseudo") return this.b.keyFile;
    if (this.s.id === "bulk-pseudo") return f.key_file || this.b.keyFile;
    return "";
  }

  private row(f: BatchFile): HTMLElement {
    const li = document.createElement("li");
    li.className = `file-row ${f.status}`;
    li.dataset.path = f.path;
    const icon = document.createElement("span");
    icon.className = "status-icon";
    icon.setAttribute("aria-hidden", "true");
    icon.textContent = ICONS[f.status] ?? "○";
    const name = document.createElement("span");
    name.className = "file-name";
    name.textContent = f.name;
    const status = document.createElement("span");
    status.className = "file-status";
    status.textContent = this.statusText(f);
    li.append(icon, name, status);
    const running = this.b.running;
    if (this.s.review && f.status !== "running" && f.status !== "ok") {
      const review = button("btn btn-ghost file-review", t(f.reviewed ? "bulk_review_edit" : "bulk_review"), t("bulk_review_title"), () =>
        void openBatchReview({
          file: f,
          pseudo: this.s.review === "apply",
          outputDir: this.b.outputDir,
          saved: () => {
            this.b.files = this.b.files.filter((x) => x !== f);
            this.render();
          },
          applied: (entities) => {
            f.reviewed = true;
            f.curated = entities;
            f.entities = entities.length;
            this.render();
          },
        }),
      );
      review.disabled = running;
      li.append(review);
    }
    const remove = button("btn-icon file-remove", "×", t("bulk_remove_title"), () => {
      this.b.files = this.b.files.filter((x) => x !== f);
      this.render();
    });
    remove.disabled = running;
    li.append(remove);
    if (f.status === "ok" || f.status === "error") {
      li.classList.add("previewable");
      li.title = t("bulk_row_preview_title");
      li.addEventListener("click", () => void openBatchPreview(f, this.outputPath(f), this.s.previewMode, this.keyPathOf(f)));
    }
    return li;
  }

  render(): void {
    const files = this.b.files;
    const count = this.el("files-count");
    if (count) count.textContent = String(files.length);
    const empty = this.el("empty");
    if (empty) empty.hidden = files.length > 0;
    this.el("files-list")?.replaceChildren(...files.map((f) => this.row(f)));
    const run = this.el<HTMLButtonElement>("run");
    if (run) {
      run.textContent = this.b.running
        ? t("bulk_running")
        : files.length > 0
          ? tf(`${this.s.runKey}_n`, { count: files.length })
          : t(this.s.runKey);
      run.disabled = this.b.running || files.length === 0 || (this.s.folderFirst && this.b.outputDir === "");
    }
    const folder = this.el<HTMLInputElement>("output-folder");
    if (folder) folder.value = this.b.outputDir;
    const key = document.getElementById("bd-key-file") as HTMLInputElement | null;
    if (key && this.s.needsKey) key.value = this.b.keyFile ? baseName(this.b.keyFile) : "";
  }

  // ---- adding and pre-detection ----

  add(entries: readonly Dropped[]): void {
    const outcome = addFiles(this.b, entries, this.s.accepts);
    for (const name of outcome.refused) setStatus(tf(this.s.refusalKey, { name }), "warn");
    if (outcome.added === 0) return;
    this.render();
    if (this.s.review) void this.predetect();
  }

  private async pickFiles(): Promise<void> {
    if (!hasBridge()) return;
    try {
      if (this.s.addDialog === "one") {
        const path = await call<string>("PickFile");
        if (path) this.add([{ path }]);
      } else {
        const paths = await call<string[] | null>("PickMultipleDocxFiles", "");
        if (Array.isArray(paths)) this.add(paths.map((path) => ({ path })));
      }
    } catch (err) {
      setStatus(`${t("status_add_file_failed")} ${errorMessage(err, "add files")}`, "err");
    }
  }

  private next(): BatchFile | undefined {
    return this.b.files.find((f) => !f.detected && f.status !== "ok" && f.status !== "error" && f.status !== "running");
  }

  private async predetect(): Promise<void> {
    if (!state.modelLoaded || this.predetecting) return;
    this.predetecting = true;
    try {
      for (let f = this.next(); f; f = this.next()) {
        f.status = "detecting";
        this.render();
        let count = 0;
        try {
          const found = await call<unknown>("DetectPIIInFile", f.path);
          count = Array.isArray(found) ? found.length : 0;
        } catch {
          count = 0;
        }
        f.entities = count;
        f.detected = true;
        if (f.status === "detecting") f.status = "idle";
        this.render();
      }
    } finally {
      this.predetecting = false;
    }
  }

  // ---- folder, key, mode ----

  private async pickFolder(): Promise<void> {
    if (!hasBridge()) return;
    try {
      const folder = await call<string>("PickFolder", t(this.s.folderTitleKey));
      if (folder) this.b.outputDir = folder;
    } catch (err) {
      setStatus(`${t("status_pick_folder_failed")} ${errorMessage(err, "pick folder")}`, "err");
    }
    this.render();
  }

  private async pickKey(): Promise<void> {
    if (!hasBridge()) return;
    try {
      const key = await call<string>("PickKeyFile");
      if (key) this.b.keyFile = key;
    } catch (err) {
      setStatus(`${t("status_pick_key_failed")} ${errorMessage(err, "pick key")}`, "err");
    }
    this.render();
  }

  // ---- the run ----

  private async runBatch(): Promise<void> {
    const b = this.b;
    if (b.running) return;
    if (b.files.length === 0) {
      setStatus(t("status_add_files_first"), "warn");
      return;
    }
    if (this.s.folderFirst) {
      if (b.outputDir === "") {
        setStatus(t("status_choose_folder_first"), "warn");
        return;
      }
      if (!state.modelLoaded) {
        setStatus(t("status_load_model_first"), "err");
        return;
      }
    } else {
      if (!hasBridge()) {
        setStatus(t("status_app_not_ready"), "err");
        return;
      }
      if (this.s.needsModel && !state.modelLoaded) {
        setStatus(t("status_load_model_first"), "err");
        return;
      }
      if (b.outputDir === "") {
        setStatus(t("status_choose_folder"), "busy");
        await this.pickFolder();
        if (b.outputDir === "") {
          setStatus(t("status_cancelled_no_folder"), "warn");
          return;
        }
      }
      if (this.s.needsKey && b.keyFile === "") {
        setStatus(t("status_pick_key_file"), "busy");
        await this.pickKey();
        if (b.keyFile === "") {
          setStatus(t("status_cancelled_no_key"), "warn");
          return;
        }
      }
    }
    if (b.running) return;
    b.running = true;
    for (const f of b.files) {
      f.status = "idle";
      f.entities = 0;
      f.error = "";
    }
    this.render();
    setStatus(tf(this.s.startKey, { count: b.files.length }), "busy");
    try {
      const result = (await this.s.run(b, b.files.map((f) => f.path))) ?? {};
      const items = Array.isArray(result.items) ? result.items : [];
      applyItems(b, items);
      if (this.s.id !== "bulk") {
        if (b.keyFile === "" && result.key_file) b.keyFile = result.key_file;
        b.uniquePseudonyms = result.unique_pseudonyms ?? 0;
      }
      if (this.s.id === "bulk-pseudo") {
        for (const item of items) {
          const key = item.key_file || result.key_file;
          if (!item.error && item.dst_path && key) rememberKeyPair(item.dst_path, baseName(item.dst_path), key);
        }
      }
      const fail = result.failed ?? 0;
      setStatus(this.doneMessage(result, items), fail > 0 ? "warn" : "ok");
    } catch (err) {
      setStatus(`${t(this.s.failureKey)}${this.s.failureSep}${errorMessage(err, this.s.id)}`, "err");
    } finally {
      b.running = false;
      this.render();
    }
  }

  private doneMessage(result: BatchResult, items: readonly ItemResult[]): string {
    let text = tf(this.s.doneKey, { ok: result.succeeded ?? 0, fail: result.failed ?? 0 });
    if (this.s.id !== "bulk-pseudo") return text;
    // the additions begin with a blank, which the catalogue lookup trims
    if ((result.unique_pseudonyms ?? 0) > 0) text += ` ${tf("bp_done_unique", { count: result.unique_pseudonyms! })}`;
    if (result.key_file) text += ` ${tf("bp_done_key", { name: baseName(result.key_file) })}`;
    else {
      const keys = items.filter((i) => i.key_file).length;
      if (keys > 0) text += ` ${tf("bp_done_keys", { count: keys })}`;
    }
    return text;
  }

  private reset(): void {
    const b = this.b;
    if (b.running) {
      setStatus(t("status_wait_run_finish"), "warn");
      return;
    }
    b.files = [];
    b.outputDir = "";
    b.keyFile = "";
    b.uniquePseudonyms = 0;
    this.render();
    setStatus(t("status_bulk_cleared"), "ok");
  }

  progress(payload: unknown): void {
    if (payload && typeof payload === "object" && applyProgress(this.b, payload)) this.render();
  }

  wire(): void {
    this.el("add-files")?.addEventListener("click", () => void this.pickFiles());
    this.el("pick-folder")?.addEventListener("click", () => void this.pickFolder());
    this.el("run")?.addEventListener("click", () => void this.runBatch());
    this.el("reset")?.addEventListener("click", () => this.reset());
    if (this.s.needsKey) document.getElementById("bd-pick-key")?.addEventListener("click", () => void this.pickKey());
    if (this.s.id === "bulk-pseudo") {
      document.querySelectorAll<HTMLInputElement>('input[name="bp-mode"]').forEach((radio) =>
        radio.addEventListener("change", showModeSummary),
      );
      showModeSummary();
    }
    this.render();
  }
}

/** The pseudonymise batch's key mode: "detached" only when that radio is checked. */
export function batchKeyMode(): "shared" | "detached" {
  const detached = document.querySelector<HTMLInputElement>('input[name="bp-mode"][value="detached"]');
  return detached?.checked ? "detached" : "shared";
}

function showModeSummary(): void {
  const mode = batchKeyMode();
  const shared = document.getElementById("bp-mode-summary-shared");
  const detached = document.getElementById("bp-mode-summary-detached");
  if (shared) shared.hidden = mode !== "shared";
  if (detached) detached.hidden = mode !== "detached";
}

/** One batch view from its settings. */
export function createBatchView(settings: BatchSettings): ViewModule {
  const view = new BatchView(settings);
  return {
    ids: [settings.id],
    wire: () => view.wire(),
    onShow: () => view.render(),
    // a batch takes dropped files from "bulk-files-dropped" only
    onFileDropped: () => {},
    onBulkFilesDropped: (payload) => {
      if (Array.isArray(payload)) view.add(payload as Dropped[]);
    },
    onBatchProgress: (payload) => view.progress(payload),
  };
}

export const BATCH_SETTINGS: readonly BatchSettings[] = [
  {
    id: "bulk",
    prefix: "bulk",
    record: () => state.bulk,
    accepts: [".pdf", ".docx"],
    refusalKey: "bulk_unsupported_type",
    addDialog: "one",
    review: "copy",
    folderTitleKey: "folder_title_bulk",
    folderFirst: true,
    needsKey: false,
    needsModel: true,
    runKey: "bulk_run",
    startKey: "status_bulk_running",
    rowRunningKey: "bulk_row_redacting",
    rowOkKey: "bulk_row_redacted",
    doneKey: "status_bulk_done",
    failureKey: "status_bulk_failed",
    failureSep: " ",
    outputName: (f) => `${stemOf(f.name)}-anonymized${f.ext}`,
    previewMode: "anonymize",
    run: (b, paths) => call<BatchResult>("BulkRedactFiles", paths, b.outputDir),
  },
  {
    id: "bulk-pseudo",
    prefix: "bp",
    record: () => state.bulkPseudo,
    accepts: [".docx"],
    refusalKey: "bulk_docx_only",
    addDialog: "many",
    review: "apply",
    folderTitleKey: "folder_title_bp",
    folderFirst: false,
    needsKey: false,
    needsModel: true,
    runKey: "bp_run",
    startKey: "status_bp_running",
    rowRunningKey: "bp_row_running",
    rowOkKey: "bp_row_ok",
    doneKey: "status_bp_done",
    failureKey: "status_bp_failed",
    failureSep: ": ",
    outputName: (f) => `${stemOf(f.name)}-pseudonymized.docx`,
    previewMode: "pseudonymize",
    run: (b, paths) =>
      call<BatchResult>(
        "BulkPseudonymizeFiles",
        paths,
        b.outputDir,
        batchKeyMode(),
        b.files.map((f) => (f.reviewed ? f.curated : null)),
      ),
  },
  {
    id: "bulk-depseudo",
    prefix: "bd",
    record: () => state.bulkDepseudo,
    accepts: [".docx"],
    refusalKey: "bulk_docx_only",
    addDialog: "many",
    review: null,
    folderTitleKey: "folder_title_bd",
    folderFirst: false,
    needsKey: true,
    needsModel: false,
    runKey: "bd_run",
    startKey: "status_bd_running",
    rowRunningKey: "bd_row_running",
    rowOkKey: "bd_row_ok",
    doneKey: "status_bd_done",
    failureKey: "status_bd_failed",
    failureSep: ": ",
    outputName: (f) => `${stemOf(f.name)}-restored.docx`,
    previewMode: "depseudonymize",
    run: (b, paths) => call<BatchResult>("BulkDepseudonymizeFiles", paths, b.keyFile, b.outputDir),
  },
];

export const batchViews: readonly ViewModule[] = BATCH_SETTINGS.map(createBatchView);

/** The two batch dialogs: their controls, and Escape closing whichever is open. */
export const batchDialogs: ViewModule = {
  ids: [],
  wire() {
    wireBatchReview();
    wireBatchPreview();
    onViewChange(closeBatchPreview);
    document.addEventListener("keydown", (e) => {
      if (e.key !== "Escape") return;
      if (!document.getElementById("bulk-review-modal")?.hidden) closeBatchReview();
      else if (!document.getElementById("bulk-preview-modal")?.hidden) closeBatchPreview();
    });
  },
};
