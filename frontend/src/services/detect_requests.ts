// The page-wide detection request counter. The service runs one cancellable
// detection at a time, so every view that starts one (the document views,
// the round trip, template creation) raises this counter, and so does every
// reset of those views: only the answer of the newest request is used.
let current = 0;

/** Starts a request (or invalidates the running one); its number. */
export function raiseDetectionRequest(): number {
  return ++current;
}

export function isCurrentDetectionRequest(n: number): boolean {
  return n === current;
}
