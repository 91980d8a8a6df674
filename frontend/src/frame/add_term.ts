// "+ Add term" buttons reveal their hidden add row once and move focus to its input.
export const ADD_TERM_TOGGLES = ["detect-custom-add-toggle", "custom-add-toggle", "rt-custom-add-toggle", "ct-custom-add-toggle"];

export function wireAddTermToggles(): void {
  for (const id of ADD_TERM_TOGGLES) {
    const button = document.getElementById(id);
    if (!button) continue;
    button.addEventListener("click", () => {
      const row = document.getElementById(button.getAttribute("aria-controls") ?? "");
      if (!row) return;
      row.hidden = false;
      button.setAttribute("aria-expanded", "true");
      row.querySelector<HTMLInputElement>("input, textarea")?.focus();
    });
  }
}
