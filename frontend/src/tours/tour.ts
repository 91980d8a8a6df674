// The tours on the page: the overlay with its spotlight and card,
// `renderTourStep`, Next, Back and Skip, the keyboard, the first-run flag,
// and starting tours at first run and from the settings.
import { readString, removeKey, STORAGE_KEYS, writeString } from "../storage";
import { setKeyedText } from "../frame/i18n_dom";
import { setView } from "../frame/views";
import { TourController } from "./controller";
import { cardSize, centreCard, placeCard } from "./placement";
import { clearTourSamples, prepareStep, runStepAction } from "./prepare";
import { chainedSteps, FEATURE_TOURS, featureTour, FIRST_RUN_TOUR, type TourStep } from "./steps";

/** How long after start-up the first-run tour opens. */
export const FIRST_RUN_DELAY_MS = 600;

const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T | null;

const controller = new TourController({
  show: (c) => renderTourStep(c.steps[c.index]!, c.index, c.steps.length),
  closed: (c, completed) => closeOverlay(completed && c.firstRun),
});

/** The tour controller of the page (tests read its state). */
export function tourController(): TourController {
  return controller;
}

// ---- the overlay ----

function setPageInert(on: boolean): void {
  document.querySelectorAll<HTMLElement>("body > .app, body > .modal").forEach((el) => {
    el.inert = on;
  });
}

function openOverlay(): void {
  const overlay = byId("tour-overlay");
  if (!overlay) return;
  overlay.hidden = false;
  setPageInert(true);
}

function closeOverlay(storeDone: boolean): void {
  const overlay = byId("tour-overlay");
  if (overlay) overlay.hidden = true;
  setPageInert(false);
  clearTourSamples();
  if (storeDone) writeString(STORAGE_KEYS.tourDone, "1");
}

function tickedTours(): string[] {
  return Array.from(document.querySelectorAll<HTMLInputElement>("#tour-selector input[type=checkbox]"))
    .filter((box) => box.checked)
    .map((box) => box.value);
}

function labelNext(step: TourStep, last: boolean): void {
  const next = byId("tour-next");
  if (step.kind === "selector") setKeyedText(next, tickedTours().length > 0 ? "tour_start_selected" : "tour_done");
  else setKeyedText(next, last ? "tour_done" : "tour_next");
}

function renderSelector(step: TourStep, last: boolean): void {
  const list = byId("tour-selector");
  if (!list) return;
  list.hidden = step.kind !== "selector";
  if (step.kind !== "selector") {
    list.replaceChildren();
    return;
  }
  list.replaceChildren(
    ...FEATURE_TOURS.map((tour) => {
      const label = document.createElement("label");
      const box = document.createElement("input");
      box.type = "checkbox";
      box.checked = true;
      box.value = tour.id;
      box.addEventListener("change", () => labelNext(step, last));
      const text = document.createElement("span");
      setKeyedText(text, tour.labelKey);
      label.append(box, text);
      return label;
    }),
  );
}

function renderDots(index: number, total: number): void {
  const dots = byId("tour-progress");
  if (!dots) return;
  dots.replaceChildren(
    ...Array.from({ length: total }, (_, i) => {
      const dot = document.createElement("span");
      dot.className = i === index ? "tour-dot current" : "tour-dot";
      return dot;
    }),
  );
}

function windowSize() {
  return { width: window.innerWidth, height: window.innerHeight };
}

/** Lays the spotlight over the step's target and places the card; without a target, centres the card. */
function placeStep(step: TourStep, scroll: boolean): void {
  const overlay = byId("tour-overlay");
  const spotlight = byId("tour-spotlight");
  const card = byId("tour-card");
  if (!overlay || !spotlight || !card) return;
  const size = cardSize({ width: card.offsetWidth, height: card.offsetHeight });
  const target = step.target ? byId(step.target) : null;
  if (!step.target) {
    spotlight.hidden = true;
    overlay.classList.remove("has-spotlight");
    const at = centreCard(size, windowSize());
    card.style.left = `${at.left}px`;
    card.style.top = `${at.top}px`;
    return;
  }
  // a target that is missing or hidden measures as a zero-sized box
  if (scroll) target?.scrollIntoView({ block: "center", inline: "nearest" });
  const r = target?.getBoundingClientRect() ?? { left: 0, top: 0, width: 0, height: 0 };
  const rect = { left: r.left, top: r.top, width: r.width, height: r.height };
  spotlight.hidden = false;
  overlay.classList.add("has-spotlight");
  spotlight.style.left = `${rect.left}px`;
  spotlight.style.top = `${rect.top}px`;
  spotlight.style.width = `${rect.width}px`;
  spotlight.style.height = `${rect.height}px`;
  const at = placeCard(rect, size, windowSize());
  card.style.left = `${at.left}px`;
  card.style.top = `${at.top}px`;
  card.dataset.side = at.side;
}

