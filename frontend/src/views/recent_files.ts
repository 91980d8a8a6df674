// The recent files of the picker card: name (or path), its age, a click opens it.
import { currentLanguage, t, tf } from "../services/i18n";
import { recentFiles } from "../storage";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** How long ago a file was opened, in words. */
export function recentAge(ts: number, now = Date.now()): string {
  const age = now - ts;
  if (age < MINUTE) return t("recent_when_now");
  if (age < HOUR) return tf("recent_when_minutes", { count: Math.floor(age / MINUTE) });
  if (age < DAY) return tf("recent_when_hours", { count: Math.floor(age / HOUR) });
  if (age < 2 * DAY) return t("recent_when_yesterday");
  try {
    return new Date(ts).toLocaleDateString(currentLanguage(), { month: "short", day: "numeric" });
  } catch {
    return new Date(ts).toLocaleDateString(undefined, { month: "short", day: "numeric" });
  }
}

export function renderRecentFiles(open: (path: string) => void): void {
  const wrap = document.getElementById("recent-files-wrap");
  const list = document.getElementById("recent-files-list");
  if (!wrap || !list) return;
  const files = recentFiles();
  const now = Date.now();
  list.replaceChildren(
    ...files.map((f) => {
      const item = document.createElement("li");
      const button = document.createElement("button");
      button.type = "button";
      button.className = "recent-file";
      button.title = f.path;
      const name = document.createElement("span");
      name.className = "recent-file-name";
      name.textContent = f.name || f.path;
      const when = document.createElement("span");
      when.className = "recent-file-when";
      when.textContent = recentAge(typeof f.ts === "number" ? f.ts : 0, now);
      button.append(name, when);
      button.addEventListener("click", () => open(f.path));
      item.append(button);
      return item;
    }),
  );
  wrap.hidden = files.length === 0;
}
