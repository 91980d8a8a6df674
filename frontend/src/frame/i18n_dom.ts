// Elements whose text follows a catalogue key that changes with state: the
// key is kept on the element, so a later language switch renders it again.
import { t } from "../services/i18n";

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
  el.textContent = text;
}

export function clearTitle(el: HTMLElement | null): void {
  if (!el) return;
  delete el.dataset.i18nTitle;
  el.removeAttribute("title");
}
