// Pre-tokenizers: each splits the untokenized pieces further.
#include "lexwire-src/lexwire/pre_tokenizers.h"

#include "internal/base/error.h"
#include "internal/base/unicode.h"
#include "lexwire-src/lexwire/char_classes.h"
#include "lexwire-src/lexwire/json_config.h"
#include "lexwire-src/lexwire/pattern.h"

namespace ordavix::lexwire {
namespace {

using nlohmann::json;

// The code cuts pieces of text into smaller ones before tokenization. Each class passes SplitEach
// a function that turns one NormalizedString into a list of slices, so the pieces keep their byte
// ranges into the caller's text. Most types in the config become a PatternSplit with a character
// test, literal or expression and a SplitBehavior, while Whitespace and Metaspace have their own
// logic. MakePreTokenizer chooses among them and calls itself for a Sequence, whose steps each
// work on the splits left by the step before. It returns null for a null config.
bool IsSpace(char32_t c) { return unicode::IsWhiteSpace(c); }

SplitBehavior BehaviorFrom(const json& config, SplitBehavior def) {
  // An absent key falls back to the default of the calling type, while an unknown name is an
  // error, so a misspelt behavior fails at load.
  if (!config.contains("behavior")) return def;
  std::string b = config.at("behavior").get<std::string>();
  if (b == "Removed") return SplitBehavior::Removed;
  if (b == "Isolated") return SplitBehavior::Isolated;
  if (b == "MergedWithPrevious") return SplitBehavior::MergedWithPrevious;
  if (b == "MergedWithNext") return SplitBehavior::MergedWithNext;
  if (b == "Contiguous") return SplitBehavior::Contiguous;
  throw Error("unknown split behavior '" + b + "'");
}

// Splits every untokenized piece at the pieces of one pattern.
class PatternSplit : public PreTokenizer {
 public:
  PatternSplit(Pattern p, SplitBehavior b, bool invert)
      : pattern_(std::move(p)), behavior_(b), invert_(invert) {}
  void PreTokenize(std::vector<Split>& splits) const override {
    SplitEach(splits, [&](const NormalizedString& n) {
      // Find yields match and non-match pieces that cover the text, SplitRanges decides which of
      // them survive or merge, and SliceAll cuts the string at the result. `invert` swaps the two
      // kinds before the behavior is applied.
      return SliceAll(n, SplitRanges(pattern_.Find(n.get(), invert_), behavior_));
    });
  }

 private:
  Pattern pattern_;
  SplitBehavior behavior_;
  bool invert_;
};

// Runs of word characters and runs of other non-space characters; white
// space is dropped (the reference's \w+|[^\w\s]+ with Unicode classes).
class Whitespace final : public PreTokenizer {
 public:
  void PreTokenize(std::vector<Split>& splits) const override {
    SplitEach(splits, [](const NormalizedString& n) {
      std::vector<Range> runs;
      const std::string& t = n.get();
      // Holds the class of the previous character. It is non-zero only after a run has been
      // pushed, which is what makes runs.back() valid below.
      int last = 0;  // 0 space, 1 word, 2 other
      for (size_t i = 0; i < t.size();) {
        const unicode::Decoded decoded = unicode::DecodeAt(t, i);
        const size_t len = decoded.len;
        const char32_t c = decoded.cp;
        int cls = IsSpace(c) ? 0 : IsWordChar(c) ? 1 : 2;
        // A character of the same class extends the current run and a change of class opens a new
        // one. "ab, c" gives [0, 2), [2, 3) and [4, 5): the comma is split from the word without a
        // space between them.
        if (cls != 0 && cls == last) {
          runs.back().end = i + len;
        } else if (cls != 0) {
          runs.push_back({i, i + len});
        }
        // Set for spaces as well, so that two words with a space between them do not join into one
        // run.
        last = cls;
        i += len;
      }
      return SliceAll(n, runs);
    });
  }
};

class Sequence final : public PreTokenizer {
 public:
  explicit Sequence(std::vector<std::unique_ptr<PreTokenizer>> steps) : steps_(std::move(steps)) {}
  void PreTokenize(std::vector<Split>& splits) const override {
    // Every step gets the same vector, so the order matters: a later step sees only the pieces
    // that earlier ones left.
    for (const auto& p : steps_) p->PreTokenize(splits);
  }