let renders = 0;

/** Shows one step: its view and preparation, its texts, dots and buttons, the spotlight and the card. */
export function renderTourStep(step: TourStep, index: number, total: number): void {
  const mine = ++renders;
  openOverlay();
  const next = byId<HTMLButtonElement>("tour-next");
  if (next) next.disabled = false;
  if (step.view) setView(step.view);
  const prepared = prepareStep(step.id);
  // keyed, so a language switch renders the open step again
  setKeyedText(byId("tour-title"), step.titleKey, step.titleKey);
  setKeyedText(byId("tour-body"), step.bodyKey, step.bodyKey);
  renderDots(index, total);
  const back = byId<HTMLButtonElement>("tour-back");
  if (back) back.disabled = index === 0;
  const last = index === total - 1;
  renderSelector(step, last);
  labelNext(step, last);
  placeStep(step, true);
  next?.focus({ preventScroll: true });
  // a preparation that loads sample data changes the layout once it ends
  void prepared.then(() => {
    if (mine === renders && controller.open) placeStep(step, false);
  });
}

// ---- Next, Back, Skip ----

let advancing = false;

async function onNext(): Promise<void> {
  const step = controller.step;
  if (!step || advancing) return;
  if (step.kind === "selector") {
    const ticked = tickedTours();
    // the chosen tours finish the first-run tour; nothing chosen finishes it here
    if (ticked.length === 0) controller.complete();
    else controller.start(chainedSteps(ticked), true);
    return;
  }
  // the next step is measured once the action has shown what it loads
  advancing = true;
  try {
    await runStepAction(step.id);
  } finally {
    advancing = false;
  }
  if (controller.step === step) controller.next();
}

function inTextField(el: Element | null): boolean {
  if (!el) return false;
  if (el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement) return true;
  if (el instanceof HTMLInputElement) return !["checkbox", "radio", "button", "submit", "reset"].includes(el.type);
  return (el as HTMLElement).isContentEditable === true;
}

function onKey(e: KeyboardEvent): void {
  if (byId("tour-overlay")?.hidden !== false || !controller.open) return;
  if (e.key === "Escape") {
    e.preventDefault();
    e.stopPropagation();
    controller.skip();
    return;
  }
  const focus = document.activeElement;
  if (inTextField(focus)) return;
  // Enter on one of the card's buttons presses that button
  if (e.key === "Enter" && focus instanceof HTMLButtonElement && byId("tour-card")?.contains(focus)) return;
  if (e.key === "Enter" || e.key === "ArrowRight") {
    e.preventDefault();
    void onNext();
  } else if (e.key === "ArrowLeft") {
    e.preventDefault();
    controller.back();
  }
}

// ---- starting ----

/** The first-run tour: the five steps, its completion stored. */
export function startFirstRunTour(): void {
  controller.start(FIRST_RUN_TOUR, true);
}

/** One feature tour alone: its completion is not the first-run tour's. */
export function startFeatureTour(id: string): void {
  const tour = featureTour(id);
  if (tour) controller.start(tour.steps, false);
}

/** Opens the first-run tour shortly after start-up, unless it was completed before. */
export function scheduleFirstRunTour(): void {
  setTimeout(() => {
    if (readString(STORAGE_KEYS.tourDone) !== "1" && !controller.open) startFirstRunTour();
  }, FIRST_RUN_DELAY_MS);
}

function fillSubtourSelect(select: HTMLSelectElement): void {
  for (const tour of FEATURE_TOURS) {
    const option = document.createElement("option");
    option.value = tour.id;
    setKeyedText(option, tour.labelKey);
    select.append(option);
  }
}

/** Wires the card's buttons, the keyboard, and the settings' replay button and tour choice. */
export function wireTours(): void {
  byId("tour-next")?.addEventListener("click", () => void onNext());
  byId("tour-back")?.addEventListener("click", () => controller.back());
  byId("tour-skip")?.addEventListener("click", () => controller.skip());
  document.addEventListener("keydown", onKey, true);
  window.addEventListener("resize", () => {
    const step = controller.step;
    if (step) placeStep(step, false);
  });
  byId("tour-replay-btn")?.addEventListener("click", () => {
    removeKey(STORAGE_KEYS.tourDone);
    startFirstRunTour();
  });
  const select = byId<HTMLSelectElement>("subtour-select");
  if (select) {
    fillSubtourSelect(select);
    select.addEventListener("change", () => {
      const id = select.value;
      select.value = "";
      if (id) startFeatureTour(id);
    });
  }
}
