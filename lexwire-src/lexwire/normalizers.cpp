// Normalizers other than the precompiled map, and the factory.
#include "lexwire-src/lexwire/normalizers.h"

#include "internal/base/error.h"
#include "internal/base/unicode.h"
#include "lexwire-src/lexwire/json_config.h"
#include "lexwire-src/lexwire/pattern.h"

namespace ordavix::lexwire {
namespace {

using nlohmann::json;

// Each class here rewrites a NormalizedString in place through Transform, Replace or Prepend,
// which is what keeps the byte ranges into the caller's text in step with the new text.
// MakeNormalizer picks the class from the "type" string and calls itself for the entries of a
// Sequence, whose steps run in config order, each on the text the one before it left. A null
// result stands for "change nothing", so a caller must test for it before use. Settings are fixed
// at construction and Normalize keeps no state between calls.
class Sequence final : public Normalizer {
 public:
  explicit Sequence(std::vector<std::unique_ptr<Normalizer>> steps) : steps_(std::move(steps)) {}
  void Normalize(NormalizedString& s) const override {
    for (const auto& n : steps_) n->Normalize(s);
  }

 private:
  std::vector<std::unique_ptr<Normalizer>> steps_;
};

// Removes white space at either end; the alignment of what stays is unchanged.
class Strip final : public Normalizer {
 public:
  Strip(bool left, bool right) : left_(left), right_(right) {}
  void Normalize(NormalizedString& s) const override {
    const std::string& t = s.get();
    std::vector<char32_t> chars;
    // The byte count is an upper bound on the number of characters, so this one reservation is
    // enough.
    chars.reserve(t.size());
    for (size_t i = 0; i < t.size();) {
      const unicode::Decoded decoded = unicode::DecodeAt(t, i);
      chars.push_back(decoded.cp);
      i += decoded.len;
    }
    size_t lead = 0, trail = 0;
    if (left_)
      while (lead < chars.size() && unicode::IsWhiteSpace(chars[lead])) ++lead;
    // The bound leaves out the characters already counted in lead. In a text of white space only,
    // lead takes them all and trail stays 0, so no character is counted at both ends.
    if (right_)
      while (trail < chars.size() - lead && unicode::IsWhiteSpace(chars[chars.size() - 1 - trail])) ++trail;
    if (lead == 0 && trail == 0) return;
    // Leading characters are dropped through the initial offset and trailing ones through the last
    // kept character. For "  ab " lead is 2 and trail is 1, which gives {a, 0}, {b, -1} and an
    // offset of 2.
    std::vector<Change> changes;
    changes.reserve(chars.size());
    for (size_t i = lead; i < chars.size() - trail; ++i) changes.push_back({chars[i], 0});
    if (!changes.empty()) changes.back().change = -static_cast<int>(trail);
    s.Transform(changes, lead);
  }

 private:
  bool left_, right_;
};

class Replace final : public Normalizer {
 public:
  Replace(Pattern pattern, std::string content)
      : pattern_(std::move(pattern)), content_(std::move(content)) {}
  void Normalize(NormalizedString& s) const override {
    if (s.empty()) return;
    // The pieces are found once and serve both the test for a match and the replacement. Without a
    // match the string is left untouched.
    auto pieces = pattern_.Find(s.get());
    for (const Piece& p : pieces) {
      if (p.match) {
        s.Replace(pieces, content_);
        return;
      }
    }
  }

 private:
  Pattern pattern_;
  std::string content_;
};

// Full lower-case mapping per character (U+0130 becomes "i" + U+0307).
class Lowercase final : public Normalizer {
 public:
  void Normalize(NormalizedString& s) const override {
    const std::string& t = s.get();
    std::vector<Change> changes;
    changes.reserve(t.size());
    bool modified = false;
    for (size_t i = 0; i < t.size();) {
      const unicode::Decoded decoded = unicode::DecodeAt(t, i);
      const size_t len = decoded.len;
      const char32_t c = decoded.cp;
      i += len;
      if (c == 0x130) {
        // The i replaces the input character and the 0x307 is an insertion, so it takes the same
        // caller range. Two caller bytes thus become three normalized bytes that all point back to
        // those two.
        changes.push_back({U'i', 0});
        changes.push_back({0x307, 1});
        modified = true;
        continue;
      }
      // ASCII letters are mapped by arithmetic, 'A' (65) to 'a' (97), and only other characters
      // need the Unicode lookup.
      char32_t l = c < 0x80 ? (c >= 'A' && c <= 'Z' ? c + 32 : c) : unicode::SimpleLower(c);
      modified |= l != c;
      changes.push_back({l, 0});
    }
    // Every character needs an entry in changes, changed or not, since Transform replaces the
    // whole text. Text that is already lower case skips that work.
    if (modified) s.Transform(changes, 0);
  }
};

class Prepend final : public Normalizer {
 public:
  explicit Prepend(std::string prefix) : prefix_(std::move(prefix)) {}
  void Normalize(NormalizedString& s) const override {
    if (!s.empty()) s.Prepend(prefix_);
  }

 private:
  std::string prefix_;
};

// "String" is looked up first, so it wins if both keys are present. `what` only names the config
// entry in the error text.
Pattern PatternFrom(const json& p, const char* what) {
  if (!p.is_object()) throw Error(std::string(what) + ": pattern must be an object");
  if (p.contains("String")) return Pattern::Literal(p.at("String").get<std::string>());
  if (p.contains("Regex")) return Pattern::Regex(p.at("Regex").get<std::string>());
  throw Error(std::string(what) + ": pattern must be String or Regex");
}

}  // namespace

std::unique_ptr<Normalizer> MakeNormalizer(const json& config) {
  if (config.is_null()) return nullptr;
  std::string type = TypeOf(config, "normalizer");
  if (type == "Sequence") {
    std::vector<std::unique_ptr<Normalizer>> steps;
    for (const json& n : ArrayAt(config, "normalizers", "Sequence normalizer")) {
      // An entry may yield null, such as a Precompiled one without a map. It is left out here
      // because Sequence calls each step without a null test.
      if (auto step = MakeNormalizer(n)) steps.push_back(std::move(step));
    }
    return std::make_unique<Sequence>(std::move(steps));
  }
  if (type == "Precompiled") {
    const json& map = config.value("precompiled_charsmap", json());
    if (map.is_null()) return nullptr;  // an empty map changes nothing
    return MakePrecompiled(map.get<std::string>());
  }
  if (type == "Strip")
    return std::make_unique<Strip>(config.value("strip_left", true), config.value("strip_right", true));
  if (type == "Replace") {
    return std::make_unique<Replace>(PatternFrom(config.at("pattern"), "Replace normalizer"),
                                     config.at("content").get<std::string>());
  }
  if (type == "Lowercase") return std::make_unique<Lowercase>();
  if (type == "Prepend") return std::make_unique<Prepend>(config.at("prepend").get<std::string>());
  if (type == "NFC") return MakeUnicodeNormalizer(UnicodeForm::NFC);
  if (type == "NFD") return MakeUnicodeNormalizer(UnicodeForm::NFD);
  if (type == "NFKC") return MakeUnicodeNormalizer(UnicodeForm::NFKC);
  if (type == "NFKD") return MakeUnicodeNormalizer(UnicodeForm::NFKD);
  throw Error("unsupported normalizer type '" + type + "'");
}

}  // namespace ordavix::lexwire
