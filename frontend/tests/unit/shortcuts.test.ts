import { describe, expect, it } from "vitest";
import {
  conflictOf,
  defaultBindings,
  differences,
  displayKeystroke,
  keystrokeOf,
  matchAction,
  mergeStored,
  type KeyPress,
} from "../../src/frame/shortcuts/keys";

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

describe("keystrokes", () => {
  it.each([
    [press("o", { ctrlKey: true }), "Meta+o"],
    [press("Z", { metaKey: true, shiftKey: true }), "Meta+Shift+z"],
    [press("k", { ctrlKey: true, altKey: true, shiftKey: true }), "Meta+Alt+Shift+k"],
    [press("F5"), "F5"],
    [press("ArrowUp", { altKey: true }), "Alt+ArrowUp"],
  ])("%j is %s", (p, text) => {
    expect(keystrokeOf(p)).toBe(text);
  });

  it.each([
    [press("s", { ctrlKey: true }), "save"],
    [press("S", { metaKey: true }), "save"],
    [press("z", { ctrlKey: true }), "undo"],
    [press("Z", { ctrlKey: true, shiftKey: true }), "redo"],
    [press("y", { ctrlKey: true }), "redo-alt"],
    [press(",", { ctrlKey: true }), "settings"],
    [press("s", { ctrlKey: true, altKey: true }), null],
    [press("s"), null],
    [press("y", { ctrlKey: true, shiftKey: true }), null],
  ])("%j runs %s", (p, action) => {
    expect(matchAction(defaultBindings(), p)).toBe(action);
  });

  it("lets Control+Y recorded for another action win over redo's alternative", () => {
    const b = defaultBindings();
    expect(conflictOf(b, "open", "Meta+y")).toBeNull();
    b.open = "Meta+y";
    expect(matchAction(b, press("y", { ctrlKey: true }))).toBe("open");
  });

  it("finds conflicts with another action only", () => {
    const b = defaultBindings();
    expect(conflictOf(b, "open", "Meta+s")).toBe("save");
    expect(conflictOf(b, "save", "Meta+s")).toBeNull();
  });

  it.each([
    ["Meta+Shift+z", false, "Ctrl+Shift+Z"],
    ["Meta+Shift+z", true, "⌘⇧Z"],
    ["Ctrl+y", false, "Ctrl+Y"],
    ["Meta+Alt+,", true, "⌘⌥,"],
    ["Meta++", false, "Ctrl++"],
    ["F5", false, "F5"],
  ])("%s shows as %s (mac %s)", (k, mac, shown) => {
    expect(displayKeystroke(k, mac as boolean)).toBe(shown);
  });

  it("overlays only known actions with non-empty keystrokes", () => {
    const b = mergeStored({ open: "Meta+p", nope: "Meta+q", save: "", detect: 4 });
    expect(b.open).toBe("Meta+p");
    expect(b.save).toBe("Meta+s");
    expect(b.detect).toBe("Meta+d");
    expect(mergeStored("[broken")).toEqual(defaultBindings());
    expect(differences(b)).toEqual({ open: "Meta+p" });
  });
});
