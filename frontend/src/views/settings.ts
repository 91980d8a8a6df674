// The settings view: version, about links, language, redaction style,
// glossary reset (and the theme and shortcuts the frame wires).
import { call, hasBridge } from "../bridge";
import { state } from "../state";
import { failureText } from "../services/errors";
import { switchLanguage, t, tf } from "../services/i18n";
import { isNewerVersion } from "../services/version";
import { openExternal } from "../services/shell_services";
import { confirmDialog } from "../services/drop_routing";
import { setStatus } from "../frame/status";
import { setKeyedText } from "../frame/i18n_dom";
import { afterListChange } from "./document";
import { glossaryHooks } from "./glossary_hooks";
import type { ViewModule } from "./view";

export const UPDATE_PAGE_URL = "https://ordavix.app/";
/** The about card's fixed addresses. */
export const EXTERNAL_LINKS: Readonly<Record<string, string>> = {
  developer: "https://ordavix.app/",
  terms: "https://ordavix.app/terms",
  privacy: "https://ordavix.app/privacy",
};

const STYLE_EXAMPLES: Readonly<Record<string, string>> = {
  placeholder: "[REDACTED]",
  block: "████",
  label: "[PERSON]",
  numbered: "[PII-001]",
};

const byId = (id: string) => document.getElementById(id);

function showVersion(version: string): void {
  const el = byId("version-current");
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
  const status = byId("version-status");
  if (!status) return;
  status.replaceChildren();
  delete status.dataset.i18n;
  if (latest && isNewerVersion(latest, current)) {
    // the answer goes in as text; the link's address is fixed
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

/** The example of a redaction style. */
export function redactStyleExample(style: string): string {
  return STYLE_EXAMPLES[style] ?? "[REDACTED]";
}

export function updateRedactStyleExample(): void {
  const select = byId("redact-style-select") as HTMLSelectElement | null;
  const example = byId("redact-style-example");
  if (select && example) example.textContent = redactStyleExample(select.value);
}

/** At start: the saved style selected. */
export async function loadRedactionStyle(): Promise<void> {
  if (!hasBridge()) return;
  try {
    const style = await call<string>("GetRedactionStyle");
    const select = byId("redact-style-select") as HTMLSelectElement | null;
    if (select && typeof style === "string" && style !== "") select.value = style;
  } catch {
    // the first option stays
  }
  updateRedactStyleExample();
}

async function changeRedactionStyle(style: string): Promise<void> {
  updateRedactStyleExample();
  await call("SetRedactionStyle", style).catch(() => {});
  // a redacted preview showing the old style is dropped; Preview redactions builds it anew
  if (state.file.text !== "") afterListChange();
}

async function resetGlossary(): Promise<void> {
  const yes = await confirmDialog("glossary_reset", "glossary_reset_confirm");
  if (yes === null) {
    setStatus(t("status_confirm_unavailable"), "err");
    return;
  }
  if (!yes) return;
  await glossaryHooks.resetToDefault();
  setStatus(t("status_glossary_reset"), "ok");
}

function renderRights(): void {
  const el = byId("about-rights");
  if (el) el.textContent = `${t("copyright")} ${new Date().getFullYear()}. ${t("all_rights_reserved")}`;
}

export const settingsView: ViewModule = {
  ids: ["settings"],
  wire() {
    const select = byId("lang-select") as HTMLSelectElement | null;
    select?.addEventListener("change", () => {
      switchLanguage(select.value).then(
        () => {
          renderRights();
          setStatus(t("status_language_changed"), "ok");
        },
        (err) => setStatus(failureText("status_language_failed", err), "err"),
      );
    });
    const style = byId("redact-style-select") as HTMLSelectElement | null;
    style?.addEventListener("change", () => void changeRedactionStyle(style.value));
    byId("glossary-reset")?.addEventListener("click", () => void resetGlossary());
    document.querySelectorAll<HTMLElement>("[data-external]").forEach((link) => {
      link.addEventListener("click", (e) => {
        e.preventDefault();
        const url = EXTERNAL_LINKS[link.dataset.external ?? ""];
        if (url) void openExternal(url).catch(() => {});
      });
    });
    renderRights();
    updateRedactStyleExample();
    void loadRedactionStyle();
  },
};
