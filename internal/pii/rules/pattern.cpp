#include "internal/pii/rules/pattern.h"

#include <re2/re2.h>

#include <future>
#include <map>
#include <mutex>

#include "internal/base/error.h"
#include "internal/base/unicode.h"
#include "internal/pii/rules/text_scans.h"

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

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "{m,n}" with m <= n, nothing else.
bool parseCount(std::string_view s, int& m, int& n) {
  if (s.size() < 5 || s.front() != '{' || s.back() != '}') return false;
  std::size_t comma = s.find(',');
  if (comma == std::string_view::npos) return false;
  std::string_view a = s.substr(1, comma - 1), b = s.substr(comma + 1, s.size() - comma - 2);
  if (a.empty() || b.empty() || a.size() > 3 || b.size() > 3) return false;
  m = n = 0;
  for (char c : a) {
    if (!isDigit(c)) return false;
    m = m * 10 + (c - '0');
  }
  for (char c : b) {
    if (!isDigit(c)) return false;
    n = n * 10 + (c - '0');
  }
  return m <= n;
}

std::unique_ptr<RE2> compile(const std::string& name, std::string_view expr) {
  RE2::Options options;  // RE2's defaults: UTF-8, leftmost-first, case-sensitive
  options.set_log_errors(false);
  // The address patterns repeat Unicode classes inside repeated groups; with
  // RE2's default budget their DFA is thrown away again and again and the
  // search falls back to the slow engine on every line.
  options.set_max_mem(int64_t{256} << 20);
  auto re = std::make_unique<RE2>(re2::StringPiece(expr.data(), expr.size()), options);
  if (!re->ok()) throw Error("pattern " + name + ": " + re->error());
  return re;
}

}  // namespace

std::optional<detail::TailSplit> detail::splitRepeatedTail(std::string_view expr) {
  std::size_t i = 0;
  std::string flags;  // a leading "(?i)" and the like apply to the tail as well
  if (expr.starts_with("(?")) {
    std::size_t close = expr.find(')');
    std::string_view f = close == std::string_view::npos ? "" : expr.substr(2, close - 2);
    if (!f.empty() && f.find_first_not_of("imsU-") == std::string_view::npos) {
      flags = std::string(expr.substr(0, close + 1));
      i = close + 1;
    }
  }
  int depth = 0;
  std::size_t groupStart = 0, groupEnd = std::string_view::npos;
  for (; i < expr.size(); ++i) {
    const char c = expr[i];
    if (c == '\\') {
      ++i;
    } else if (c == '[') {
      // A class: "]" right after "[" or "[^" is a member; "[:name:]" a named set.
      ++i;
      if (i < expr.size() && expr[i] == '^') ++i;
      if (i < expr.size() && expr[i] == ']') ++i;
      for (; i < expr.size() && expr[i] != ']'; ++i) {
        if (expr[i] == '\\') {
          ++i;
        } else if (expr.substr(i, 2) == "[:") {
          std::size_t end = expr.find(":]", i + 2);
          if (end == std::string_view::npos) return std::nullopt;
          i = end + 1;
        }
      }
    } else if (c == '(') {
      if (depth == 0) {
        if (expr.substr(i, 3) != "(?:" && expr.substr(i, 2) == "(?" &&
            expr.find(':', i) > expr.find(')', i)) {
          return std::nullopt;  // flags changed midway
        }
        groupStart = i;
        groupEnd = std::string_view::npos;
      }
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) return std::nullopt;
      if (depth == 0) groupEnd = i;
    } else if (c == '|' && depth == 0) {
      return std::nullopt;  // the tail would belong to one alternative only
    }
  }
  if (depth != 0 || groupEnd == std::string_view::npos || expr.substr(groupStart, 3) != "(?:")
    return std::nullopt;
  int m = 0, n = 0;
  if (!parseCount(expr.substr(groupEnd + 1), m, n) || n == m) return std::nullopt;
  const std::string group(expr.substr(groupStart, groupEnd + 1 - groupStart));
  detail::TailSplit out;
  out.head = std::string(expr.substr(0, groupStart));
  for (int k = 0; k < m; ++k) out.head += group;
  out.tail = flags + group;
  out.repeats = n - m;
  return out;
}

Pattern::Pattern(std::string name, std::string_view expr) : name_(std::move(name)), expr_(expr) {
  re_ = compile(name_, expr_);
}

