// Saving the open document: Save As with its default name, the key offer of
// a pseudonymised copy and the key banner, and the receipt of the last save.
import { call } from "../bridge";
import { state, type Entity } from "../state";
import { rememberKeyPair } from "../storage";
import { failureText } from "../services/errors";
import { t, tc, tf } from "../services/i18n";
import { pickOutputPath } from "../services/output_guard";
import { confirmDialog } from "../services/drop_routing";
import { setStatus } from "../frame/status";
import { enabledEntities } from "../review/model";
import { TOUR_SAMPLE_PATH } from "../tours/samples";
import { baseName, localTimestamp, type Receipt, receiptStats, saveReceipt } from "./receipt";

const byId = (id: string) => document.getElementById(id);

/** The proposed name of a saved copy. */
export function defaultSaveName(name: string): string {
  const image = /\.(pdf|png|jpg|jpeg|tif|tiff|bmp)$/i.exec(name);
  if (image) return `${name.slice(0, image.index)}_redacted.pdf`;
  const kept = /\.(docx|txt)$/i.exec(name);
  if (kept) return `${name.slice(0, kept.index)}_redacted${kept[0]}`;
  return `${name}_redacted`;
}

/** The proposed name of a key file for an output. */
export function defaultKeyName(outputName: string): string {
  return `${outputName.replace(/\.(docx|pdf|txt)$/i, "")}-key.json`;
}

let receipt: Receipt | null = null;

/** The receipt record of the last save (tests and the tours read it). */
export function lastReceipt(): Receipt | null {
  return receipt;
}

interface BannerButton {
  key: string;
  run(): void;
}

let bannerAction: (() => void) | null = null;

export function hideKeyBanner(): void {
  const banner = byId("key-custody-banner");
  if (banner) banner.hidden = true;
  bannerAction = null;
}

function showKeyBanner(kind: "ok" | "warn", text: string, first: BannerButton | null, withReceipt: boolean): void {
  const banner = byId("key-custody-banner");
  if (!banner) return;
  banner.className = `key-banner ${kind}`;
  const body = byId("key-custody-text");
  if (body) body.textContent = text;
  const copy = byId("key-custody-copy");
  if (copy) {
    copy.hidden = first === null;
    copy.textContent = first ? t(first.key) : "";
    if (first) copy.dataset.i18n = first.key;
  }
  bannerAction = first?.run ?? null;
  const rec = byId("key-custody-receipt");
  if (rec) rec.hidden = !withReceipt;
  banner.hidden = false;
}

export function wireKeyBanner(): void {
  byId("key-custody-dismiss")?.addEventListener("click", hideKeyBanner);
  byId("key-custody-copy")?.addEventListener("click", () => bannerAction?.());
  byId("key-custody-receipt")?.addEventListener("click", () => {
    if (receipt) void saveReceipt(receipt);
  });
}

/** Save As: the chosen copy of the open document, redacted or pseudonymised. */
export async function saveAs(): Promise<void> {
  const f = state.file;
  if (f.path === TOUR_SAMPLE_PATH) {
    // the tour's sample letter has no file behind it to rewrite
    setStatus(t("status_tour_sample_not_saved"), "");
    return;
  }
  const saved = enabledEntities(f);
  if (saved.length === 0) {
    setStatus(t("status_nothing_selected"), "err");
    return;
  }
  try {
    const out = await pickOutputPath(() => call<string>("PickSavePath", defaultSaveName(f.name)), [f.path]);
    if (!out) return;
    setStatus(t("status_saving"), "busy");
    const mode = f.mode;
    const overrides = { ...f.pseudoOverrides };
    const answer = await call<number>("SaveRedactedFile", f.path, out, saved, mode, overrides);
    const count = typeof answer === "number" ? answer : saved.length;
    const name = baseName(out);
    setStatus(tc("status_saved_redacted", count, { count, name }), "ok");
    receipt = {
      ts: localTimestamp(),
      srcPath: f.path,
      srcName: f.name,
      dstPath: out,
      dstName: name,
      mode,
      stats: receiptStats(f.entities, f.enabled),
      keyName: "",
    };
    if (mode === "pseudonym") await offerKeySave(out, saved, overrides);
    else showKeyBanner("ok", tc("save_success_banner", count, { count, name }), null, true);
  } catch (err) {
    setStatus(failureText("status_save_failed", err), "err");
  }
}

/** Offers the key of a pseudonymised copy: built from exactly what was saved. */
export async function offerKeySave(outputPath: string, saved: Entity[], overrides: Record<string, string>): Promise<void> {
  const f = state.file;
  const source = f.path;
  let key: unknown;
  try {
    const op = /\.docx$/i.test(source) ? "BuildPseudonymKeyWithAncillary" : "BuildPseudonymKey";
    key = await call(op, source, saved, overrides);
  } catch (err) {
    setStatus(failureText("status_key_save_failed", err), "err");
    return;
  }
  const keyName = defaultKeyName(baseName(outputPath));
  const save = () => void saveKey(source, outputPath, key, keyName);
  const yes = await confirmDialog("confirm_save_key_title", "confirm_save_key_body");
  if (yes === true) {
    await saveKey(source, outputPath, key, keyName);
    return;
  }
  showKeyBanner("warn", t("key_declined_warn"), { key: "key_save_now", run: save }, true);
}

async function saveKey(source: string, outputPath: string, key: unknown, defaultName: string): Promise<void> {
  let path: string;
  try {
    path = await pickOutputPath(() => call<string>("PickSavePathForKey", defaultName), [source, outputPath]);
  } catch (err) {
    setStatus(failureText("status_key_prompt_failed", err), "err");
    return;
  }
  if (!path) return;
  try {
    await call("WritePseudonymKey", path, key);
  } catch (err) {
    setStatus(failureText("status_key_save_failed", err), "err");
    return;
  }
  const name = baseName(path);
  rememberKeyPair(outputPath, baseName(outputPath), path);
  if (receipt && receipt.dstPath === outputPath) receipt.keyName = name;
  showKeyBanner(
    "ok",
    tf("key_saved_at", { name }),
    { key: "key_save_copy", run: () => void saveKey(source, outputPath, key, defaultName) },
    true,
  );
}
