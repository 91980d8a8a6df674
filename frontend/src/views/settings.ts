// The settings view: version, language (and the theme and shortcuts the frame wires).
import { call } from "../bridge";
import { failureText } from "../services/errors";
import { switchLanguage, t, tf } from "../services/i18n";
import { isNewerVersion } from "../services/version";
import { openExternal } from "../services/shell_services";
import { setStatus } from "../frame/status";
import { setKeyedText } from "../frame/i18n_dom";
import type { ViewModule } from "./view";

export const UPDATE_PAGE_URL = "https://ordavix.app/";

function showVersion(version: string): void {
  const el = document.getElementById("version-current");
  if (el) el.textContent = `v${version || "?.?.?"}`;
}

/** The version card: the running version and whether a newer one exists. */
export async function checkVersion(): Promise<void> {
  let current = "";
  try {
    current = (await call<string>("GetVersion")) ?? "";
  } catch {
    // shown as unknown
  }
  showVersion(current);
  let latest = "";
  try {
    latest = (await call<string>("CheckLatestVersion")) ?? "";
  } catch {
    return; // the version alone
  }
  const status = document.getElementById("version-status");
  if (!status) return;
  status.replaceChildren();
  delete status.dataset.i18n;
  if (latest && isNewerVersion(latest, current)) {
    const link = document.createElement("a");
    link.href = "#";
    link.className = "link";
    setKeyedText(link, "version_update_link");
    link.addEventListener("click", (e) => {
      e.preventDefault();
      void openExternal(UPDATE_PAGE_URL).catch(() => {});
    });
    status.append(tf("version_update_text", { version: latest }), " ", link);
  } else if (latest) {
    setKeyedText(status, "latest_version");
  }
}

export const settingsView: ViewModule = {
  ids: ["settings"],
  wire() {
    const select = document.getElementById("lang-select") as HTMLSelectElement | null;
    select?.addEventListener("change", () => {
      switchLanguage(select.value).then(
        () => setStatus(t("status_language_changed"), "ok"),
        (err) => setStatus(failureText("status_language_failed", err), "err"),
      );
    });
  },
};

