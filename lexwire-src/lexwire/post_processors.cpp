// Post-processors: special tokens around the sequence.
#include "lexwire-src/lexwire/post_processors.h"

#include "internal/base/error.h"
#include "internal/base/unicode.h"
#include "lexwire-src/lexwire/json_config.h"

namespace ordavix::lexwire {
namespace {

using nlohmann::json;

// The code wraps a tokenized sequence in special tokens by building a new Encoding and moving it
// over the caller's. MakePostProcessor reads the config once and returns a Template, which follows
// a list of items, or a ClsSep, which puts one token on each side. Both add their tokens through
// PushSpecials, and only when `add` is set. AddedTokens reports the count as if `add` were set. A
// null config gives a null processor, so callers must test for it.
struct SpecialPiece {
  std::vector<uint32_t> ids;
  std::vector<std::string> tokens;
  uint32_t typeId = 0;
};

// ids and tokens are read in parallel, so they must have the same length. MakeTemplate checks this
// and PairFrom builds one of each.
void PushSpecials(Encoding& out, const SpecialPiece& s) {
  for (size_t i = 0; i < s.ids.size(); ++i) out.Push(s.ids[i], s.typeId, s.tokens[i], {0, 0}, 1, 1);
}

class Template final : public PostProcessor {
 public:
  struct Item {
    bool sequence;
    uint32_t typeId;
    SpecialPiece special;
  };
  // The count is taken once, since the items never change afterwards. It adds up ids rather than
  // items because one special token may expand to several ids.
  explicit Template(std::vector<Item> items) : items_(std::move(items)) {
    for (const Item& i : items_)
      if (!i.sequence) added_ += i.special.ids.size();
  }
  size_t AddedTokens() const override { return added_; }
  void Process(Encoding& e, bool add, std::string_view) const override {
    Encoding out;
    for (const Item& item : items_) {
      if (item.sequence) {
        // Each sequence item works on a copy, because `e` is the source for every such item and
        // must stay intact until the final move. The type id of the item overwrites that of the
        // copy.
        Encoding seq = e;
        std::fill(seq.typeIds.begin(), seq.typeIds.end(), item.typeId);
        out.Append(seq);
      } else if (add) {
        PushSpecials(out, item.special);
      }
    }
    e = std::move(out);
  }

 private:
  std::vector<Item> items_;
  size_t added_ = 0;
};

bool IsTrimmable(char32_t c) { return c == 0x120 || unicode::IsWhiteSpace(c); }

// Offsets without the white space that starts or ends the token's text,
// counted in characters of the caller's text.
void TrimOffsets(Encoding& e, bool addPrefixSpace, std::string_view text) {
  for (size_t i = 0; i < e.size(); ++i) {
    const std::string& tok = e.tokens[i];
    std::vector<char32_t> chars;
    for (size_t k = 0; k < tok.size();) {
      unicode::Decoded d = unicode::DecodeAt(tok, k);
      chars.push_back(d.cp);
      k += d.len;
    }
    // Both counts run over the whole token, so a token made only of white space has lead and trail
    // equal to its length. The clamps below turn that into an empty range.
    size_t lead = 0, trail = 0;
    while (lead < chars.size() && IsTrimmable(chars[lead])) ++lead;
    while (trail < chars.size() && IsTrimmable(chars[chars.size() - 1 - trail])) ++trail;
    if (lead == 0 && trail == 0) continue;
    Range& r = e.offsets[i];
    if (lead > 0) {
      bool first = i == 0 || r.start == 0;
      // A single leading space on a token at the start of the text is taken to be the added
      // prefix. The caller's text has no such character, so the start must not move.
      if (first && addPrefixSpace && lead == 1) lead = 0;
      // The count comes from the token but the widths come from the caller's text, as the two can
      // differ: 0x120 takes two bytes in UTF-8 and a plain space one. A token of 0x120 and "a" at
      // [3, 5) over " a" becomes [4, 5).
      for (size_t k = 0; k < lead && r.start < r.end; ++k) r.start += unicode::DecodeAt(text, r.start).len;
      if (r.start > r.end) r.start = r.end;
    }
    if (trail > 0) {
      // The end moves back on a local copy and is stored only if all trailing characters were
      // found before offset 0. For a lone space at [3, 4) the start has already moved to 4, so
      // max() yields [4, 4) and not a reversed range.
      size_t end = r.end, k = 0;
      for (; k < trail && end > 0; ++k) end -= unicode::DecodeBefore(text, end).len;
      if (k == trail) r.end = std::max(end, r.start);
    }
  }
}

// RobertaProcessing and BertProcessing: cls $A sep.
class ClsSep final : public PostProcessor {
 public:
  ClsSep(SpecialPiece cls, SpecialPiece sep, bool roberta, bool trim, bool addPrefixSpace)
      : cls_(std::move(cls)),
        sep_(std::move(sep)),
        roberta_(roberta),
        trim_(trim),
        addPrefixSpace_(addPrefixSpace) {}
  // PairFrom gives cls and sep one id each, hence the fixed 2.
  size_t AddedTokens() const override { return 2; }
  void Process(Encoding& e, bool add, std::string_view text) const override {
    if (roberta_) {
      // Trimming and the type id reset come before the early return, so they also apply when no
      // special tokens are asked for.
      if (trim_) TrimOffsets(e, addPrefixSpace_, text);
      std::fill(e.typeIds.begin(), e.typeIds.end(), 0u);
    }
    if (!add) return;
    Encoding out;
    PushSpecials(out, cls_);
    out.Append(e);
    // The masks are rewritten after cls and the sequence are in place but before sep is pushed.
    // Clearing also wipes the mark of cls, so it is set again at index 0, and sep brings its own.
    // Three tokens end up with the mask 1, 0, 0, 0, 1.
    std::fill(out.specialTokensMask.begin(), out.specialTokensMask.end(), 0u);
    std::fill(out.attentionMask.begin(), out.attentionMask.end(), 1u);
    out.specialTokensMask[0] = 1;
    PushSpecials(out, sep_);
    e = std::move(out);
  }

