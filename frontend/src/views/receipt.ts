// The receipt: a plain-text record of a saved document (what was found, what
// was redacted, which key belongs to it), offered after a save.
import { call } from "../bridge";
import type { Entity } from "../state";
import { failureText } from "../services/errors";
import { t, tf } from "../services/i18n";
import { labelDisplay } from "../services/labels";
import { pickOutputPath } from "../services/output_guard";
import { setStatus } from "../frame/status";
import { textKey } from "../review/model";

export interface ReceiptStats {
  total: number;
  redacted: number;
  kept: number;
  /** Per label name, in order of first appearance: redacted and total groups. */
  labels: Array<{ name: string; redacted: number; total: number }>;
}

export interface Receipt {
  ts: string;
  srcPath: string;
  srcName: string;
  dstPath: string;
  dstName: string;
  mode: "placeholder" | "pseudonym";
  stats: ReceiptStats;
  keyName: string;
}

/** Groups by label and text key: how many, how many with an enabled member, per label name. */
export function receiptStats(entities: readonly Entity[], enabled: ReadonlySet<number>): ReceiptStats {
  const groups = new Map<string, { name: string; on: boolean }>();
  entities.forEach((e, i) => {
    const id = `${e.label}\u0000${textKey(e.text)}`;
    const g = groups.get(id) ?? { name: labelDisplay(e.label), on: false };
    g.on ||= enabled.has(i);
    groups.set(id, g);
  });
  const labels: ReceiptStats["labels"] = [];
  for (const g of groups.values()) {
    let row = labels.find((l) => l.name === g.name);
    if (!row) {
      row = { name: g.name, redacted: 0, total: 0 };
      labels.push(row);
    }
    row.total++;
    if (g.on) row.redacted++;
  }
  const redacted = [...groups.values()].filter((g) => g.on).length;
  return { total: groups.size, redacted, kept: groups.size - redacted, labels };
}

const two = (n: number) => String(n).padStart(2, "0");

/** Local time as 2026-03-01T09:05:07+01:00. */
export function localTimestamp(d = new Date()): string {
  const off = -d.getTimezoneOffset();
  const sign = off >= 0 ? "+" : "-";
  const abs = Math.abs(off);
  return (
    `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T` +
    `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}${sign}${two(Math.floor(abs / 60))}:${two(abs % 60)}`
  );
}

export function receiptText(r: Receipt, version: string): string {
  const title = t("receipt_title");
  const lines = [title, "=".repeat(title.length), "", `${t("receipt_generated")}: ${r.ts}`];
  if (version) lines.push(`${t("receipt_app")}: Ordavix ${version}`);
  lines.push(`${t("receipt_source")}: ${r.srcName}`, `${t("receipt_output")}: ${r.dstName}`);
  lines.push(`${t("receipt_mode")}: ${t(r.mode === "pseudonym" ? "receipt_mode_pseudonym" : "receipt_mode_placeholder")}`);
  if (r.keyName) lines.push(`${t("receipt_key_file")}: ${r.keyName}`);
  lines.push("", `${t("receipt_total")}: ${r.stats.total}`, `${t("receipt_redacted")}: ${r.stats.redacted}`, `${t("receipt_kept")}: ${r.stats.kept}`);
  if (r.stats.labels.length > 0) {
    lines.push("", `${t("receipt_breakdown")}:`);
    for (const l of r.stats.labels) lines.push(`  ${l.name}: ${l.redacted}/${l.total}`);
  }
  lines.push("");
  return lines.join("\n");
}

/** The receipt's default name: the output's name without its last extension, then "-receipt.txt". */
export function receiptName(outputName: string): string {
  const dot = outputName.lastIndexOf(".");
  return `${dot > 0 ? outputName.slice(0, dot) : outputName}-receipt.txt`;
}

export const baseName = (path: string) => path.split(/[/\\]/).pop() ?? path;

export async function saveReceipt(r: Receipt): Promise<void> {
  try {
    let version = "";
    try {
      version = (await call<string>("GetVersion")) ?? "";
    } catch {
      // the line is left out
    }
    const path = await pickOutputPath(() => call<string>("PickSavePathForReceipt", receiptName(r.dstName)), [r.srcPath, r.dstPath]);
    if (!path) return;
    await call("SaveReceipt", r.srcPath, path, receiptText(r, version));
    setStatus(tf("status_receipt_saved", { name: baseName(path) }), "ok");
  } catch (err) {
    setStatus(failureText("status_receipt_failed", err), "err");
  }
}
