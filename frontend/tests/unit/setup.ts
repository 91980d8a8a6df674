// Pure modules read `window` only for the page state; a bare object does.
(globalThis as unknown as { window: object }).window ??= {};