 private:
  std::vector<std::unique_ptr<PreTokenizer>> steps_;
};

enum class PrependScheme { Always, First, Never };

// Spaces become the replacement character, which may also be put in front,
// and each piece is split before every replacement character.
class Metaspace final : public PreTokenizer {
 public:
  Metaspace(char32_t replacement, PrependScheme scheme, bool split)
      : replacement_(replacement),
        scheme_(scheme),
        split_(split),
        spaces_(Pattern::Char([](char32_t c) { return c == U' '; })),
        marks_(Pattern::Char([replacement](char32_t c) { return c == replacement; })) {
    // The UTF-8 form is stored once because PreTokenize needs the replacement as bytes, for the
    // text it inserts and for the prefix test.
    unicode::AppendUtf8(rep_, replacement);
  }
  void PreTokenize(std::vector<Split>& splits) const override {
    SplitEach(splits, [&](const NormalizedString& in) {
      // The input is const, so the changes are made on a copy, which brings its alignments along.
      NormalizedString n = in;
      // A byte search is enough to find a space in UTF-8, since no multi-byte character contains
      // that byte. It spares the pattern search for pieces without one.
      if (n.get().find(' ') != std::string::npos) n.Replace(spaces_.Find(n.get()), rep_);
      // Tested after the replacement, so a piece that began with a space already counts as marked
      // and gets no second mark.
      bool startsWithRep = n.get().compare(0, rep_.size(), rep_) == 0;
      if (!startsWithRep &&
          (scheme_ == PrependScheme::Always || (scheme_ == PrependScheme::First && n.originalStart() == 0))) {
        n.Prepend(rep_);
      }
      if (!split_) return std::vector<NormalizedString>{std::move(n)};
      // Each mark starts a new piece. With a three-byte replacement, "a b" under Always grows to
      // eight bytes and splits into [0, 4) and [4, 8), each a mark and a letter.
      return SliceAll(n, SplitRanges(marks_.Find(n.get()), SplitBehavior::MergedWithNext));
    });
  }

