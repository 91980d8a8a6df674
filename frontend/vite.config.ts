// The page build: index.html, one script, one style sheet and the four font
// files, under fixed names (the desktop program embeds exactly this tree).
// Nothing is inlined and nothing is split, so the page's content security
// policy ('self' only) holds for every file.
import { defineConfig } from "vite";

export default defineConfig({
  base: "./",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: false,
    sourcemap: false,
    rollupOptions: {
      output: {
        entryFileNames: "assets/index.js",
        assetFileNames: "assets/[name][extname]",
        inlineDynamicImports: true,
      },
    },
  },
});
