import { defineConfig } from "vitest/config";

// The pure helpers under Node; the browser runs are vitest.browser.config.ts.
export default defineConfig({
  test: {
    include: ["tests/*.test.ts", "tests/unit/**/*.test.ts"],
    setupFiles: ["tests/unit/setup.ts"],
    environment: "node",
  },
});
