// Where the tour's card goes: below, above, right of or left of the
// spotlighted element, the first that fits inside the window with a margin;
// else the side with the most room; always clamped into the window.

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Size {
  width: number;
  height: number;
}

export const CARD_GAP = 12;
export const WINDOW_MARGIN = 12;
/** The card's size when it cannot be measured. */
export const FALLBACK_CARD: Size = { width: 320, height: 180 };

export type Side = "below" | "above" | "right" | "left";

export interface Placement {
  left: number;
  top: number;
  side: Side;
}

/** The card's size as measured, or the fallback when it measures nothing. */
export function cardSize(measured: Size): Size {
  return measured.width > 0 && measured.height > 0 ? measured : FALLBACK_CARD;
}

function clamp(value: number, low: number, high: number): number {
  return Math.max(low, Math.min(value, high));
}

export function placeCard(target: Rect, card: Size, view: Size): Placement {
  const right = target.left + target.width;
  const bottom = target.top + target.height;
  const candidates: Array<{ side: Side; left: number; top: number; room: number }> = [
    { side: "below", left: target.left, top: bottom + CARD_GAP, room: view.height - bottom },
    { side: "above", left: target.left, top: target.top - CARD_GAP - card.height, room: target.top },
    { side: "right", left: right + CARD_GAP, top: target.top, room: view.width - right },
    { side: "left", left: target.left - CARD_GAP - card.width, top: target.top, room: target.left },
  ];
  const fits = (c: { left: number; top: number }) =>
    c.left >= WINDOW_MARGIN &&
    c.top >= WINDOW_MARGIN &&
    c.left + card.width <= view.width - WINDOW_MARGIN &&
    c.top + card.height <= view.height - WINDOW_MARGIN;
  // the earlier side wins among equals: only a strictly larger room replaces it
  const chosen = candidates.find(fits) ?? candidates.reduce((best, c) => (c.room > best.room ? c : best));
  return {
    side: chosen.side,
    left: clamp(chosen.left, WINDOW_MARGIN, view.width - WINDOW_MARGIN - card.width),
    top: clamp(chosen.top, WINDOW_MARGIN, view.height - WINDOW_MARGIN - card.height),
  };
}

/** The card centred in the window (a step without a target). */
export function centreCard(card: Size, view: Size): { left: number; top: number } {
  return {
    left: Math.max(WINDOW_MARGIN, (view.width - card.width) / 2),
    top: Math.max(WINDOW_MARGIN, (view.height - card.height) / 2),
  };
}
