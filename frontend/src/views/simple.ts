// Views whose contents come later: they take part in the frame (the view
// table, titles, drop routing) and nothing more yet.
import type { ViewModule } from "./view";

export const textView: ViewModule = { ids: ["detect"] };
export const restoreView: ViewModule = { ids: ["depseudo"], onFileDropped: () => {} };
// A batch takes dropped files from "bulk-files-dropped"; its documents are not opened one by one.
export const batchViews: ViewModule = { ids: ["bulk", "bulk-pseudo", "bulk-depseudo"], onFileDropped: () => {} };
export const roundTripView: ViewModule = { ids: ["roundtrip"], onFileDropped: () => {} };
