// Elements whose text follows a catalogue key that changes with state: the
// key is kept on the element, so a later language switch renders it again.
import { t, tf } from "../services/i18n";

export function setKeyedText(el: HTMLElement | null, key: string, fallback?: string): void {
  if (!el) return;
  el.dataset.i18n = key;
  el.textContent = t(key, fallback);
}

export function setKeyedTitle(el: HTMLElement | null, key: string, fallback?: string): void {
  if (!el) return;
  el.dataset.i18nTitle = key;
  el.title = t(key, fallback);
}

/** Plain text that no rendering overwrites. */
export function setPlainText(el: HTMLElement | null, text: string): void {
  if (!el) return;
  delete el.dataset.i18n;
  delete el.dataset.i18nTf;
  el.textContent = text;
}

export function clearTitle(el: HTMLElement | null): void {
  if (!el) return;
  delete el.dataset.i18nTitle;
  el.removeAttribute("title");
}

/** A formatted catalogue text whose values are kept on the element, so a later rendering formats it again. */
export function setFormattedText(el: HTMLElement | null, key: string, values: Record<string, string | number>): void {
  if (!el) return;
  delete el.dataset.i18n;
  for (const attr of Array.from(el.attributes)) if (attr.name.startsWith("data-i18n-arg-")) el.removeAttribute(attr.name);
  el.dataset.i18nTf = key;
  for (const [name, value] of Object.entries(values)) el.setAttribute(`data-i18n-arg-${name}`, String(value));
  el.textContent = tf(key, values);
}

/** The "_one" or "_many" form of a counted message, formatted and kept on the element like setFormattedText. */
export function setCountedText(el: HTMLElement | null, key: string, count: number, values: Record<string, string | number>): void {
  setFormattedText(el, count === 1 ? `${key}_one` : `${key}_many`, values);
}
