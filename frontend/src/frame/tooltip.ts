// The hover tooltip of highlights that carry an original text (data-original)
// or a text of their own (data-tooltip, shown as it is).
import { t } from "../services/i18n";

const GAP = 6;

function place(tip: HTMLElement, target: Element): void {
  const r = target.getBoundingClientRect();
  tip.style.left = `${Math.max(0, Math.round(r.left))}px`;
  const above = r.top - GAP - tip.offsetHeight;
  tip.style.top = `${Math.round(above >= 0 ? above : r.bottom + GAP)}px`;
}

export function wireTooltip(): void {
  const tip = document.getElementById("pii-tooltip");
  if (!tip) return;
  let current: Element | null = null;
  document.addEventListener("mouseover", (e) => {
    const target = (e.target as Element | null)?.closest?.("[data-original], [data-tooltip]") ?? null;
    if (target === current) return;
    current = target;
    const own = target?.getAttribute("data-tooltip") ?? "";
    const original = target?.getAttribute("data-original") ?? "";
    if (!target || (own === "" && original === "")) {
      tip.hidden = true;
      return;
    }
    tip.textContent = own !== "" ? own : `${t("tooltip_original")} ${original}`;
    tip.hidden = false;
    place(tip, target);
  });
  document.addEventListener("mouseout", (e) => {
    if (!current) return;
    const to = e.relatedTarget as Node | null;
    if (to && current.contains(to)) return;
    current = null;
    tip.hidden = true;
  });
}
