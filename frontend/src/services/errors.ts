// Failed calls in user words: an error text maps to one of six messages, and
// a failed action shows its own prefix, a blank and that message.
import { debugLog } from "../debug";
import { t } from "./i18n";

// Tested in order; the first group holding a substring of the lower-cased
// error picks the message.
const ERROR_GROUPS: ReadonlyArray<readonly [string, readonly string[]]> = [
  ["err_overwrite_original", ["would overwrite the original"]],
  [
    "err_permission",
    ["permission denied", "access is denied", "operation not permitted", "read-only", "eacces", "eperm", "erofs"],
  ],
  ["err_not_found", ["no such file", "not found", "cannot find", "does not exist", "enoent"]],
  [
    "err_network",
    ["network", "timeout", "timed out", "connection", "unreachable", "econn", "etimedout", "no such host", "tls", "dns"],
  ],
  ["err_cancelled", ["context canceled", "cancelled", "canceled", "aborted"]],
];

/** The text of a rejection, whatever shape it came in. */
export function errorText(err: unknown): string {
  if (typeof err === "string") return err;
  if (err instanceof Error) return err.message;
  if (err === null || err === undefined) return "";
  return String(err);
}

/** The catalogue key of the user message for an error text. */
export function errorKey(err: unknown): string {
  const text = errorText(err).toLowerCase();
  for (const [key, needles] of ERROR_GROUPS) {
    if (needles.some((n) => text.includes(n))) return key;
  }
  return "err_generic";
}

/** The user message for an error; the error itself goes to the debug log only. */
export function errorMessage(err: unknown, context: string): string {
  debugLog(context, err);
  return t(errorKey(err));
}

/** A failed action's status text: its prefix message, a blank, the mapped error. */
export function failureText(prefixKey: string, err: unknown, context = prefixKey): string {
  return `${t(prefixKey)} ${errorMessage(err, context)}`;
}
