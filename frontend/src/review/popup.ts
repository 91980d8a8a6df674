// The highlight popup of the preview panes, and the selection it acts on.
//
// A right click on a selection of 2 to 200 characters in a preview pane
// offers to flag it; a click on a highlight offers to unflag it. Each view
// registers its panes with what flagging and unflagging do there:
//
//   registerPreviewPane("output", { flag: (text) => ..., unflag: (mark) => ({ heading, run }) });
//
// The last selection made in a pane is cached (window.__selectionCache), so
// the right click that opens the popup may come after the selection was
// collapsed, and it stays visible meanwhile as the "pii-ghost-selection"
// highlight.
import { t } from "../services/i18n";
import { countHintUse } from "./hints";

export const PREVIEW_PANES = ["file-preview", "output", "rt-pseudo-preview", "ct-preview"] as const;
export const POPUP_ID = "preview-action-popup";
const GHOST = "pii-ghost-selection";
const MIN_FLAG = 2;
const MAX_FLAG = 200;
const HEADING_MAX = 40;
const MARGIN = 8;
const BELOW_POINTER = 4;
const CONTEXT_MENU_GRACE_MS = 500;

export interface UnflagAction {
  heading: string;
  run(): void;
}

export interface PaneHandlers {
  /** Adds the flagged text as a custom term. */
  flag(text: string): void;
  /** What a click on this highlight would unflag, or null when it shows no entity of the list. */
  unflag(mark: HTMLElement): UnflagAction | null;
}

interface SelectionCache {
  text: string;
  paneId: string;
  range: Range;
}

declare global {
  interface Window {
    __selectionCache?: SelectionCache | null;
  }
}

const panes = new Map<string, PaneHandlers>();
let lastContextMenu = -Infinity;

export function registerPreviewPane(paneId: string, handlers: PaneHandlers): void {
  panes.set(paneId, handlers);
}

function paneOf(node: Node | null): HTMLElement | null {
  const el = node instanceof Element ? node : node?.parentElement ?? null;
  for (const id of PREVIEW_PANES) {
    const pane = el?.closest(`#${id}`);
    if (pane) return pane as HTMLElement;
  }
  return null;
}

/** The pane holding the live selection, if it lies inside one. */
function selectionPane(): HTMLElement | null {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0 || sel.isCollapsed) return null;
  const range = sel.getRangeAt(0);
  const pane = paneOf(range.commonAncestorContainer);
  return pane && pane.contains(range.startContainer) && pane.contains(range.endContainer) ? pane : null;
}

function refreshCache(): void {
  const pane = selectionPane();
  if (!pane) return;
  const sel = window.getSelection()!;
  window.__selectionCache = { text: sel.toString(), paneId: pane.id, range: sel.getRangeAt(0).cloneRange() };
}

function clearCache(): void {
  window.__selectionCache = null;
  removeGhost();
}

function showGhost(range: Range): void {
  if (typeof CSS !== "undefined" && "highlights" in CSS && typeof Highlight !== "undefined") {
    CSS.highlights.set(GHOST, new Highlight(range));
    return;
  }
  requestAnimationFrame(() => {
    const sel = window.getSelection();
    sel?.removeAllRanges();
    sel?.addRange(range);
  });
}

function removeGhost(): void {
  if (typeof CSS !== "undefined" && "highlights" in CSS) CSS.highlights.delete(GHOST);
}

/** A heading cut to 40 characters: the first 37 and "…". */
export function popupHeading(text: string): string {
  return text.length > HEADING_MAX ? `${text.slice(0, HEADING_MAX - 3)}…` : text;
}

export function closeActionPopup(): void {
  document.getElementById(POPUP_ID)?.remove();
  removeGhost();
}

