// Decoders: token texts back to text.
#include "lexwire-src/lexwire/decoder.h"

#include "internal/base/unicode.h"
#include "lexwire-src/lexwire/normalized.h"

namespace ordavix::lexwire {
namespace {

using nlohmann::json;

// "<0xHH>" pieces become their byte; a run of them that is not valid UTF-8
// becomes one U+FFFD per piece.
std::vector<std::string> FoldBytes(const std::vector<std::string>& tokens) {
  std::vector<std::string> out;
  std::string bytes;
  size_t count = 0;
  // Ends the current run. A valid run becomes one entry however many pieces it had: "<0xC3>",
  // "<0xA9>" give a single two-byte "é".
  auto flush = [&] {
    if (count == 0) return;
    if (unicode::IsValidUtf8(bytes)) {
      out.push_back(bytes);
    } else {
      for (size_t i = 0; i < count; ++i) out.push_back("\xEF\xBF\xBD");
    }
    bytes.clear();
    count = 0;
  };
  for (const std::string& t : tokens) {
    // Exactly six characters with uppercase hex digits count as a byte piece; "<0xe9>" stays
    // ordinary text.
    if (t.size() == 6 && t.compare(0, 3, "<0x") == 0 && t[5] == '>') {
      auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      };
      int hi = hex(t[3]), lo = hex(t[4]);
      if (hi >= 0 && lo >= 0) {
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        ++count;
        continue;
      }
    }
    // The held bytes come before this token, so they must be written first to keep the order.
    flush();
    out.push_back(t);
  }
  flush();
  return out;
}

class Join final : public Decoder {
 public:
  explicit Join(std::string sep) : sep_(std::move(sep)) {}
  std::string Decode(const std::vector<std::string>& tokens) const override {
    std::string out;
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (i) out += sep_;
      out += tokens[i];
    }
    return out;
  }

 private:
  std::string sep_;
};

// With replacement "_" and dropFirst_ set, "_Hello", "_world" become "Hello world". Dropping
// covers each replacement in the first entry, not just a leading one.
class Metaspace final : public Decoder {
 public:
  Metaspace(std::string replacement, bool dropFirst) : rep_(std::move(replacement)), dropFirst_(dropFirst) {}
  std::string Decode(const std::vector<std::string>& tokens) const override {
    std::string out;
    // Folding runs first, so index 0 below means the first folded entry, which may stand for
    // several byte tokens.
    std::vector<std::string> folded = FoldBytes(tokens);
    for (size_t i = 0; i < folded.size(); ++i) {
      const std::string& t = folded[i];
      for (size_t k = 0; k < t.size();) {
        if (t.compare(k, rep_.size(), rep_) == 0) {
          if (!(i == 0 && dropFirst_)) out += ' ';
          k += rep_.size();
        } else {
          out += t[k++];
        }
      }
    }
    return out;
  }

 private:
  std::string rep_;
  bool dropFirst_;
};

}  // namespace

// On an entry that is neither null nor an object, value() throws a json exception, which
// Engine::FromJson turns into Error.
std::unique_ptr<Decoder> MakeDecoder(const json& config) {
  if (config.is_null()) return std::make_unique<Join>(" ");
  std::string type = config.value("type", std::string());
  if (type == "Metaspace") {
    std::string scheme = config.value("prepend_scheme", std::string());
    bool add = config.value("add_prefix_space", true);
    // A non-empty prepend_scheme overrides add_prefix_space, which counts only when the scheme is
    // absent or empty.
    bool dropFirst = scheme.empty() ? add : scheme != "never";
    return std::make_unique<Metaspace>(config.value("replacement", std::string("\xE2\x96\x81")), dropFirst);
  }
  // Byte pieces are not folded on this path; "<0x41>" stays as those six characters.
  return std::make_unique<Join>("");
}

}  // namespace ordavix::lexwire
