// Previews with a fullscreen button toggle their frame to the full window;
// Escape returns it to normal.
export const FULLSCREEN_PREVIEWS = ["file-preview", "rt-pseudo-preview", "rt-final-preview", "ct-preview", "pt-preview"];

function frameOf(previewId: string): HTMLElement | null {
  const preview = document.getElementById(previewId);
  return (preview?.closest(".preview-frame") as HTMLElement | null) ?? preview;
}

export function toggleFullscreen(previewId: string, on?: boolean): void {
  const frame = frameOf(previewId);
  if (!frame) return;
  const full = on ?? !frame.classList.contains("fullscreen");
  frame.classList.toggle("fullscreen", full);
  document.querySelectorAll<HTMLElement>(`[data-fullscreen="${previewId}"]`).forEach((b) => {
    b.setAttribute("aria-pressed", String(full));
  });
}

/** Whether a frame was in full window (and is normal now). */
export function leaveFullscreen(): boolean {
  const open = Array.from(document.querySelectorAll<HTMLElement>(".fullscreen"));
  for (const frame of open) frame.classList.remove("fullscreen");
  document.querySelectorAll<HTMLElement>("[data-fullscreen]").forEach((b) => b.setAttribute("aria-pressed", "false"));
  return open.length > 0;
}

export function wireFullscreen(): void {
  document.addEventListener("click", (e) => {
    const button = (e.target as Element | null)?.closest?.("[data-fullscreen]") as HTMLElement | null;
    if (button && FULLSCREEN_PREVIEWS.includes(button.dataset.fullscreen!)) toggleFullscreen(button.dataset.fullscreen!);
  });
  document.addEventListener("keydown", (e) => {
    if (e.key === "Escape" && leaveFullscreen()) e.preventDefault();
  });
}
