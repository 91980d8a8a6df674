// The sidebar: navigation entries, collapsible groups (stored) and the
// narrow mode of `sidebar-toggle` (not stored).
import { readJSON, STORAGE_KEYS, writeJSON } from "../storage";

function groups(): HTMLElement[] {
  return Array.from(document.querySelectorAll<HTMLElement>(".nav-group[data-group]"));
}

function storedCollapsed(): Record<string, boolean> {
  const v = readJSON(STORAGE_KEYS.navCollapsed);
  return v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, boolean>) : {};
}

function storeCollapsed(): void {
  const out: Record<string, boolean> = {};
  for (const g of groups()) out[g.dataset.group!] = g.classList.contains("collapsed");
  writeJSON(STORAGE_KEYS.navCollapsed, out);
}

function setCollapsed(group: HTMLElement, collapsed: boolean): void {
  group.classList.toggle("collapsed", collapsed);
  group.querySelector(".nav-group-header")?.setAttribute("aria-expanded", String(!collapsed));
}

/** Marks the group holding the active entry. */
export function markActiveGroups(active: string | null): void {
  for (const g of groups()) g.classList.toggle("has-active", g.dataset.group === active);
}

/** Expands the group holding the active entry (not stored). */
export function expandGroupOf(active: string | null): void {
  for (const g of groups()) if (g.dataset.group === active) setCollapsed(g, false);
}

export function wireNav(show: (view: string) => void): void {
  const stored = storedCollapsed();
  for (const g of groups()) {
    setCollapsed(g, stored[g.dataset.group!] === true);
    g.querySelector(".nav-group-header")?.addEventListener("click", () => {
      setCollapsed(g, !g.classList.contains("collapsed"));
      storeCollapsed();
    });
  }
  document.querySelectorAll<HTMLElement>(".nav-item[data-view]").forEach((item) => {
    item.addEventListener("click", () => show(item.dataset.view!));
  });
  const sidebar = document.getElementById("sidebar");
  const toggle = document.getElementById("sidebar-toggle");
  toggle?.addEventListener("click", () => {
    const narrow = !sidebar?.classList.contains("narrow");
    sidebar?.classList.toggle("narrow", narrow);
    toggle.setAttribute("aria-pressed", String(narrow));
  });
}
