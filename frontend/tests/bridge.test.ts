// The page's bridge against a fake message handler: calls resolve and
// reject with the error text, events reach their listeners until they
// unsubscribe.
import { beforeEach, describe, expect, it, vi } from "vitest";

type Message = { op?: string; args?: unknown[]; shell?: string; url?: string; text?: string };

const posted: Message[] = [];
let answer: (m: Message) => Promise<unknown> = async () => null;

beforeEach(() => {
  posted.length = 0;
  answer = async () => null;
  (globalThis as unknown as { window: unknown }).window = {
    webkit: { messageHandlers: { ordavix: { postMessage: (m: Message) => (posted.push(m), answer(m)) } } },
  };
  vi.resetModules();
});

async function bridge() {
  return import("../src/bridge");
}

describe("bridge", () => {
  it("calls an operation with its arguments in order", async () => {
    answer = async () => "1.0.1";
    const { call } = await bridge();
    await expect(call("GetVersion")).resolves.toBe("1.0.1");
    await call("PickSavePathForRoundTrip", "a", "docx");
    expect(posted).toEqual([
      { op: "GetVersion", args: [] },
      { op: "PickSavePathForRoundTrip", args: ["a", "docx"] },
    ]);
  });

  it("rejects with the error's text", async () => {
    answer = async () => {
      throw new Error("no app context");
    };
    const { call } = await bridge();
    await expect(call("PickFile")).rejects.toBe("no app context");
  });

  it("rejects every call without the shell", async () => {
    (globalThis as unknown as { window: unknown }).window = {};
    const { call, hasBridge } = await bridge();
    expect(hasBridge()).toBe(false);
    await expect(call("GetVersion")).rejects.toBe("no bridge");
  });

  it("delivers events until the subscription ends", async () => {
    const { on } = await bridge();
    const seen: unknown[] = [];
    const off = on("status", (p) => seen.push(p));
    on("status", () => {
      throw new Error("a broken listener");
    });
    const emit = (window as Window).__ordavixEmit!;
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    emit("status", { text: "a", kind: "ok" });
    emit("language", "de");
    off();
    emit("status", { text: "b", kind: "ok" });
    quiet.mockRestore();
    expect(seen).toEqual([{ text: "a", kind: "ok" }]);
  });

  it("sends the shell's own messages", async () => {
    const { openExternal, setClipboard, present } = await bridge();
    await openExternal("https://example.org/");
    await setClipboard("[[PII_PERSON_001]]");
    await present();
    expect(posted).toEqual([
      { shell: "openExternal", url: "https://example.org/" },
      { shell: "setClipboard", text: "[[PII_PERSON_001]]" },
      { shell: "present" },
    ]);
  });
});
