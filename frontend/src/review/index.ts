// The review editor, shared by every view that reviews an entity list.
export { ReviewEditor, CUSTOM_TERM_LABELS } from "./editor";
export type {
  AddRowElements,
  ChangeReason,
  DocumentFeatures,
  PseudoTableElements,
  ReviewEditorOptions,
  UnflagLookup,
} from "./editor";
export {
  blankEntities,
  contextSnippet,
  enabledEntities,
  groupEntities,
  mergeResults,
  newOccurrences,
  termPattern,
  textKey,
} from "./model";
export type { BoundaryMode, Group, ReviewState } from "./model";
export { checkOverride } from "./overrides";
export type { OverrideVerdict } from "./overrides";
export { UndoHistory, UNDO_LIMIT } from "./undo";
export { closeActionPopup, openActionPopup, popupHeading, registerPreviewPane, wirePreviewPopup } from "./popup";
export { PreviewSearch, findMatches } from "./search";
export { countHintUse, updatePreviewHints } from "./hints";
export { setPreviewHTML } from "./preview_html";
