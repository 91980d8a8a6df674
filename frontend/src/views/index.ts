// Every view module of the page, in the order they are wired.
import { documentView } from "./document";
import { settingsView } from "./settings";
import {
  batchViews,
  createTemplateView,
  glossaryView,
  restoreView,
  roundTripView,
  templatesView,
} from "./simple";
import { textView } from "./text";
import type { ViewModule } from "./view";

export const VIEW_MODULES: readonly ViewModule[] = [
  documentView,
  textView,
  restoreView,
  batchViews,
  roundTripView,
  templatesView,
  createTemplateView,
  settingsView,
  glossaryView,
];
