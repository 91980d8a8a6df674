// The pseudonym key and its JSON file: the record that ties every marker or
// user pseudonym of a pseudonymised output back to the text it replaced.
//
//   PseudonymKey key = ...;
//   std::string bytes = encodeKeyFile(key);        // the file's exact bytes
//   writeKeyFileBytes("/out/a-key.json", bytes, KeyWrite::Replace);
//   PseudonymKey back = decodeKeyFile(readKeyFileBytes("/out/a-key.json"));
//
// File form: one JSON object, members "file", "mode", "pseudo_to_original",
// "original_to_pseudo" in that order, two blanks of indent per level, map
// members in byte order of their keys, "<", ">" and "&" as \u escapes,
// invalid UTF-8 as U+FFFD, an absent map as null, no line break at the end.
//
// Writing never leaves a half key behind: the bytes go to a ".ordavix-key-"
// temporary file in the destination's folder (mode 0600), are flushed to
// disk, and only then take the destination's name. Reading refuses files
// over kMaxKeyFileBytes.
//
// Pure functions and file operations on their arguments only; safe from any
// thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell.h"

namespace ordavix::app {

// Replacement -> original, or original -> replacement; std::map keeps its
// keys in byte order, the order the file lists them in.
using KeyMap = std::map<std::string, std::string, std::less<>>;

struct PseudonymKey {
  std::string File;  // the pseudonymised source, or "<folder> (bulk)" for a batch's shared key
  std::string Mode;  // "pseudonym" in keys the system builds; never checked
  std::optional<KeyMap> PseudoToOriginal;  // the only map restoring uses; absent: null in JSON
  std::optional<KeyMap> OriginalToPseudo;
};

bool operator==(const PseudonymKey& a, const PseudonymKey& b);

inline constexpr std::string_view kKeyTempPrefix = ".ordavix-key-";
inline constexpr std::uintmax_t kMaxKeyFileBytes = 64u << 20;  // 64 MiB

// The key as a JSON value with the members in file order.
Json keyToJson(const PseudonymKey& key);
// The key from a JSON value, leniently: member names are matched without
// regard to letter case (a later duplicate wins), unknown members are
// ignored, a missing or null member leaves its field empty, a null map value
// reads as "". null gives an empty key. Throws Error "<why>" for anything of
// the wrong JSON type.
PseudonymKey keyFromJson(const Json& j);

// The key file's exact bytes. Never fails.
std::string encodeKeyFile(const PseudonymKey& key);
// Parses a key file's bytes (invalid UTF-8 read as U+FFFD). Throws Error
// "<why>" when they are not JSON or hold a member of the wrong type.
PseudonymKey decodeKeyFile(std::string_view bytes);

// The whole file; throws Error "<cause>" when it cannot be read or is larger
// than kMaxKeyFileBytes.
std::string readKeyFileBytes(const std::string& path);

enum class KeyWrite {
  Replace,       // the file takes path, replacing what stood there
  NeverReplace,  // path, or the first free "<stem>-2<ext>", "<stem>-3<ext>", ...
};

// Writes bytes as a key file and returns the path written. Throws Error
// "<cause>" (nothing changed at any destination name then).
std::string writeKeyFileBytes(const std::string& path, std::string_view bytes, KeyWrite mode);

// "<stem>-<n><ext>" of a key path: "/o/pseudonym-key.json", 2 ->
// "/o/pseudonym-key-2.json".
std::string numberedKeyPath(const std::string& path, int n);

}  // namespace ordavix::app
