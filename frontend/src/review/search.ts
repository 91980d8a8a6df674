// The search bar of a preview: finds a query in the preview's visible text
// and shows the matches as custom highlights, without touching the markup.
//
//   const search = new PreviewSearch({ bar, input, count, prev, next, close, preview });
//   search.open();     // shows the bar and searches the field's text
import { debounce } from "./debounce";

const MATCH = "preview-search-match";
const CURRENT = "preview-search-current";
const TYPING_MS = 80;

/** Non-overlapping matches [start, end) of a query, left to right, without regard to case. */
export function findMatches(text: string, query: string): Array<[number, number]> {
  if (query === "") return [];
  let hay = text;
  let needle = query;
  const lowerText = text.toLowerCase();
  const lowerQuery = query.toLowerCase();
  // lower-casing that changes a length would shift every position: match as typed then
  if (lowerText.length === text.length && lowerQuery.length === query.length) {
    hay = lowerText;
    needle = lowerQuery;
  }
  const out: Array<[number, number]> = [];
  for (let at = hay.indexOf(needle); at >= 0; at = hay.indexOf(needle, at + needle.length)) {
    out.push([at, at + needle.length]);
  }
  return out;
}

interface Piece {
  node: Text;
  start: number;
}

export interface PreviewSearchElements {
  bar: HTMLElement;
  input: HTMLInputElement;
  count: HTMLElement;
  prev: HTMLElement | null;
  next: HTMLElement | null;
  close: HTMLElement | null;
  preview: HTMLElement;
}

function highlightsAvailable(): boolean {
  return typeof CSS !== "undefined" && "highlights" in CSS && typeof Highlight !== "undefined";
}

export class PreviewSearch {
  matches: Array<[number, number]> = [];
  current = -1;
  private pieces: Piece[] = [];
  private text = "";
  private readonly later: () => void;

  constructor(private readonly el: PreviewSearchElements) {
    this.later = debounce(() => this.search(), TYPING_MS);
    el.input.addEventListener("input", this.later);
    el.input.addEventListener("keydown", (e) => {
      if (e.key === "Enter") {
        e.preventDefault();
        this.step(e.shiftKey ? -1 : 1);
      } else if (e.key === "Escape") {
        e.preventDefault();
        e.stopPropagation();
        this.close();
      }
    });
    el.next?.addEventListener("click", () => this.step(1));
    el.prev?.addEventListener("click", () => this.step(-1));
    el.close?.addEventListener("click", () => this.close());
  }

  get isOpen(): boolean {
    return !this.el.bar.hidden;
  }

  open(): void {
    this.el.bar.hidden = false;
    this.el.input.focus();
    this.el.input.select();
    this.search();
  }

  close(): void {
    this.el.bar.hidden = true;
    this.matches = [];
    this.current = -1;
    this.clearHighlights();
  }

  /** Searches the preview as it shows now. */
  search(): void {
    this.readPreview();
    this.matches = findMatches(this.text, this.el.input.value);
    this.current = this.matches.length > 0 ? 0 : -1;
    this.show();
  }

  step(by: 1 | -1): void {
    if (this.matches.length === 0) return;
    const n = this.matches.length;
    this.current = (this.current + by + n) % n;
    this.show();
  }

  private readPreview(): void {
    this.pieces = [];
    let at = 0;
    const walker = document.createTreeWalker(this.el.preview, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      this.pieces.push({ node: n as Text, start: at });
      at += (n as Text).data.length;
    }
    this.text = this.pieces.map((p) => p.node.data).join("");
  }

  /** The text node and offset of a position of the visible text. */
  private point(pos: number, end: boolean): [Text, number] | null {
    for (let i = this.pieces.length - 1; i >= 0; i--) {
      const p = this.pieces[i]!;
      if (pos > p.start || (!end && pos === p.start)) return [p.node, Math.min(pos - p.start, p.node.data.length)];
    }
    return this.pieces[0] ? [this.pieces[0].node, 0] : null;
  }

  private range([a, b]: [number, number]): Range | null {
    const from = this.point(a, false);
    const to = this.point(b, true);
    if (!from || !to) return null;
    const r = document.createRange();
    r.setStart(from[0], from[1]);
    r.setEnd(to[0], to[1]);
    return r;
  }

  private show(): void {
    this.el.count.textContent =
      this.current >= 0 ? `${this.current + 1} / ${this.matches.length}` : "0 / 0";
    this.clearHighlights();
    if (!highlightsAvailable() || this.matches.length === 0) return;
    const ranges = this.matches.map((m) => this.range(m)).filter((r): r is Range => r !== null);
    CSS.highlights.set(MATCH, new Highlight(...ranges));
    const current = ranges[this.current];
    if (!current) return;
    CSS.highlights.set(CURRENT, new Highlight(current));
    const box = this.el.preview.getBoundingClientRect();
    const r = current.getBoundingClientRect();
    this.el.preview.scrollBy({ top: r.top - box.top - box.height / 2, behavior: "smooth" });
  }

  private clearHighlights(): void {
    if (!highlightsAvailable()) return;
    CSS.highlights.delete(MATCH);
    CSS.highlights.delete(CURRENT);
  }
}
