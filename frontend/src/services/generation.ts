// The detection generation as the page knows it: the highest "gen" any
// detection event has carried. Keeping the maximum (not the last seen) means
// a late "detect-started" of a run already cancelled cannot bring that run's
// results back.
let current = 0;

export function currentGeneration(): number {
  return current;
}

/** Takes a generation from an event payload, if it carries one. */
export function noteGeneration(payload: unknown): void {
  const gen = (payload as { gen?: unknown } | null)?.gen;
  if (typeof gen === "number" && Number.isFinite(gen) && gen > current) current = gen;
}

/** Whether an event of this generation belongs to the current run (no "gen" counts as current). */
export function isCurrentGeneration(gen: unknown): boolean {
  return typeof gen !== "number" || gen === current;
}

/** Back to the start (tests). */
export function resetGeneration(): void {
  current = 0;
}
