// NFC, NFD, NFKC and NFKD over utf8proc, keeping track of which output
// character stands for which input characters: a decomposition's first
// character replaces its source and the others count as inserted; a
// composition folds the absorbed character's bookkeeping into the composite.
#include <utf8proc.h>

#include <algorithm>

#include "internal/base/unicode.h"
#include "lexwire-src/lexwire/normalizers.h"

namespace ordavix::lexwire {
namespace {

// Normalizes text to one of the four Unicode forms in up to three passes over a list of characters
// with change counts. Each character is first decomposed, then runs of combining marks are put
// into canonical order, and for the composed forms the marks are merged back into their starters.
// The order of the passes matters, because recomposition decides what is blocked by comparing
// neighbouring classes and so relies on sorted marks. The string itself is changed once, at the
// end.
int CombiningClass(char32_t c) {
  if (c < 0x300) return 0;
  return utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->combining_class;
}

// The primary composite of a starter and a following character, or 0.
char32_t Compose(char32_t a, char32_t b) {
  // No composite has a second character below U+0300, so ordinary letter pairs skip the library
  // call.
  if (b < 0x300) return 0;
  utf8proc_int32_t buf[2] = {static_cast<utf8proc_int32_t>(a), static_cast<utf8proc_int32_t>(b)};
  utf8proc_ssize_t n = utf8proc_normalize_utf32(buf, 2, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE));
  return n == 1 ? static_cast<char32_t>(buf[0]) : 0;
}

class UnicodeNormalizer final : public Normalizer {
 public:
  explicit UnicodeNormalizer(UnicodeForm form) : form_(form) {}

  void Normalize(NormalizedString& s) const override {
    const std::string& t = s.get();
    bool compat = form_ == UnicodeForm::NFKC || form_ == UnicodeForm::NFKD;
    bool compose = form_ == UnicodeForm::NFC || form_ == UnicodeForm::NFKC;
    std::vector<Change> out;
    out.reserve(t.size());
    bool ascii = true;
    for (size_t i = 0; i < t.size();) {
      const unicode::Decoded decoded = unicode::DecodeAt(t, i);
      const size_t len = decoded.len;
      const char32_t c = decoded.cp;
      i += len;
      if (c < 0x80) {
        out.push_back({c, 0});
        continue;
      }
      ascii = false;
      utf8proc_int32_t buf[32];
      int last = 0;
      auto opts = static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | (compat ? UTF8PROC_COMPAT : 0));
      utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), buf, 32, opts, &last);
      // An error, or a decomposition longer than the buffer, keeps the character as it is.
      if (n <= 0 || n > 32) {
        out.push_back({c, 0});
        continue;
      }
      // "é" becomes "e" with change 0 and U+0301 with change 1.
      for (utf8proc_ssize_t k = 0; k < n; ++k) out.push_back({static_cast<char32_t>(buf[k]), k == 0 ? 0 : 1});
    }
    // ASCII is the same in all four forms, so the collected list can be dropped.
    if (ascii) return;
    reorder(out);
    if (compose) out = recompose(out);
    s.Transform(out, 0);
  }

 private:
  // Canonical ordering: a stable sort of each run of non-starters by class.
  static void reorder(std::vector<Change>& v) {
    for (size_t i = 0; i < v.size();) {
      if (CombiningClass(v[i].c) == 0) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < v.size() && CombiningClass(v[j].c) != 0) ++j;
      // The sort must be stable: marks of equal class interact, and their order carries meaning.
      std::stable_sort(
          v.begin() + static_cast<std::ptrdiff_t>(i), v.begin() + static_cast<std::ptrdiff_t>(j),
          [](const Change& a, const Change& b) { return CombiningClass(a.c) < CombiningClass(b.c); });
      i = j;
    }
  }

  static std::vector<Change> recompose(const std::vector<Change>& v) {
    std::vector<Change> out;
    out.reserve(v.size());
    std::vector<Change> pending;
    bool haveStarter = false;
    Change starter{0, 0};
    int lastClass = -1;  // -1: nothing since the starter
    // Writes the starter before the marks that could not be merged into it, which restores their
    // text order.
    auto flush = [&] {
      if (haveStarter) out.push_back(starter);
      out.insert(out.end(), pending.begin(), pending.end());
      pending.clear();
    };
    for (const Change& ch : v) {
      int cls = CombiningClass(ch.c);
      if (!haveStarter) {
        if (cls != 0) {
          // Marks before the first starter have nothing to combine with and pass straight through.
          out.push_back(ch);
          continue;
        }
        starter = ch;
        haveStarter = true;
        lastClass = -1;
        continue;
      }
      // A kept mark of equal or higher class blocks this one. After "q" U+0301, which has no
      // composite, lastClass is 230, so U+0302, also 230, is not tried. A starter is tried only
      // directly after the previous one, as with U+1100 U+1161, which gives U+AC00.
      bool blocked = lastClass != -1 && lastClass >= cls;
      if (!blocked) {
        if (char32_t composite = Compose(starter.c, ch.c)) {
          starter.c = composite;
          // For "é" that was decomposed above, 0 + 1 - 1 = 0: one character for one. For a
          // separate "e" and U+0301 in the input, 0 + 0 - 1 = -1: one more input character was
          // absorbed.
          starter.change += ch.change - 1;
          continue;
        }
      }
      if (cls == 0) {
        flush();
        starter = ch;
        lastClass = -1;
        continue;
      }
      lastClass = cls;
      pending.push_back(ch);
    }
    flush();
    return out;
  }

  UnicodeForm form_;
};

}  // namespace

std::unique_ptr<Normalizer> MakeUnicodeNormalizer(UnicodeForm form) {
  return std::make_unique<UnicodeNormalizer>(form);
}

}  // namespace ordavix::lexwire
