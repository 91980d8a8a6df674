// Every view module of the page, in the order they are wired.
import { documentView } from "./document";
import { glossaryView } from "./glossary";
import { settingsView } from "./settings";
import {
  batchViews,
  createTemplateView,
  restoreView,
  roundTripView,
  templatesView,
  textView,
} from "./simple";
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
