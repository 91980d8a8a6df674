// The page's entry: fonts and styles, then the version from the service.
import "./styles/fonts.css";
import "./styles/base.css";
import { call, hasBridge } from "./bridge";

async function showVersion(): Promise<void> {
  const el = document.getElementById("app-version");
  if (!el || !hasBridge()) return;
  try {
    const version = await call<string>("GetVersion");
    el.textContent = `v${version}`;
  } catch (err) {
    el.textContent = "";
    console.error("GetVersion failed:", err);
  }
}

void showVersion();
