// Console output of the page. Error texts name files and so clients: a
// release build logs nothing; a development build (vite dev) logs to the
// console for the developer.
export const DEBUG: boolean = import.meta.env.DEV;

/** Logs a failure under a context, in a development build only. */
export function debugLog(context: string, detail: unknown): void {
  if (DEBUG) console.error(`${context}:`, detail);
}