 private:
  char32_t replacement_;
  PrependScheme scheme_;
  bool split_;
  Pattern spaces_, marks_;
  std::string rep_;
};

std::unique_ptr<PreTokenizer> MakeMetaspace(const json& config) {
  std::string rep = config.value("replacement", std::string("\xE2\x96\x81"));
  unicode::Decoded d = unicode::DecodeAt(rep, 0);
  if (rep.empty() || d.len != rep.size()) throw Error("Metaspace: replacement must be one character");
  std::optional<PrependScheme> scheme;
  // A null value is treated like an absent key, which leaves the choice to add_prefix_space or the
  // default.
  if (config.contains("prepend_scheme") && !config.at("prepend_scheme").is_null()) {
    std::string s = config.at("prepend_scheme").get<std::string>();
    if (s == "always")
      scheme = PrependScheme::Always;
    else if (s == "first")
      scheme = PrependScheme::First;
    else if (s == "never")
      scheme = PrependScheme::Never;
    else
      throw Error("Metaspace: unknown prepend_scheme '" + s + "'");
  }
  if (config.contains("add_prefix_space") && config.at("add_prefix_space").is_boolean()) {
    bool add = config.at("add_prefix_space").get<bool>();
    // The two keys may both be present if they agree. True conflicts with Never, and false
    // conflicts with Always or First, because in each case `add` equals the outcome of the
    // comparison with Never.
    if (scheme && (add == (*scheme == PrependScheme::Never)))
      throw Error("Metaspace: add_prefix_space does not match declared prepend_scheme");
    if (!scheme) scheme = add ? PrependScheme::Always : PrependScheme::Never;
  }
  bool split = true;
  if (config.contains("split") && config.at("split").is_boolean()) split = config.at("split").get<bool>();
  // With neither key given the scheme is Always.
  return std::make_unique<Metaspace>(d.cp, scheme.value_or(PrependScheme::Always), split);
}

}  // namespace

std::unique_ptr<PreTokenizer> MakePreTokenizer(const json& config) {
  if (config.is_null()) return nullptr;
  std::string type = TypeOf(config, "pre_tokenizer");
  if (type == "Sequence") {
    std::vector<std::unique_ptr<PreTokenizer>> steps;
    for (const json& p : ArrayAt(config, "pretokenizers", "Sequence pre_tokenizer")) {
      // A null entry in the list yields a null step, which must be left out because Sequence calls
      // each step without a null test.
      if (auto step = MakePreTokenizer(p)) steps.push_back(std::move(step));
    }
    return std::make_unique<Sequence>(std::move(steps));
  }
  if (type == "Metaspace") return MakeMetaspace(config);
  if (type == "WhitespaceSplit")
    return std::make_unique<PatternSplit>(Pattern::Char(IsSpace), SplitBehavior::Removed, false);
  if (type == "Whitespace") return std::make_unique<Whitespace>();
  if (type == "Punctuation")
    return std::make_unique<PatternSplit>(Pattern::Char(IsPunctuationChar),
                                          BehaviorFrom(config, SplitBehavior::Isolated), false);
  if (type == "Digits") {
    // Pattern::Char reports each digit as its own match. Isolated keeps them apart, so "12"
    // becomes two pieces, while Contiguous joins neighbours into one.
    bool individual = config.value("individual_digits", false);
    return std::make_unique<PatternSplit>(Pattern::Char([](char32_t c) { return unicode::IsNumber(c); }),
                                          individual ? SplitBehavior::Isolated : SplitBehavior::Contiguous,
                                          false);
  }
  if (type == "CharDelimiterSplit") {
    std::string d = config.at("delimiter").get<std::string>();
    char32_t c = unicode::DecodeAt(d, 0).cp;
    // The character is captured by value because the test lives on in the pattern after this
    // function has returned.
    return std::make_unique<PatternSplit>(Pattern::Char([c](char32_t x) { return x == c; }),
                                          SplitBehavior::Removed, false);
  }
  if (type == "BertPreTokenizer") {
    std::vector<std::unique_ptr<PreTokenizer>> steps;
    // White space goes first, so the punctuation step sees only pieces without any. Punctuation is
    // kept as separate pieces, while white space is dropped.
    steps.push_back(std::make_unique<PatternSplit>(Pattern::Char(IsSpace), SplitBehavior::Removed, false));
    steps.push_back(
        std::make_unique<PatternSplit>(Pattern::Char(IsPunctuationChar), SplitBehavior::Isolated, false));
    return std::make_unique<Sequence>(std::move(steps));
  }
  if (type == "Split") {
    const json& p = config.at("pattern");
    // "String" wins if both keys are present, and its text is matched literally, so characters
    // special to expressions need no escaping.
    Pattern pattern = p.contains("String") ? Pattern::Literal(p.at("String").get<std::string>())
                                           : Pattern::Regex(p.at("Regex").get<std::string>());
    // With `invert` set and the default Removed, the text between matches is dropped and the
    // matches are kept, so the pattern then describes the tokens and not the separators.
    return std::make_unique<PatternSplit>(std::move(pattern), BehaviorFrom(config, SplitBehavior::Removed),
                                          config.value("invert", false));
  }
  throw Error("unsupported pre_tokenizer type '" + type + "'");
}

}  // namespace ordavix::lexwire
