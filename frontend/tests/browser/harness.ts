// Runs the built page (frontend/dist) in Debian's Chromium through
// playwright-core. The page is served by a Playwright route under an http
// origin (module scripts do not load from file://), with its policy header,
// and talks to a fake bridge that records every call, answers from a script
// (optionally after a delay), serves the real catalogue and lets the test
// emit events.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { type Browser, type Page, chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const FRONTEND = path.resolve(here, "../..");
export const DIST = path.join(FRONTEND, "dist");
export const ORIGIN = "http://ordavix.test";
const CATALOGUE_FILE = path.resolve(FRONTEND, "../internal/i18n/translations.json");

export type Catalogue = Record<string, Record<string, string>>;
export const CATALOGUE: Catalogue = JSON.parse(readFileSync(CATALOGUE_FILE, "utf8"));
export const EN = CATALOGUE.en!;

/** One scripted answer: a result or an error text, after an optional delay (ms). */
export interface Answer {
  result?: unknown;
  error?: string;
  delay?: number;
}

/** Answers by operation; a list is used in order, its last entry again and again. */
export type Script = Record<string, Answer | Answer[]>;

export interface Call {
  op?: string;
  args?: unknown[];
  shell?: string;
  url?: string;
  text?: string;
  at: number;
  answeredAt?: number;
}

export interface PageOptions {
  script?: Script;
  /** Leave out the bridge: the page as a plain browser shows it. */
  noBridge?: boolean;
  /** Local storage entries set before the page loads. */
  storage?: Record<string, string>;
  /** Make every local-storage access throw. */
  brokenStorage?: boolean;
  /** Leave the first-run tour to open as on a first start; otherwise it counts as done. */
  firstRun?: boolean;
}

function chromiumPath(): string {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      const found = execFileSync("which", [name], { encoding: "utf8" }).trim();
      if (found) return found;
    } catch {
      // try the next name
    }
  }
  throw new Error("chromium is not on PATH (scripts/setup.sh installs it)");
}

export async function launch(): Promise<Browser> {
  if (!existsSync(path.join(DIST, "index.html"))) throw new Error("frontend/dist is missing: run npm run build");
  // playwright adds --no-sandbox itself unless the sandbox is asked for
  return chromium.launch({ executablePath: chromiumPath(), headless: true });
}

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".woff2": "font/woff2",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};

function policyOf(html: string): string {
  const m = /http-equiv="Content-Security-Policy"\s+content="([^"]+)"/.exec(html);
  if (!m) throw new Error("index.html has no Content-Security-Policy");
  return m[1]!;
}

/** Serves a folder under the origin, with the page's policy as a header too. */
export async function serve(page: Page, dir = DIST): Promise<void> {
  const policy = policyOf(readFileSync(path.join(DIST, "index.html"), "utf8"));
  await page.route(`${ORIGIN}/**`, async (route) => {
    const url = new URL(route.request().url());
    const rel = decodeURIComponent(url.pathname).replace(/^\/+/, "") || "index.html";
    const file = path.resolve(dir, rel);
    if (!file.startsWith(dir + path.sep) || !existsSync(file)) return route.fulfill({ status: 404, body: "" });
    await route.fulfill({
      status: 200,
      body: readFileSync(file),
      headers: { "content-type": TYPES[path.extname(file)] ?? "application/octet-stream", "content-security-policy": policy },
    });
  });
  // the page opens no connection of its own: anything else is refused and recorded
  await page.route((url) => !url.href.startsWith(ORIGIN), (route) => route.abort());
}

// Runs inside the page before its script: the fake bridge and the recorders.
function installFake(arg: { script: Script; catalogue: Catalogue; noBridge: boolean; storage: Record<string, string>; brokenStorage: boolean }) {
  const w = window as unknown as Record<string, any>;
  const fake = {
    calls: [] as any[],
    script: arg.script as Record<string, any>,
    used: {} as Record<string, number>,
    csp: [] as string[],
  };
  w.__fake = fake;
  document.addEventListener("securitypolicyviolation", (e) => fake.csp.push(`${e.violatedDirective} ${e.blockedURI}`));
  if (arg.brokenStorage) {
    Object.defineProperty(window, "localStorage", {
      get() {
        throw new Error("storage refused");
      },
    });
  } else {
    for (const [k, v] of Object.entries(arg.storage)) localStorage.setItem(k, v);
  }
  if (arg.noBridge) return;
  const defaults: Record<string, (args: any[]) => unknown> = {
    GetVersion: () => "1.0.1",
    CheckLatestVersion: () => "",
    GetLanguage: () => "en",
    Translations: (args) => arg.catalogue[args[0]] ?? {},
    SetLanguage: () => null,
    TryAutoLoadModel: () => false,
    SetWindowTitle: () => null,
    CancelDetection: () => null,
    GetRedactionStyle: () => "placeholder",
    LoadUserGlossary: () => "",
    SaveUserGlossary: () => null,
    ListTemplates: () => [],
    WipeSession: () => null,
  };
  const answerOf = (op: string) => {
    const entry = fake.script[op];
    if (entry === undefined) return undefined;
    if (!Array.isArray(entry)) return entry;
    const i = fake.used[op] ?? 0;
    fake.used[op] = i + 1;
    return entry[Math.min(i, entry.length - 1)];
  };
  w.webkit = {
    messageHandlers: {
      ordavix: {
        postMessage(message: any) {
          const call = { ...message, at: performance.now() } as any;
          fake.calls.push(call);
          if (message.shell) return Promise.resolve(null);
          const op = message.op as string;
          const answer = answerOf(op);
          return new Promise((resolve, reject) => {
            const finish = () => {
              call.answeredAt = performance.now();
              if (answer?.error !== undefined) reject(answer.error);
              else if (answer && "result" in answer) resolve(answer.result);
              else if (defaults[op]) resolve(defaults[op]!(message.args ?? []));
              else reject(`unknown operation ${op}`);
            };
            if (answer?.delay) setTimeout(finish, answer.delay);
            else queueMicrotask(finish);
          });
        },
      },
    },
  };
}

