// The page's only door to the desktop shell: App operations as promises,
// the service's named events, and the three shell services (open a URL in
// the system browser, write the clipboard, bring the window to the front).
//
//   import { call, on, hasBridge } from "./bridge";
//   const version = await call<string>("GetVersion");
//   const off = on("status", (p) => show(p));   // off() ends the subscription
//
// A call resolves with the operation's JSON result and rejects with the
// error's text (a string). Without the shell (a plain browser, a test page)
// hasBridge() is false and every call rejects with "no bridge".

import { debugLog } from "./debug";

type Listener = (payload: unknown) => void;

interface ShellMessage {
  op?: string;
  args?: unknown[];
  shell?: "openExternal" | "setClipboard" | "present";
  url?: string;
  text?: string;
}

interface MessageHandler {
  postMessage(message: ShellMessage): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { ordavix?: MessageHandler } };
    // Called by the shell with an event's name and its payload as data.
    __ordavixEmit?: (name: string, payload: unknown) => void;
  }
}

const listeners = new Map<string, Set<Listener>>();

function handler(): MessageHandler | undefined {
  return window.webkit?.messageHandlers?.ordavix;
}

function errorText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

async function post(message: ShellMessage): Promise<unknown> {
  const h = handler();
  if (!h) throw "no bridge";
  try {
    return await h.postMessage(message);
  } catch (reason) {
    throw errorText(reason);
  }
}

/** Whether the desktop shell is present. */
export function hasBridge(): boolean {
  return handler() !== undefined;
}

/** Calls the App operation `op` with its arguments in order. */
export function call<T = unknown>(op: string, ...args: unknown[]): Promise<T> {
  return post({ op, args }) as Promise<T>;
}

/** Subscribes to a named event; the returned function ends the subscription. */
export function on(event: string, fn: Listener): () => void {
  let set = listeners.get(event);
  if (!set) {
    set = new Set();
    listeners.set(event, set);
  }
  // A wrapper per subscription, so that subscribing one function twice
  // gives two independent subscriptions.
  const entry: Listener = (payload) => fn(payload);
  set.add(entry);
  return () => {
    set.delete(entry);
  };
}

/** Delivers one event to its listeners; a failing listener does not stop the others. */
export function dispatchEvent(name: string, payload: unknown): void {
  const set = listeners.get(name);
  if (!set) return;
  for (const fn of [...set]) {
    try {
      fn(payload);
    } catch (err) {
      debugLog(`listener of ${name}`, err);
    }
  }
}

/** Opens an https URL in the system browser. */
export function openExternal(url: string): Promise<void> {
  return post({ shell: "openExternal", url }).then(() => undefined);
}

/** Writes text to the clipboard; resolves with the shell's answer. */
export function setClipboard(text: string): Promise<unknown> {
  return post({ shell: "setClipboard", text });
}

/** Brings the window to the front. */
export function present(): Promise<void> {
  return post({ shell: "present" }).then(() => undefined);
}

window.__ordavixEmit = dispatchEvent;
