// Every view module of the page, in the order they are wired.
import { batchDialogs, batchViews } from "./batch/view";
import { documentView } from "./document";
import { glossaryView } from "./glossary";
import { restoreView } from "./restore";
import { settingsView } from "./settings";
import { roundTripView } from "./roundtrip/view";
import { textView } from "./text";
import { createTemplateView } from "./templates/create";
import { editTemplateView } from "./templates/edit";
import { templatesHubView } from "./templates/hub";
import type { ViewModule } from "./view";

export const VIEW_MODULES: readonly ViewModule[] = [
  documentView,
  textView,
  restoreView,
  ...batchViews,
  batchDialogs,
  roundTripView,
  templatesHubView,
  createTemplateView,
  editTemplateView,
  settingsView,
  glossaryView,
];
