// Internal to the logs: appending one line to a log file under its lock.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace ordavix::security::detail {

// Creates the file's folder (with parents, mode 0700), opens the file for
// appending (created with mode 0600), writes line in one write and closes it,
// all while holding lock. Returns false at the first failure.
bool appendLine(std::mutex& lock, const std::string& path, std::string_view line) noexcept;

// home/.ordavix/<name>, or ".ordavix/<name>" when no home folder is known.
std::string perUserFile(std::string_view name);

}  // namespace ordavix::security::detail