/** Opens the one popup at a pointer position; confirming counts a hint use and runs the action. */
export function openActionPopup(x: number, y: number, heading: string, buttonKey: string, action: () => void): HTMLElement {
  closeActionPopup();
  const popup = document.createElement("div");
  popup.id = POPUP_ID;
  popup.className = "action-popup";
  popup.setAttribute("role", "dialog");
  const title = document.createElement("div");
  title.className = "action-popup-heading";
  title.textContent = popupHeading(heading);
  const button = document.createElement("button");
  button.type = "button";
  button.className = "btn btn-primary";
  button.textContent = t(buttonKey);
  button.addEventListener("click", () => {
    closeActionPopup();
    countHintUse();
    action();
  });
  popup.append(title, button);
  document.body.append(popup);
  place(popup, x, y + BELOW_POINTER);
  button.focus({ preventScroll: true });
  return popup;
}

function place(popup: HTMLElement, x: number, y: number): void {
  const w = popup.offsetWidth;
  const h = popup.offsetHeight;
  const left = Math.max(MARGIN, Math.min(x, window.innerWidth - MARGIN - w));
  const top = Math.max(MARGIN, Math.min(y, window.innerHeight - MARGIN - h));
  popup.style.left = `${Math.round(left)}px`;
  popup.style.top = `${Math.round(top)}px`;
}

function onContextMenu(e: MouseEvent): void {
  const pane = paneOf(e.target as Node);
  const handlers = pane ? panes.get(pane.id) : undefined;
  if (!pane || !handlers) return;
  lastContextMenu = performance.now();
  let text = "";
  let range: Range | null = null;
  if (selectionPane() === pane) {
    const sel = window.getSelection()!;
    text = sel.toString();
    range = sel.getRangeAt(0).cloneRange();
  } else if (window.__selectionCache?.paneId === pane.id) {
    text = window.__selectionCache.text;
    range = window.__selectionCache.range;
  }
  const trimmed = text.trim();
  if (trimmed.length < MIN_FLAG || trimmed.length > MAX_FLAG) return; // the normal menu
  e.preventDefault();
  openActionPopup(e.clientX, e.clientY, `"${trimmed}"`, "popup_flag_selection", () => handlers.flag(trimmed));
  if (range) {
    window.__selectionCache = { text, paneId: pane.id, range };
    showGhost(range);
  }
}

function onClick(e: MouseEvent): void {
  const popup = document.getElementById(POPUP_ID);
  if (popup?.contains(e.target as Node)) return;
  if (!e.ctrlKey && !e.metaKey && performance.now() - lastContextMenu > CONTEXT_MENU_GRACE_MS) clearCache();
  const mark = (e.target as Element | null)?.closest?.("mark.pii") as HTMLElement | null;
  const pane = mark ? paneOf(mark) : null;
  const handlers = pane ? panes.get(pane.id) : undefined;
  if (!mark || !handlers || selectionPane()) return;
  const action = handlers.unflag(mark);
  if (!action) return;
  openActionPopup(e.clientX, e.clientY, action.heading, "popup_dont_redact", action.run);
}

function onMouseDown(e: MouseEvent): void {
  const popup = document.getElementById(POPUP_ID);
  if (popup && !popup.contains(e.target as Node) && e.button !== 2) closeActionPopup();
  const keeps = e.button === 2 || (e.button === 0 && e.ctrlKey);
  const pane = paneOf(e.target as Node);
  // keeps the selection from collapsing under the click that acts on it
  if (keeps && pane && selectionPane() === pane) e.preventDefault();
}

/** Wires the selection cache and the popup's closing, once for the page. */
export function wirePreviewPopup(): void {
  window.__selectionCache = null;
  document.addEventListener("selectionchange", refreshCache);
  document.addEventListener("mouseup", () => setTimeout(refreshCache, 10));
  document.addEventListener("mousedown", onMouseDown, true);
  document.addEventListener("contextmenu", onContextMenu);
  document.addEventListener("click", onClick);
  document.addEventListener("keydown", (e) => {
    if (e.key === "Escape" && document.getElementById(POPUP_ID)) closeActionPopup();
  });
}
