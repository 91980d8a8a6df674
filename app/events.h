// The names of every event the App sends to the page, and the status
// payload. Each event carries exactly one JSON payload value.
#pragma once

#include <string_view>

namespace ordavix::app::event {

inline constexpr std::string_view kStatus = "status";                          // {"text","kind"}
inline constexpr std::string_view kDetectStarted = "detect-started";           // {"gen"}
inline constexpr std::string_view kDetectProgress = "detect-progress";         // {"done","total","gen"}
inline constexpr std::string_view kDetectPartial = "detect-entities-partial";  // {"gen","entities"}
inline constexpr std::string_view kDetectCancelled = "detect-cancelled";       // {"gen"}
inline constexpr std::string_view kBulkRedactProgress = "bulk-redact.progress";
inline constexpr std::string_view kBulkPseudoProgress = "bulk-pseudo.progress";
inline constexpr std::string_view kBulkDepseudoProgress = "bulk-depseudo.progress";
inline constexpr std::string_view kBulkFilesDropped = "bulk-files-dropped";  // [{"path","name"}]
inline constexpr std::string_view kFileDropped = "file-dropped";             // FileText
inline constexpr std::string_view kKeyFileDropped = "key-file-dropped";      // {"path","filename"}
inline constexpr std::string_view kLanguage = "language";                    // "de"

}  // namespace ordavix::app::event

namespace ordavix::app::status {

// The kinds of a "status" event.
inline constexpr std::string_view kBusy = "busy";
inline constexpr std::string_view kOk = "ok";
inline constexpr std::string_view kErr = "err";
inline constexpr std::string_view kInfo = "info";

}  // namespace ordavix::app::status