namespace {

// Patterns that end in the same group share its compiled form (the address
// patterns share two); the first to ask compiles it, the others wait for it.
std::shared_ptr<const RE2> sharedTail(const std::string& name, const std::string& expr) {
  using Compiled = std::shared_future<std::shared_ptr<const RE2>>;
  static std::mutex mu;
  static std::map<std::string, Compiled, std::less<>> tails;
  std::promise<std::shared_ptr<const RE2>> promise;
  Compiled compiled;
  bool mine = false;
  {
    std::lock_guard lock(mu);
    auto it = tails.find(expr);
    if (it == tails.end()) {
      compiled = promise.get_future().share();
      tails.emplace(expr, compiled);
      mine = true;
    } else {
      compiled = it->second;
    }
  }
  if (mine) {
    try {
      std::shared_ptr<const RE2> tail = compile(name, expr);
      // A group that could match nothing would repeat differently here.
      if (tail->NumberOfCapturingGroups() != 0 || RE2::FullMatch("", *tail)) {
        throw Error("pattern " + name + ": the repeated group must hold no group and match some text");
      }
      promise.set_value(std::move(tail));
    } catch (...) {
      promise.set_exception(std::current_exception());
    }
  }
  return compiled.get();
}

}  // namespace

Pattern::Pattern(std::string name, std::string_view expr, RepeatedTail)
    : name_(std::move(name)), expr_(expr) {
  std::optional<detail::TailSplit> parts = detail::splitRepeatedTail(expr_);
  if (!parts) {
    re_ = compile(name_, expr_);
    return;
  }
  re_ = compile(name_, parts->head);
  tail_ = sharedTail(name_, parts->tail);
  tailRepeats_ = parts->repeats;
}

int Pattern::groupCount() const { return re_ ? re_->NumberOfCapturingGroups() : 0; }

bool Pattern::Test(std::string_view text) const {
  if (!re_) return false;
  return re_->Match(re2::StringPiece(text.data(), text.size()), 0, text.size(), RE2::UNANCHORED, nullptr, 0);
}

bool Pattern::match(re2::StringPiece text, std::size_t pos, std::vector<re2::StringPiece>& subs) const {
  if (!re_->Match(text, pos, text.size(), RE2::UNANCHORED, subs.data(), static_cast<int>(subs.size())))
    return false;
  if (!tail_) return true;
  // Nothing follows the repeated group, so the whole pattern's match is the
  // head's, followed by as many of the group's own matches as it allows.
  std::size_t end = static_cast<std::size_t>(subs[0].data() - text.data()) + subs[0].size();
  re2::StringPiece step;
  for (int k = 0; k < tailRepeats_; ++k) {
    if (!tail_->Match(text, end, text.size(), RE2::ANCHOR_START, &step, 1) || step.empty()) break;
    end = static_cast<std::size_t>(step.data() - text.data()) + step.size();
  }
  subs[0] = re2::StringPiece(subs[0].data(), end - static_cast<std::size_t>(subs[0].data() - text.data()));
  return true;
}

namespace {

// One search of re over text[pos:] (the text before pos is context only),
// with spans converted to byte offsets into text shifted by base. subs is
// scratch space, reused across the searches of one FindAll.
template <class MatchFn>
std::optional<Match> searchAt(MatchFn match, int groups, re2::StringPiece text, std::size_t pos, int64_t base,
                              std::vector<re2::StringPiece>& subs) {
  subs.resize(static_cast<std::size_t>(1 + groups));
  if (!match(text, pos, subs)) return std::nullopt;
  auto offset = [&](const re2::StringPiece& s) {
    return base + static_cast<int64_t>(s.data() - text.data());
  };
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
  return searchAt([this](re2::StringPiece t, std::size_t p, auto& s) { return match(t, p, s); },
                  re_->NumberOfCapturingGroups(), re2::StringPiece(slice.data(), slice.size()), 0,
                  static_cast<int64_t>(from), subs);
}

namespace {

// Successive non-overlapping matches of re over text, each search resuming
// at the end of the previous whole match (seeing the text before it for ^
// and \b); an empty match moves on by one character and is dropped when it
// starts where the previous match ended. nsub submatches are asked for.
template <class MatchFn, class OnMatch>
void forEachMatch(MatchFn match, std::string_view text, std::vector<re2::StringPiece>& subs,
                  OnMatch onMatch) {
  re2::StringPiece whole(text.data(), text.size());
  std::size_t pos = 0;
  int64_t prevEnd = -1;
  while (pos <= text.size()) {
    if (!match(whole, pos, subs)) break;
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
  return TextScans::Remembered(text, this, [&] { return findAll(text); });
}

std::vector<Match> Pattern::findAll(std::string_view text) const {
  std::vector<Match> out;
  if (!re_) return out;
  std::vector<re2::StringPiece> subs(static_cast<std::size_t>(1 + re_->NumberOfCapturingGroups()));
  forEachMatch([this](re2::StringPiece t, std::size_t p, auto& s) { return match(t, p, s); }, text, subs,
               [&](int64_t start, int64_t end) {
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
  return TextScans::Remembered(text, &expr_, [&] { return findAllSpans(text); });
}

std::vector<Span> Pattern::findAllSpans(std::string_view text) const {
  std::vector<Span> out;
  if (!re_) return out;
  std::vector<re2::StringPiece> subs(1);
  forEachMatch([this](re2::StringPiece t, std::size_t p, auto& s) { return match(t, p, s); }, text, subs,
               [&](int64_t start, int64_t end) {
                 out.push_back({start, end});
               });
  return out;
}

}  // namespace ordavix::pii
