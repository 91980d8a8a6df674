// The steps of the first-run tour and of the seven feature tours.

export interface TourStep {
  id: string;
  /** The view the step shows, when it names one. */
  view?: string;
  /** The id of the element the step spotlights. */
  target?: string;
  titleKey: string;
  bodyKey: string;
  kind?: "selector";
}

export const FIRST_RUN_TOUR: readonly TourStep[] = [
  { id: "welcome", titleKey: "tour_welcome_title", bodyKey: "tour_welcome_body" },
  { id: "sidebar", target: "sidebar", titleKey: "tour_sidebar_title", bodyKey: "tour_sidebar_body" },
  { id: "redact", view: "redact", target: "file-picker-card", titleKey: "tour_redact_title", bodyKey: "tour_redact_body" },
  { id: "settings", view: "settings", target: "redact-style-select", titleKey: "tour_settings_title", bodyKey: "tour_settings_body" },
  { id: "select-subtours", kind: "selector", titleKey: "tour_select_subtours_title", bodyKey: "tour_select_subtours_body" },
];

/** A feature tour's step: its texts are "subtour_" + key + "_title" and "_body". */
function step(id: string, view: string, target: string, key: string): TourStep {
  return { id, view, target, titleKey: `subtour_${key}_title`, bodyKey: `subtour_${key}_body` };
}

export interface FeatureTour {
  id: string;
  /** The navigation label that names the tour in the selector and the settings. */
  labelKey: string;
  steps: readonly TourStep[];
}

/** The feature tours in their fixed order. */
export const FEATURE_TOURS: readonly FeatureTour[] = [
  {
    id: "detect",
    labelKey: "nav_anonymize_text",
    steps: [
      step("detect-intro", "detect", "input", "detect_intro"),
      step("detect-run", "detect", "detect", "detect_run"),
      step("detect-review", "detect", "entity-list", "detect_review"),
      step("detect-result", "detect", "output", "detect_result"),
    ],
  },
  {
    id: "redact",
    labelKey: "nav_anonymize_file",
    steps: [
      step("redact-pick", "redact", "file-picker-card", "redact_pick"),
      step("redact-review", "redact", "file-entity-list", "redact_review"),
      step("redact-apply", "redact", "apply-redactions", "redact_apply"),
      step("redact-result", "redact", "file-preview", "redact_result"),
      step("redact-save", "redact", "save-redacted", "redact_save"),
    ],
  },
  {
    id: "bulk",
    labelKey: "nav_bulk",
    steps: [
      step("bulk-files", "bulk", "bulk-add-files", "bulk_files"),
      step("bulk-output", "bulk", "bulk-pick-folder", "bulk_output"),
      step("bulk-run", "bulk", "bulk-run", "bulk_run"),
    ],
  },
  {
    id: "depseudo",
    labelKey: "nav_depseudo",
    steps: [
      step("depseudo-doc", "depseudo", "depseudo-pick-doc", "depseudo_doc"),
      step("depseudo-key", "depseudo", "depseudo-pick-key", "depseudo_key"),
      step("depseudo-run", "depseudo", "depseudo-run", "depseudo_run"),
      step("depseudo-result", "depseudo", "depseudo-preview", "depseudo_result"),
    ],
  },
  {
    id: "roundtrip",
    labelKey: "nav_external_ai",
    steps: [
      step("rt-input", "roundtrip", "rt-picker-card", "rt_input"),
      step("rt-mode", "roundtrip", "rt-task-chooser", "rt_mode"),
      step("rt-pseudo", "roundtrip", "rt-pseudo-preview", "rt_pseudo"),
      step("rt-paste", "roundtrip", "rt-translation-input", "rt_paste"),
      step("rt-result", "roundtrip", "rt-final-preview", "rt_result"),
    ],
  },
  {
    id: "glossary",
    labelKey: "nav_glossary",
    steps: [
      step("glossary-table", "glossary", "glossary-table", "glossary_table"),
      step("glossary-add", "glossary", "glossary-add-row", "glossary_add"),
      step("glossary-export", "glossary", "glossary-export", "glossary_export"),
    ],
  },
  {
    id: "templates",
    labelKey: "nav_group_templates",
    steps: [
      step("tpl-hub", "templates", "pt-template-list", "tpl_hub"),
      step("tpl-new", "templates", "pt-new-template", "tpl_new"),
      step("tpl-fill", "templates", "pt-key-table-wrap", "pt_fill"),
      step("tpl-result", "templates", "pt-preview", "pt_result"),
      step("tpl-save", "templates", "pt-save", "pt_save"),
    ],
  },
];

/** The steps of the chosen feature tours, chained in the fixed order (unknown ids are left out). */
export function chainedSteps(ids: Iterable<string>): TourStep[] {
  const chosen = new Set(ids);
  return FEATURE_TOURS.filter((tour) => chosen.has(tour.id)).flatMap((tour) => tour.steps);
}

export function featureTour(id: string): FeatureTour | undefined {
  return FEATURE_TOURS.find((tour) => tour.id === id);
}
