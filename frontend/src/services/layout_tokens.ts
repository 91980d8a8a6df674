// Layout tokens: "[[TAB]]", "[[PARAGRAPH]]" and "[[SECTION_BREAK]]" stand for
// a tab, one blank line and two blank lines in template texts and in the
// round trip's prompt, which adds "[[BULLET]]" and "[[LIST_ITEM]]" for lists.

/**
 * A template's text with its layout turned back, as filling it in does: a
 * section break with at most one line feed on either side is three line
 * feeds, then a paragraph mark likewise two, then each tab token a tab.
 */
export function decodeTemplateLayout(text: string): string {
  return text
    .replace(/\n?\[\[SECTION_BREAK\]\]\n?/g, "\n\n\n")
    .replace(/\n?\[\[PARAGRAPH\]\]\n?/g, "\n\n")
    .replace(/\[\[TAB\]\]/g, "\t");
}

/**
 * The layout of a prompt's text made visible, so that the service keeps it:
 * runs of three or more line feeds, remaining pairs, tabs, bullets and
 * numbered list items at line starts. The blank after a bullet or a number
 * is never a line feed, so no two lines are joined.
 */
export function markPromptLayout(text: string): string {
  return text
    .replace(/\n{3,}/g, "\n[[SECTION_BREAK]]\n")
    .replace(/\n\n/g, "\n[[PARAGRAPH]]\n")
    .replace(/\t/g, "[[TAB]]")
    .replace(/^[^\S\n]*[-•][^\S\n]/gm, "[[BULLET]] ")
    .replace(/^[^\S\n]*(\d+[.)])[^\S\n]/gm, "[[LIST_ITEM]] $1 ");
}

/** The layout tokens of an answer turned back into line feeds, tabs and bullets. */
export function unmarkPromptLayout(text: string): string {
  return text
    .replace(/\n?\[\[SECTION_BREAK\]\]\n?/g, "\n\n\n")
    .replace(/\n?\[\[PARAGRAPH\]\]\n?/g, "\n\n")
    .replace(/\[\[TAB\]\]/g, "\t")
    .replace(/\[\[BULLET\]\]\s*/g, "• ")
    .replace(/\[\[LIST_ITEM\]\]\s*/g, "");
}
