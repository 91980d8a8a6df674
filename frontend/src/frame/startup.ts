// The page's start, in a fixed order; the three service calls at the end
// (language, model set-up, version check) run side by side.
import { call, hasBridge } from "../bridge";
import { switchLanguage, t } from "../services/i18n";
import { registerEvents } from "../services/events";
import { VIEW_MODULES } from "../views";
import { checkVersion } from "../views/settings";
import { loadGlossary } from "../views/glossary";
import { wirePreviewPopup } from "../review/popup";
import { wireAddTermToggles } from "./add_term";
import { wireDragOverlay } from "./drag_overlay";
import { wireFullscreen } from "./fullscreen";
import { autoLoadModel, wireModelCard } from "./model_card";
import { wireNav } from "./nav";
import { loadBindings } from "./shortcuts/bindings";
import { wireShortcuts } from "./shortcuts/dispatch";
import { renderShortcutsTable, wireShortcutsTable } from "./shortcuts/table";
import { setStatus, wireStatus } from "./status";
import { applyTheme, wireTheme } from "./theme";
import { wireTooltip } from "./tooltip";
import { registerView, setView } from "./views";
import { scheduleFirstRunTour, wireTours } from "../tours/tour";

/** Wires every control of the frame and of the views. */
function wireDom(): void {
  wireStatus();
  wireNav(setView);
  wireModelCard();
  wireTheme();
  loadBindings();
  wireShortcuts();
  wireShortcutsTable();
  wireDragOverlay();
  wireTooltip();
  wireFullscreen();
  wireAddTermToggles();
  wirePreviewPopup();
  for (const view of VIEW_MODULES) {
    registerView(view);
    view.wire?.();
  }
  wireTours();
}

async function startLanguage(): Promise<void> {
  let code = "";
  try {
    code = (await call<string>("GetLanguage")) ?? "";
  } catch {
    // English
  }
  await switchLanguage(code || "en");
}

export function start(): void {
  applyTheme();
  registerEvents();
  wireDom();
  renderShortcutsTable();
  void loadGlossary();
  scheduleFirstRunTour();
  setView("redact");
  if (!hasBridge()) return;
  setStatus(t("ready"), "ok");
  void startLanguage();
  void autoLoadModel();
  void checkVersion();
}
