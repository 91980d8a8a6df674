// The dark and light themes: the root's "data-theme", stored under "tarnex.theme".
import { t, tf } from "../services/i18n";
import { readString, STORAGE_KEYS, writeString } from "../storage";
import { setStatus } from "./status";

export type Theme = "dark" | "light";

/** The stored theme when it is "dark" or "light", else dark. */
export function storedTheme(): Theme {
  const v = readString(STORAGE_KEYS.theme);
  return v === "light" || v === "dark" ? v : "dark";
}

export function applyTheme(theme: Theme = storedTheme()): void {
  document.documentElement.dataset.theme = theme;
  const select = document.getElementById("theme-select") as HTMLSelectElement | null;
  if (select) select.value = theme;
}

export function wireTheme(): void {
  const select = document.getElementById("theme-select") as HTMLSelectElement | null;
  if (!select) return;
  select.value = storedTheme();
  select.addEventListener("change", () => {
    const theme: Theme = select.value === "light" ? "light" : "dark";
    writeString(STORAGE_KEYS.theme, theme);
    applyTheme(theme);
    setStatus(tf("status_theme_changed", { theme: t(`theme_${theme}`, theme) }), "ok");
  });
}
