// Views whose contents come later: they take part in the frame (the view
// table, titles, drop routing) and nothing more yet.
import type { ViewModule } from "./view";

export const textView: ViewModule = { ids: ["detect"] };
