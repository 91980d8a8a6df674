// The shell's services the views use: the system browser and the clipboard.
import * as bridge from "../bridge";

/** Opens a URL in the system browser; without the shell in a new window without opener. */
export async function openExternal(url: string): Promise<void> {
  if (bridge.hasBridge()) {
    await bridge.openExternal(url);
    return;
  }
  window.open(url, "_blank", "noopener,noreferrer");
}

/** Writes text to the clipboard: through the shell, else the web clipboard; the latter's failure reaches the caller. */
export async function copyToClipboard(text: string): Promise<void> {
  if (bridge.hasBridge()) {
    try {
      const ok = await bridge.setClipboard(text);
      if (ok !== false) return;
    } catch {
      // fall through to the web clipboard
    }
  }
  if (!navigator.clipboard) throw "clipboard not available";
  await navigator.clipboard.writeText(text);
}
