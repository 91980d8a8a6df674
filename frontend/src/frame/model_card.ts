// The model status card: preparing, ready or not ready, the automatic set-up
// at start and the "Set up detection" button.
import { call } from "../bridge";
import { state } from "../state";
import { failureText } from "../services/errors";
import { t } from "../services/i18n";
import { clearTitle, setKeyedText, setKeyedTitle, setPlainText } from "./i18n_dom";
import { setStatus, setStatusKey } from "./status";

// LoadModel's answer to a cancelled folder dialog: no error for the user.
const NO_DIRECTORY = "no directory selected";

// Buttons that need a ready model.
const NEEDS_MODEL = ["detect", "apply-redactions", "save-redacted"];

const byId = (id: string) => document.getElementById(id);

function setDot(kind: "loading" | "loaded" | "") {
  const dot = byId("model-status-dot");
  if (dot) dot.className = `model-dot${kind ? " " + kind : ""}`;
}

function setModelButtons(ready: boolean): void {
  for (const id of NEEDS_MODEL) {
    const el = byId(id) as HTMLButtonElement | null;
    if (el) el.disabled = !ready;
  }
  const load = byId("load-model");
  if (load) load.hidden = ready;
}

export function showModelPreparing(): void {
  setDot("loading");
  setKeyedText(byId("model-status-title"), "model_loading_title");
  setKeyedText(byId("model-status-sub"), "model_loading_sub");
  clearTitle(byId("model-status-sub"));
}

/** The last component of a folder path ("/" and "\" both separate). */
export function folderName(path: string): string {
  const parts = path.split(/[/\\]+/).filter((p) => p !== "");
  return parts[parts.length - 1] ?? path;
}

export function showModelReady(folder: string): void {
  state.modelLoaded = true;
  state.modelDir = folder;
  setDot("loaded");
  setKeyedText(byId("model-status-title"), "model_loaded_title");
  const sub = byId("model-status-sub");
  if (folder) {
    setPlainText(sub, folderName(folder));
    if (sub) {
      delete sub.dataset.i18nTitle;
      sub.title = folder;
    }
  } else {
    setKeyedText(sub, "model_ready_sub");
    clearTitle(sub);
  }
  setModelButtons(true);
}

export function showModelNotReady(): void {
  state.modelLoaded = false;
  setDot("");
  setKeyedText(byId("model-status-title"), "model_not_loaded");
  setKeyedText(byId("model-status-sub"), "model_click_load_sub");
  setKeyedTitle(byId("model-status-sub"), "status_model_not_found");
  setModelButtons(false);
}

/** The folder named by LoadModel's message: what follows the first "from ", or "" when none. */
export function folderFromMessage(message: unknown): string {
  if (typeof message !== "string") return "";
  const at = message.indexOf("from ");
  return at < 0 ? "" : message.slice(at + "from ".length);
}

/** The set-up at start: a model found by the service's own search. */
export async function autoLoadModel(): Promise<void> {
  showModelPreparing();
  setStatusKey("status_model_searching", "busy");
  try {
    const loaded = await call<boolean>("TryAutoLoadModel");
    if (loaded === true) {
      showModelReady("");
      setStatusKey("status_model_ready", "ok");
    } else {
      showModelNotReady();
      setStatusKey("status_model_not_found", "");
    }
  } catch (err) {
    showModelNotReady();
    setStatus(failureText("status_autoload_failed", err, "TryAutoLoadModel"), "err");
  }
}

/** The "Set up detection" button: the folder dialog and the load. */
export async function loadModel(): Promise<void> {
  const button = byId("load-model") as HTMLButtonElement | null;
  if (button) button.disabled = true;
  showModelPreparing();
  setStatus(t("status_loading_model"), "busy");
  try {
    const message = await call<string>("LoadModel");
    showModelReady(folderFromMessage(message));
    setStatus(t("status_model_ready"), "ok");
  } catch (err) {
    showModelNotReady();
    if (err === NO_DIRECTORY) setStatus(t("err_cancelled"), "");
    else setStatus(failureText("status_load_failed", err, "LoadModel"), "err");
  } finally {
    if (button) button.disabled = false;
  }
}

export function wireModelCard(): void {
  byId("load-model")?.addEventListener("click", () => void loadModel());
}
