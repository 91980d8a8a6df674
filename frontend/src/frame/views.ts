// The views and moving between them: the view table, the aliases, `setView`.
import { state } from "../state";
import { t } from "../services/i18n";
import type { ViewModule } from "../views/view";
import { resetDrag } from "./drag_overlay";
import { expandGroupOf, markActiveGroups } from "./nav";
import { hideErrorBanner } from "./status";

export type NavGroup = "anonymize" | "bulk" | "settings" | null;

export interface ViewInfo {
  id: string;
  /** The navigation entry that is marked active for the view. */
  nav: string;
  group: NavGroup;
  titleKey: string;
  /** The section's id without "view-". */
  section: string;
  /** The English title, shown when the catalogue has none. */
  title: string;
}

export const VIEWS: readonly ViewInfo[] = [
  { id: "redact", nav: "redact", group: "anonymize", titleKey: "nav_anonymize_file", section: "redact", title: "Anonymize document" },
  { id: "redact-pseudo", nav: "redact-pseudo", group: "anonymize", titleKey: "nav_pseudonymize_file", section: "redact", title: "Pseudonymize document" },
  { id: "detect", nav: "detect", group: "anonymize", titleKey: "nav_anonymize_text", section: "detect", title: "Anonymize text" },
  { id: "depseudo", nav: "depseudo", group: "anonymize", titleKey: "nav_depseudo", section: "depseudo", title: "Undo pseudonymization" },
  { id: "bulk", nav: "bulk", group: "bulk", titleKey: "nav_bulk", section: "bulk", title: "Batch anonymize" },
  { id: "bulk-pseudo", nav: "bulk-pseudo", group: "bulk", titleKey: "nav_bulk_pseudo", section: "bulk-pseudo", title: "Batch pseudonymize" },
  { id: "bulk-depseudo", nav: "bulk-depseudo", group: "bulk", titleKey: "nav_bulk_depseudo", section: "bulk-depseudo", title: "Batch undo pseudonymization" },
  { id: "roundtrip", nav: "roundtrip", group: null, titleKey: "nav_external_ai", section: "roundtrip", title: "External AI" },
  { id: "populate-template", nav: "populate-template", group: null, titleKey: "nav_group_templates", section: "populate-template", title: "Templates" },
  { id: "create-template", nav: "populate-template", group: null, titleKey: "nav_create_template", section: "create-template", title: "Create template" },
  { id: "edit-template", nav: "populate-template", group: null, titleKey: "nav_edit_template", section: "edit-template", title: "Edit template" },
  { id: "settings", nav: "settings", group: "settings", titleKey: "nav_settings", section: "settings", title: "Settings" },
  { id: "glossary", nav: "glossary", group: "settings", titleKey: "nav_glossary", section: "glossary", title: "Glossary" },
];

export const VIEW_ALIASES: Readonly<Record<string, string>> = {
  pg: "roundtrip",
  "prompt-gen": "roundtrip",
  templates: "populate-template",
  pt: "populate-template",
  ct: "create-template",
  et: "edit-template",
};

/** The two document views ("redact" for anonymising, "redact-pseudo" for pseudonymising) share one section. */
export function isDocumentView(id: string): boolean {
  return id === "redact" || id === "redact-pseudo";
}

export function resolveView(id: string): string {
  return VIEW_ALIASES[id] ?? id;
}

export function viewInfo(id: string): ViewInfo | undefined {
  const real = resolveView(id);
  return VIEWS.find((v) => v.id === real);
}

const modules = new Map<string, ViewModule>();
const leaveHooks: Array<() => void> = [];

/** Registers a view module for its ids. */
export function registerView(module: ViewModule): void {
  for (const id of module.ids) modules.set(id, module);
}

export function viewModule(id: string): ViewModule | undefined {
  return modules.get(resolveView(id));
}

export function registeredViews(): ViewModule[] {
  return [...new Set(modules.values())];
}

/** Runs fn whenever the view changes, before the new one shows (closing dialogs). */
export function onViewChange(fn: () => void): void {
  leaveHooks.push(fn);
}

/** Shows one view. */
export function setView(view: string): void {
  const info = viewInfo(view);
  if (!info) return;
  hideErrorBanner();
  for (const fn of leaveHooks) fn();

  document.querySelectorAll<HTMLElement>(".views > section.view").forEach((section) => {
    section.hidden = section.id !== `view-${info.section}`;
  });
  document.querySelectorAll<HTMLElement>(".nav-item[data-view]").forEach((item) => {
    const on = item.dataset.view === info.nav;
    item.classList.toggle("active", on);
    if (on) item.setAttribute("aria-current", "page");
    else item.removeAttribute("aria-current");
  });
  state.active = info.id;
  resetDrag();
  modules.get(info.id)?.onShow?.(info.id);

  const title = document.getElementById("view-title");
  if (title) {
    title.dataset.i18n = info.titleKey;
    title.textContent = t(info.titleKey, info.title || info.id);
  }
  markActiveGroups(info.group);
  expandGroupOf(info.group);
}
