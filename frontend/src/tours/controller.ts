// The tour controller: a list of steps, whether it is open, the current
// step, whether it completed. Showing a step and what closing means are the
// caller's hooks.
import type { TourStep } from "./steps";

export interface TourHooks {
  /** Shows the current step. */
  show(controller: TourController): void;
  /** The tour closed; completed tells completion from skipping. */
  closed(controller: TourController, completed: boolean): void;
}

export class TourController {
  steps: readonly TourStep[] = [];
  open = false;
  index = 0;
  completed = false;
  /** Whether completing this tour counts as completing the first-run tour. */
  firstRun = false;

  constructor(private readonly hooks: TourHooks) {}

  get step(): TourStep | undefined {
    return this.open ? this.steps[this.index] : undefined;
  }

  get isLast(): boolean {
    return this.index >= this.steps.length - 1;
  }

  /** Opens at the first step (a tour without steps completes at once). */
  start(steps: readonly TourStep[], firstRun: boolean): void {
    this.steps = steps;
    this.firstRun = firstRun;
    this.index = 0;
    this.completed = false;
    this.open = true;
    if (steps.length === 0) this.complete();
    else this.hooks.show(this);
  }

  /** Advances, or completes at the last step. */
  next(): void {
    if (!this.open) return;
    if (this.isLast) {
      this.complete();
      return;
    }
    this.index++;
    this.hooks.show(this);
  }

  /** Steps back, never before the first step. */
  back(): void {
    if (!this.open || this.index === 0) return;
    this.index--;
    this.hooks.show(this);
  }

  skip(): void {
    if (!this.open) return;
    this.open = false;
    this.hooks.closed(this, false);
  }

  complete(): void {
    if (!this.open) return;
    this.open = false;
    this.completed = true;
    this.hooks.closed(this, true);
  }
}