 private:
  SpecialPiece cls_, sep_;
  bool roberta_, trim_, addPrefixSpace_;
};

// Reads the [token, id] order of the config into the ids-first order of SpecialPiece, with type id
// 0.
SpecialPiece PairFrom(const json& j, const char* what) {
  if (!j.is_array() || j.size() != 2) throw Error(std::string(what) + " must be [token, id]");
  return SpecialPiece{{CountFrom<uint32_t>(j[1], std::string(what) + " id")}, {j[0].get<std::string>()}, 0};
}

std::unique_ptr<PostProcessor> MakeTemplate(const json& config) {
  // value() returns a copy, and binding it to a const reference keeps that copy alive until the
  // function ends.
  const json& specials = config.value("special_tokens", json::object());
  std::vector<Template::Item> items;
  const json& single = config.at("single");
  if (!single.is_array()) throw Error("TemplateProcessing: \"single\" must be an array");
  for (const json& piece : single) {
    // Only the single-sequence template is read, so a sequence id other than "A" has no text to
    // stand for and is rejected at load.
    if (piece.contains("Sequence")) {
      const json& s = piece.at("Sequence");
      if (s.value("id", std::string("A")) != "A")
        throw Error("TemplateProcessing: the single template uses $B");
      items.push_back({true, CountAt(s, "type_id", uint32_t{0}, "TemplateProcessing sequence"), {}});
    } else if (piece.contains("SpecialToken")) {
      const json& s = piece.at("SpecialToken");
      std::string id = s.at("id").get<std::string>();
      // The template names a special token by id, while its ids and token texts sit in
      // "special_tokens", so a missing definition is caught here and not during encoding.
      if (!specials.contains(id)) throw Error("TemplateProcessing: missing special token '" + id + "'");
      const json& def = specials.at(id);
      std::vector<uint32_t> ids;
      for (const json& v : ArrayAt(def, "ids", "TemplateProcessing special token"))
        ids.push_back(CountFrom<uint32_t>(v, "TemplateProcessing: special token '" + id + "' id"));
      SpecialPiece sp{std::move(ids), def.at("tokens").get<std::vector<std::string>>(),
                      CountAt(s, "type_id", uint32_t{0}, "TemplateProcessing special token")};
      // PushSpecials indexes tokens by the position in ids, so unequal lengths must not get past
      // this point.
      if (sp.ids.size() != sp.tokens.size())
        throw Error("TemplateProcessing: special token '" + id + "' has ids and tokens of different lengths");
      items.push_back({false, sp.typeId, std::move(sp)});
    } else {
      throw Error("TemplateProcessing: unknown template piece");
    }
  }
  return std::make_unique<Template>(std::move(items));
}

}  // namespace

std::unique_ptr<PostProcessor> MakePostProcessor(const json& config) {
  if (config.is_null()) return nullptr;
  std::string type = TypeOf(config, "post_processor");
  if (type == "TemplateProcessing") return MakeTemplate(config);
  if (type == "RobertaProcessing") {
    return std::make_unique<ClsSep>(PairFrom(config.at("cls"), "RobertaProcessing cls"),
                                    PairFrom(config.at("sep"), "RobertaProcessing sep"), true,
                                    config.value("trim_offsets", true),
                                    config.value("add_prefix_space", true));
  }
  // With the first flag false, Process keeps the offsets and type ids of the sequence, so the two
  // other flags have no effect.
  if (type == "BertProcessing") {
    return std::make_unique<ClsSep>(PairFrom(config.at("cls"), "BertProcessing cls"),
                                    PairFrom(config.at("sep"), "BertProcessing sep"), false, false, false);
  }
  throw Error("unsupported post_processor type '" + type + "'");
}

}  // namespace ordavix::lexwire
