import { describe, expect, it } from "vitest";
import { errorKey } from "../../src/services/errors";

describe("error mapping", () => {
  it.each([
    ["save: output would overwrite the original document", "err_overwrite_original"],
    ["open: Permission denied", "err_permission"],
    ["file not found and permission denied", "err_permission"],
    ["rename: EROFS read-only file system", "err_permission"],
    ["open /x/a.docx: no such file or directory", "err_not_found"],
    ["Get https://u: dial tcp: connection refused", "err_network"],
    ["TLS handshake timeout", "err_network"],
    ["context canceled", "err_cancelled"],
    ["detection cancelled", "err_cancelled"],
    ["model not loaded — call LoadModel first", "err_generic"],
    ["", "err_generic"],
  ])("%j maps to %s", (text, key) => {
    expect(errorKey(text)).toBe(key);
  });

  it("maps Error objects by their message", () => {
    expect(errorKey(new Error("ENOENT: x"))).toBe("err_not_found");
  });
});