export class PageRun {
  readonly consoleErrors: string[] = [];
  constructor(readonly page: Page) {
    page.on("console", (m) => {
      // the one notice every page with the policy in a meta element gets (the shell sends it as a header too)
      if (/'frame-ancestors' is ignored when delivered via a <meta> element/.test(m.text())) return;
      if (m.type() === "error" || /Content Security Policy/i.test(m.text())) this.consoleErrors.push(m.text());
    });
    page.on("pageerror", (e) => this.consoleErrors.push(`pageerror: ${e.message}`));
  }

  /** Every call the page made so far. */
  calls(): Promise<Call[]> {
    return this.page.evaluate(() => (window as any).__fake.calls);
  }

  async ops(): Promise<string[]> {
    return (await this.calls()).filter((c) => c.op).map((c) => c.op!);
  }

  /** Replaces the answers of some operations. */
  answer(script: Script): Promise<void> {
    return this.page.evaluate((s) => {
      const fake = (window as any).__fake;
      Object.assign(fake.script, s);
      for (const op of Object.keys(s)) delete fake.used[op];
    }, script);
  }

  /** Emits an event as the shell does. */
  emit(name: string, payload: unknown): Promise<void> {
    return this.page.evaluate(([n, p]) => (window as any).__ordavixEmit(n, p), [name, payload] as const);
  }

  /** Waits until the page has called an operation (n times). */
  async waitForCall(op: string, n = 1): Promise<Call> {
    await this.page.waitForFunction(
      ([o, k]) => (window as any).__fake.calls.filter((c: any) => c.op === o).length >= (k as number),
      [op, n] as const,
    );
    return (await this.calls()).filter((c) => c.op === op)[n - 1]!;
  }

  /** Policy violations reported inside the page and on its console. */
  async violations(): Promise<string[]> {
    const inPage: string[] = await this.page.evaluate(() => (window as any).__fake.csp);
    return [...inPage, ...this.consoleErrors.filter((m) => /Content Security Policy/i.test(m))];
  }

  text(selector: string): Promise<string> {
    return this.page.locator(selector).innerText();
  }
}

/** Opens the built page with a fake bridge. */
export async function openPage(browser: Browser, options: PageOptions = {}, file = "index.html", dir = DIST): Promise<PageRun> {
  const context = await browser.newContext({ viewport: { width: 1100, height: 760 } });
  const page = await context.newPage();
  const run = new PageRun(page);
  await serve(page, dir);
  await page.addInitScript(installFake, {
    script: options.script ?? {},
    catalogue: CATALOGUE,
    noBridge: options.noBridge ?? false,
    storage: options.firstRun ? (options.storage ?? {}) : { "ordavix.tour_done": "1", ...options.storage },
    brokenStorage: options.brokenStorage ?? false,
  });
  await page.goto(`${ORIGIN}/${file}`);
  return run;
}

/**
 * A browser for the tests of one file: launched before them, closed after;
 * each test's page is checked for policy violations and console errors and
 * closed after the test. open() makes the test's page.
 */
export function usePages(hooks: {
  beforeAll(fn: () => Promise<void>): void;
  afterAll(fn: () => Promise<void>): void;
  afterEach(fn: () => Promise<void>): void;
  expect: (x: unknown) => { toEqual(y: unknown): void };
}): { open(options?: PageOptions): Promise<PageRun> } {
  let browser: Browser | undefined;
  let run: PageRun | undefined;
  hooks.beforeAll(async () => {
    browser = await launch();
  });
  hooks.afterAll(async () => {
    await browser?.close();
  });
  hooks.afterEach(async () => {
    if (!run) return;
    hooks.expect(await run.violations()).toEqual([]);
    hooks.expect(run.consoleErrors).toEqual([]);
    await run.page.context().close();
    run = undefined;
  });
  return {
    async open(options: PageOptions = {}) {
      run = await openPage(browser!, options);
      return run;
    },
  };
}
