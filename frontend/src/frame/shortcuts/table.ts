// The settings view's shortcuts table: one row per listed action, a button
// that records a new keystroke, a reset button for a changed binding.
import { t } from "../../services/i18n";
import { onApplyTranslations } from "../../services/i18n";
import { setStatus } from "../status";
import { currentBindings, isMac, resetAllBindings, setBinding } from "./bindings";
import { startRecording, stopRecording } from "./dispatch";
import { ACTIONS, type Action, conflictOf, displayKeystroke, isModifierKey, keystrokeOf } from "./keys";

let recordingFor: Action | null = null;

function cancelRecording(): void {
  recordingFor = null;
  stopRecording();
  renderShortcutsTable();
}

function record(action: Action): void {
  recordingFor = action;
  renderShortcutsTable();
  startRecording((e) => {
    e.preventDefault();
    e.stopPropagation();
    if (e.key === "Escape") return cancelRecording();
    if (isModifierKey(e.key)) return;
    const keystroke = keystrokeOf(e);
    if (conflictOf(currentBindings(), action, keystroke)) {
      setStatus(t("hotkeys_conflict"), "err");
      return cancelRecording();
    }
    setBinding(action, keystroke);
    cancelRecording();
  });
}

/** Renders the table from the current bindings. */
export function renderShortcutsTable(): void {
  const body = document.querySelector<HTMLElement>("#hotkeys-table tbody") ?? document.getElementById("hotkeys-table");
  if (!body) return;
  const bindings = currentBindings();
  const mac = isMac();
  const rows: HTMLElement[] = [];
  for (const info of ACTIONS) {
    if (!info.labelKey) continue;
    const changed = bindings[info.action] !== info.keystroke;
    const row = document.createElement("tr");
    row.dataset.action = info.action;
    const label = document.createElement("td");
    label.textContent = t(info.labelKey);
    const keyCell = document.createElement("td");
    const keyButton = document.createElement("button");
    keyButton.type = "button";
    keyButton.className = "hotkey-key";
    keyButton.classList.toggle("changed", changed);
    keyButton.classList.toggle("recording", recordingFor === info.action);
    keyButton.textContent =
      recordingFor === info.action ? t("hotkeys_press_keys") : displayKeystroke(bindings[info.action], mac);
    keyButton.addEventListener("click", () => record(info.action));
    keyCell.append(keyButton);
    const resetCell = document.createElement("td");
    const reset = document.createElement("button");
    reset.type = "button";
    reset.className = "btn btn-ghost hotkey-reset";
    reset.textContent = t("hotkeys_reset");
    reset.hidden = !changed;
    reset.addEventListener("click", () => {
      setBinding(info.action, info.keystroke);
      renderShortcutsTable();
    });
    resetCell.append(reset);
    row.append(label, keyCell, resetCell);
    rows.push(row);
  }
  body.replaceChildren(...rows);
}

export function wireShortcutsTable(): void {
  document.getElementById("hotkeys-reset-all")?.addEventListener("click", () => {
    if (recordingFor) cancelRecording();
    resetAllBindings();
    renderShortcutsTable();
    setStatus(t("hotkeys_reset_all_done"), "ok");
  });
  onApplyTranslations(renderShortcutsTable);
}
