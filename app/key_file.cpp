#include "app/key_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "internal/base/error.h"
#include "internal/base/regular_file.h"
#include "internal/base/temp_output.h"
#include "internal/base/unicode.h"

namespace ordavix::app {

namespace {

constexpr const char* kFile = "file";
constexpr const char* kMode = "mode";
constexpr const char* kPseudoToOriginal = "pseudo_to_original";
constexpr const char* kOriginalToPseudo = "original_to_pseudo";

Json mapToJson(const std::optional<KeyMap>& m) {
  if (!m) return nullptr;
  Json j = Json::object();
  for (const auto& [k, v] : *m) j[k] = v;
  return j;
}

// Member names match as simple case folding would: "FILE", "File" and
// "file" are one name.
std::string foldName(std::string_view name) { return unicode::LowerSimple(unicode::UpperSimple(name)); }

std::string stringMember(const Json& v, std::string_view name) {
  if (v.is_null()) return {};
  if (!v.is_string())
    throw Error("member \"" + std::string(name) + "\": expected a string, got " + v.type_name());
  return v.get<std::string>();
}

std::optional<KeyMap> mapMember(const Json& v, std::string_view name) {
  if (v.is_null()) return std::nullopt;
  if (!v.is_object())
    throw Error("member \"" + std::string(name) + "\": expected an object, got " + v.type_name());
  KeyMap m;
  for (const auto& [k, value] : v.items()) {
    if (!value.is_null() && !value.is_string()) {
      throw Error("member \"" + std::string(name) + "\": value of an entry: expected a string, got " +
                  value.type_name());
    }
    m[k] = value.is_null() ? std::string() : value.get<std::string>();
  }
  return m;
}

// "[json.exception.parse_error.101] parse error at ..." -> "parse error at ...".
std::string parseMessage(const std::exception& e) {
  std::string s = e.what();
  if (s.starts_with("[json.exception.")) {
    const auto close = s.find("] ");
    if (close != std::string::npos) s.erase(0, close + 2);
  }
  return s;
}

// Writes "<", ">" and "&" as \u escapes. In the encoder's output they can
// only stand inside strings, so a plain substitution is exact.
std::string escapeMarkupCharacters(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool pathExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;  // a dangling link is taken too
}

// Gives the finished temporary file the name path unless something stands
// there. Returns false when the name is taken.
bool linkWithoutReplacing(const std::string& temp, const std::string& path) {
  if (::link(temp.c_str(), path.c_str()) == 0) return true;  // the temporary name is removed by its owner
  const int err = errno;
  if (err == EEXIST) return false;
  if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != EMLINK && err != ENOSYS) {
    throw Error("link " + temp + " " + path + ": " + errnoText(err));
  }
  // A file system without hard links: look, then rename.
  if (pathExists(path)) return false;
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const int renameErr = errno;
    throw Error("rename " + temp + " " + path + ": " + errnoText(renameErr));
  }
  return true;
}

constexpr int kMaxNumberedNames = 10000;

}  // namespace

bool operator==(const PseudonymKey& a, const PseudonymKey& b) {
  return a.File == b.File && a.Mode == b.Mode && a.PseudoToOriginal == b.PseudoToOriginal &&
         a.OriginalToPseudo == b.OriginalToPseudo;
}

Json keyToJson(const PseudonymKey& key) {
  Json j = Json::object();
  j[kFile] = key.File;
  j[kMode] = key.Mode;
  j[kPseudoToOriginal] = mapToJson(key.PseudoToOriginal);
  j[kOriginalToPseudo] = mapToJson(key.OriginalToPseudo);
  return j;
}

PseudonymKey keyFromJson(const Json& j) {
  PseudonymKey key;
  if (j.is_null()) return key;
  if (!j.is_object()) throw Error(std::string("expected a JSON object, got ") + j.type_name());
  for (const auto& [name, value] : j.items()) {
    const std::string folded = foldName(name);
    if (folded == kFile) {
      key.File = stringMember(value, kFile);
    } else if (folded == kMode) {
      key.Mode = stringMember(value, kMode);
    } else if (folded == kPseudoToOriginal) {
      key.PseudoToOriginal = mapMember(value, kPseudoToOriginal);
    } else if (folded == kOriginalToPseudo) {
      key.OriginalToPseudo = mapMember(value, kOriginalToPseudo);
    }
  }
  return key;
}

std::string encodeKeyFile(const PseudonymKey& key) {
  return escapeMarkupCharacters(keyToJson(key).dump(2, ' ', false, Json::error_handler_t::replace));
}

PseudonymKey decodeKeyFile(std::string_view bytes) {
  Json j;
  try {
    j = Json::parse(unicode::IsValidUtf8(bytes) ? std::string(bytes) : unicode::ToValidUtf8(bytes));
  } catch (const std::exception& e) {
    throw Error(parseMessage(e));
  }
  return keyFromJson(j);
}

std::string readKeyFileBytes(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(OpenRegularFile(path), &std::fclose);
  std::string bytes;
  char buffer[1 << 16];
  // Reads one byte past the limit at most, so a file that grows while it is
  // read is refused as well.
  while (bytes.size() <= kMaxKeyFileBytes) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
    bytes.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  if (std::ferror(f.get())) {
    const int err = errno;
    throw Error("read " + path + ": " + errnoText(err));
  }
  if (bytes.size() > kMaxKeyFileBytes) {
    throw Error(path + " is larger than 64 MiB, the limit for a key file");
  }
  return bytes;
}

std::string numberedKeyPath(const std::string& path, int n) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = hasExt ? path.substr(0, dot) : path;
  return stem + "-" + std::to_string(n) + (hasExt ? path.substr(dot) : std::string());
}

std::string writeKeyFileBytes(const std::string& path, std::string_view bytes, KeyWrite mode) {
  // Without replacing, start at the first name that is free now (a folder
  // of the key's name is skipped like any other taken name).
  int first = 1;
  if (mode == KeyWrite::NeverReplace) {
    while (first < kMaxNumberedNames && pathExists(first == 1 ? path : numberedKeyPath(path, first))) ++first;
  }
  const std::string start = first == 1 ? path : numberedKeyPath(path, first);
  TempOutput out(start, kKeyTempPrefix);
  out.write(bytes, "write");
  out.close("flush");
  if (mode == KeyWrite::Replace) {
    out.commit();
    return path;
  }
  for (int n = first; n <= kMaxNumberedNames; ++n) {
    const std::string candidate = n == 1 ? path : numberedKeyPath(path, n);
    if (linkWithoutReplacing(out.path(), candidate)) return candidate;
  }
  throw Error("no free name for " + path);
}

}  // namespace ordavix::app
