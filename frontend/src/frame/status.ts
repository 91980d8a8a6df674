// The status line (the pill in the top bar) and the error banner above the views.
import { t } from "../services/i18n";

export type StatusKind = "busy" | "ok" | "warn" | "err" | "";

const KINDS: readonly string[] = ["busy", "ok", "warn", "err"];

const byId = (id: string) => document.getElementById(id);

export function hideErrorBanner(): void {
  const banner = byId("app-error-banner");
  if (banner) banner.hidden = true;
}

function showErrorBanner(text: string): void {
  const banner = byId("app-error-banner");
  const body = byId("app-error-text");
  if (!banner || !body) return;
  body.textContent = text;
  banner.hidden = false;
}

/** Sets the status line; "err" also shows the banner, "ok" hides it. */
export function setStatus(text: string, kind: StatusKind | string = ""): void {
  const k = KINDS.includes(kind) ? kind : "";
  const pill = byId("status");
  const body = byId("status-text");
  if (pill && body) {
    body.textContent = text;
    // the first text ("ready") is a catalogue key; what is set here is not
    delete body.dataset.i18n;
    pill.className = k;
    pill.setAttribute("aria-live", k === "err" ? "assertive" : "polite");
  }
  if (k === "err") showErrorBanner(text);
  else if (k === "ok") hideErrorBanner();
}

/**
 * Sets the status line to a catalogue message and keeps its key, so that a
 * language switch arriving later (the start-up runs both side by side)
 * renders it in the new language.
 */
export function setStatusKey(key: string, kind: StatusKind | string = ""): void {
  setStatus(t(key), kind);
  const body = byId("status-text");
  if (body) body.dataset.i18n = key;
}

export function wireStatus(): void {
  byId("app-error-dismiss")?.addEventListener("click", hideErrorBanner);
}
