#include "internal/pii/rules/pattern.h"

#include <re2/re2.h>

#include "internal/base/error.h"
#include "internal/base/unicode.h"

namespace ordavix::pii {

Span Match::group(std::size_t i) const {
  if (i == 0) return {Start, End};
  if (i > Groups.size()) return {};
  return Groups[i - 1];
}

Pattern::Pattern() = default;
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;
Pattern::~Pattern() = default;

Pattern::Pattern(std::string name, std::string_view expr) : name_(std::move(name)), expr_(expr) {
  RE2::Options options;  // RE2's defaults: UTF-8, leftmost-first, case-sensitive
  options.set_log_errors(false);
  // The address patterns repeat Unicode classes inside repeated groups; with
  // RE2's default budget their DFA is thrown away again and again and the
  // search falls back to the slow engine on every line.
  options.set_max_mem(int64_t{256} << 20);
  re_ = std::make_unique<RE2>(re2::StringPiece(expr_.data(), expr_.size()), options);
  if (!re_->ok()) throw Error("pattern " + name_ + ": " + re_->error());
}

int Pattern::groupCount() const { return re_ ? re_->NumberOfCapturingGroups() : 0; }

bool Pattern::Test(std::string_view text) const {
  if (!re_) return false;
  return re_->Match(re2::StringPiece(text.data(), text.size()), 0, text.size(), RE2::UNANCHORED,
                    nullptr, 0);
}

namespace {

// One search of re over text[pos:] (the text before pos is context only),
// with spans converted to byte offsets into text shifted by base. subs is
// scratch space, reused across the searches of one FindAll.
std::optional<Match> searchAt(const RE2& re, re2::StringPiece text, std::size_t pos, int64_t base,
                              std::vector<re2::StringPiece>& subs) {
  subs.resize(static_cast<std::size_t>(1 + re.NumberOfCapturingGroups()));
  if (!re.Match(text, pos, text.size(), RE2::UNANCHORED, subs.data(), static_cast<int>(subs.size()))) {
    return std::nullopt;
  }
  auto offset = [&](const re2::StringPiece& s) { return base + static_cast<int64_t>(s.data() - text.data()); };
  Match m;
  m.Start = offset(subs[0]);
  m.End = m.Start + static_cast<int64_t>(subs[0].size());
  m.Groups.reserve(subs.size() - 1);
  for (std::size_t i = 1; i < subs.size(); ++i) {
    if (subs[i].data() == nullptr) {
      m.Groups.push_back({});
    } else {
      int64_t s = offset(subs[i]);
      m.Groups.push_back({s, s + static_cast<int64_t>(subs[i].size())});
    }
  }
  return m;
}

}  // namespace

std::optional<Match> Pattern::Find(std::string_view text, std::size_t from) const {
  if (!re_ || from > text.size()) return std::nullopt;
  std::string_view slice = text.substr(from);
  std::vector<re2::StringPiece> subs;
  return searchAt(*re_, re2::StringPiece(slice.data(), slice.size()), 0, static_cast<int64_t>(from), subs);
}

namespace {

// Successive non-overlapping matches of re over text, each search resuming
// at the end of the previous whole match (seeing the text before it for ^
// and \b); an empty match moves on by one character and is dropped when it
// starts where the previous match ended. nsub submatches are asked for.
template <class OnMatch>
void forEachMatch(const RE2& re, std::string_view text, std::vector<re2::StringPiece>& subs, OnMatch onMatch) {
  re2::StringPiece whole(text.data(), text.size());
  std::size_t pos = 0;
  int64_t prevEnd = -1;
  while (pos <= text.size()) {
    if (!re.Match(whole, pos, text.size(), RE2::UNANCHORED, subs.data(), static_cast<int>(subs.size()))) break;
    const auto start = static_cast<int64_t>(subs[0].data() - text.data());
    const auto end = start + static_cast<int64_t>(subs[0].size());
    bool accept = true;
    if (end == static_cast<int64_t>(pos)) {
      if (start == prevEnd) accept = false;
      pos += pos < text.size() ? unicode::DecodeAt(text, pos).len : 1;
    } else {
      pos = static_cast<std::size_t>(end);
    }
    prevEnd = end;
    if (accept) onMatch(start, end);
  }
}

}  // namespace

std::vector<Match> Pattern::FindAll(std::string_view text) const {
  std::vector<Match> out;
  if (!re_) return out;
  std::vector<re2::StringPiece> subs(static_cast<std::size_t>(1 + re_->NumberOfCapturingGroups()));
  forEachMatch(*re_, text, subs, [&](int64_t start, int64_t end) {
    Match m;
    m.Start = start;
    m.End = end;
    m.Groups.reserve(subs.size() - 1);
    for (std::size_t i = 1; i < subs.size(); ++i) {
      if (subs[i].data() == nullptr) {
        m.Groups.push_back({});
      } else {
        const auto s = static_cast<int64_t>(subs[i].data() - text.data());
        m.Groups.push_back({s, s + static_cast<int64_t>(subs[i].size())});
      }
    }
    out.push_back(std::move(m));
  });
  return out;
}

std::vector<Span> Pattern::FindAllSpans(std::string_view text) const {
  std::vector<Span> out;
  if (!re_) return out;
  std::vector<re2::StringPiece> subs(1);
  forEachMatch(*re_, text, subs, [&](int64_t start, int64_t end) { out.push_back({start, end}); });
  return out;
}

}  // namespace ordavix::pii
