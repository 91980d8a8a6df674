// The audit log and the error log: append-only text files under the per-user
// folder ".ordavix" in the home folder.
//
//   Audit("net.request", {{"url", url}, {"category", cat}, {"method", "GET"}});
//   try { ... } catch (const Error& e) { LogError("extract", "docs.ExtractText failed", &e); }
//
// An audit line is one compact JSON object ("event", "ts" and the caller's
// fields, keys in byte order, "<", ">", "&", U+2028 and U+2029 escaped,
// invalid UTF-8 replaced by U+FFFD). An error line is
// "<time> [<component>] <message>: <error text>" with every absolute file path
// cut to its last component.
//
// Thread-safety: Audit and LogError may be called from any thread. Each log
// has its own process-wide lock, held from creating the folder to closing
// the file, so lines never interleave; the two locks are never nested.
// Audit and LogError never throw or report an error: a line that cannot be written is
// lost. Files are opened and closed per line (mode 0600, folder 0700).
#pragma once

#include <exception>
#include <map>
#include <string>
#include <string_view>

namespace ordavix::security {

// Field name -> value of one audit record.
using AuditFields = std::map<std::string, std::string>;

// Appends one record. Fields named "event" or "ts" are ignored: those two
// always hold the event name and the current local time.
void Audit(std::string_view event, const AuditFields& fields) noexcept;

// Appends one error line; does nothing when err is null. The path cutting of
// RedactPaths applies to "<message>: <error text>", not to the time or the
// component.
void LogError(std::string_view component, std::string_view message, const std::exception* err) noexcept;

// text with every absolute path (a drive such as "C:\" or a leading "/",
// then at least one further separator) replaced by its last component. A
// match that ends in a separator is kept whole.
std::string RedactPaths(std::string_view text);

// home/.ordavix/audit.log, or the relative ".ordavix/audit.log" without a home
// folder. Computed at each call.
std::string auditPath();
// home/.ordavix/errors.log, or the relative ".ordavix/errors.log".
std::string errorsPath();
// The error log's path (what the App reports as its log path).
std::string ErrorsLogPath();

// The current local time as RFC 3339 with seconds and the zone offset
// ("2026-03-01T14:05:09+01:00"; "Z" when the offset is zero).
std::string rfc3339Now();

}  // namespace ordavix::security
