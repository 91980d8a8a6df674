// Tokenizer benchmark: throughput of our engine and of the reference on the
// same 1 MB multilingual text (one thread each), and the memory taken by
// loading a 250,000-piece vocabulary.
//
//   build/bin/bench_tokenizer [--no-reference]
//
// The text is made of sentences drawn from the system word lists (English,
// German, French, Italian) with punctuation, numbers and accents, cut into
// windows of about 1 KB, one per line; both engines encode every window with
// special tokens; then every word of a tenth of the text is encoded alone
// without special tokens, as the span model does; and the whole text is
// encoded in one piece. The reference runs through node (scripts/npm), on
// one thread.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "lexwire-src/lexwire/lexwire.h"
#include "lexwire-src/tokenizer/tokenizer.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Rng {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 11);
  }
  size_t below(size_t n) { return next() % n; }
};

std::vector<std::string> Words(const char* path, size_t max) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string w;
  while (std::getline(in, w) && out.size() < max * 8)
    if (!w.empty() && w.find('\'') == std::string::npos) out.push_back(w);
  if (out.size() > max) {
    std::vector<std::string> pick;
    for (size_t i = 0; i < out.size(); i += out.size() / max) pick.push_back(out[i]);
    out.swap(pick);
  }
  return out;
}

std::vector<std::vector<std::string>> Languages() {
  std::vector<std::vector<std::string>> langs;
  for (const char* p : {"/usr/share/dict/american-english", "/usr/share/dict/ngerman",
                        "/usr/share/dict/french", "/usr/share/dict/italian"}) {
    auto w = Words(p, 20000);
    if (!w.empty()) langs.push_back(std::move(w));
  }
  if (langs.empty()) {
    langs.push_back(
        {"the", "court", "decided", "Müller", "straße", "l’avocat", "perché", "società", "über", "été"});
  }
  return langs;
}

// About `bytes` of text in windows of about 1 KB, one per line.
std::string MakeText(size_t bytes) {
  auto langs = Languages();
  Rng r;
  const char* punct[] = {",", ".", ";", ":", "!", "?", " –", "’s", " (", ")"};
  std::string out, line;
  while (out.size() < bytes) {
    const auto& words = langs[r.below(langs.size())];
    size_t n = 6 + r.below(14);
    for (size_t i = 0; i < n; ++i) {
      if (!line.empty()) line += ' ';
      line += words[r.below(words.size())];
      if (r.below(8) == 0) line += punct[r.below(10)];
      if (r.below(25) == 0) line += " " + std::to_string(r.next() % 100000);
    }
    line += ". ";
    if (line.size() >= 1000) {
      out += line;
      out += '\n';
      line.clear();
    }
  }
  return out;
}

std::vector<std::string_view> Lines(const std::string& text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    if (nl > start) out.emplace_back(text.data() + start, nl - start);
  return out;
}

double OurSeconds(const std::string& tokenizer, const std::string& text, size_t* tokens) {
  auto t = ordavix::lexwire::Tokenizer::FromFile(tokenizer);
  auto lines = Lines(text);
  using ordavix::lexwire::WithReturnAttentionMask;
  using ordavix::lexwire::WithReturnOffsets;
  using ordavix::lexwire::WithReturnSpecialTokensMask;
  for (size_t i = 0; i < 50 && i < lines.size(); ++i) t.EncodeWithOptions(lines[i], true);
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    size_t n = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto l : lines) {
      n += t.EncodeWithOptions(
                l, true, {WithReturnOffsets(), WithReturnAttentionMask(), WithReturnSpecialTokensMask()})
               .IDs.size();
    }
    auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    *tokens = n;
  }
  return best;
}

// The whole text encoded in one piece, with special tokens.
double OurWholeSeconds(const std::string& tokenizer, const std::string& text, size_t* tokens) {
  auto t = ordavix::lexwire::Tokenizer::FromFile(tokenizer);
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    *tokens = t.Encode(text, true).ids.size();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// The span model's use: every word of the text encoded alone, no special tokens.
double OurWordSeconds(const std::string& tokenizer, const std::vector<std::string>& words, size_t* tokens) {
  auto t = ordavix::lexwire::Tokenizer::FromFile(tokenizer);
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    size_t n = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (const auto& w : words) n += t.Encode(w, false).ids.size();
    auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    *tokens = n;
  }
  return best;
}

std::vector<std::string> SplitSpaces(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ' ' || c == '\n') {
      if (!cur.empty()) out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string Run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) return {};
  return out;
}

// The reference on one thread over a file (env: its mode switches).
struct ReferenceTime {
  double seconds;
  size_t tokens;
};
std::optional<ReferenceTime> ReferenceRun(const std::string& src, const std::string& env,
                                          const std::string& tokenizer, const std::string& file) {
  std::string out = Run("TOKENIZERS_PARALLELISM=false RAYON_NUM_THREADS=1 " + env + " node '" + src +
                        "/bench/tokenizer_reference_bench.js' '" + tokenizer + "' '" + file + "'");
  if (out.empty()) return std::nullopt;
  json r = json::parse(out);
  return ReferenceTime{r["seconds"].get<double>(), r["tokens"].get<size_t>()};
}

// A tokenizer.json like the span fixture with a vocabulary of `pieces` pieces
// made from the word lists (whole words, prefixes and suffixes).
std::string MakeBigVocabulary(const std::string& base, size_t pieces) {
  std::ifstream in(base);
  json j = json::parse(in);
  json vocab = json::array();
  for (size_t i = 0; i < 4; ++i) vocab.push_back(j["model"]["vocab"][i]);
  std::unordered_set<std::string> seen;
  auto langs = Languages();
  Rng r;
  auto add = [&](std::string p) {
    if (vocab.size() >= pieces || p.empty() || !seen.insert(p).second) return;
    double score =
        -2.0 - static_cast<double>(r.next()) / 4294967296.0 * 14.0 - 1e-9 * static_cast<double>(r.next());
    vocab.push_back({std::move(p), score});
  };
  for (size_t round = 0; vocab.size() < pieces && round < 64; ++round) {
    for (const auto& words : langs) {
      for (const auto& w : words) {
        if (vocab.size() >= pieces) break;
        if (round == 0)
          add("\xE2\x96\x81" + w);
        else if (round == 1)
          add(w);
        else if (w.size() > round) {
          // cut only between characters
          size_t cut = w.size() - round + 1, from = round - 1;
          while (cut > 0 && (static_cast<unsigned char>(w[cut]) & 0xC0) == 0x80) --cut;
          while (from < w.size() && (static_cast<unsigned char>(w[from]) & 0xC0) == 0x80) ++from;
          add(w.substr(0, cut));
          add(w.substr(from));
        }
      }
    }
  }
  j["model"]["vocab"] = std::move(vocab);
  return j.dump();
}

long RssKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

// In a fresh process (this program with --measure-load): the memory that
// loading keeps, and the peak while loading, above what the process held
// before ("kept peak vocab", in KB).
int MeasureLoadHere(const char* path) {
  std::ofstream("/proc/self/clear_refs") << "5";
  long before = RssKb("VmRSS:");
  char* err = nullptr;
  lexwire_tokenizer* t = lexwire_from_file(path, &err);
  if (!t) {
    std::fprintf(stderr, "%s\n", err ? err : "load failed");
    return 1;
  }
  long after = RssKb("VmRSS:");
  long peak = RssKb("VmHWM:");
  std::printf("%ld %ld %u\n", after - before, peak - before, lexwire_vocab_size(t));
  lexwire_free_tokenizer(t);
  return 0;
}

void MeasureLoad(const std::string& self, const std::string& path) {
  std::istringstream ss(Run("'" + self + "' --measure-load '" + path + "'"));
  long kept = 0, peak = 0;
  uint32_t vocab = 0;
  if (!(ss >> kept >> peak >> vocab)) {
    std::printf("load: failed\n");
    return;
  }
  double fileMb = static_cast<double>(fs::file_size(path)) / 1048576.0;
  std::printf(
      "load %u-piece vocabulary: file %.2f MB, kept %.2f MB (%.2fx the file), peak while loading %.2f MB "
      "(%.2fx, the file's text included)\n",
      vocab, fileMb, kept / 1024.0, kept / 1024.0 / fileMb, peak / 1024.0, peak / 1024.0 / fileMb);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc == 3 && std::string(argv[1]) == "--measure-load") return MeasureLoadHere(argv[2]);
  bool reference = !(argc > 1 && std::string(argv[1]) == "--no-reference");
  const std::string src = ORDAVIX_SOURCE_DIR;
  const std::string tokenizer = src + "/tests/fixtures/tokenizers/span.json";
  fs::path dir = fs::temp_directory_path() / ("ordavix-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);

  std::string text = MakeText(1 << 20);
  fs::path textFile = dir / "text.txt";
  std::ofstream(textFile, std::ios::binary) << text;
  double mb = static_cast<double>(text.size()) / 1048576.0;

  size_t ourTokens = 0;
  double ours = OurSeconds(tokenizer, text, &ourTokens);
  std::printf("text: %.2f MB in %zu windows\n", mb, Lines(text).size());
  std::printf("ours:      %.3f s  %.2f MB/s  %zu tokens\n", ours, mb / ours, ourTokens);
  if (reference) {
    std::string out =
        Run("TOKENIZERS_PARALLELISM=false RAYON_NUM_THREADS=1 node '" + src +
            "/bench/tokenizer_reference_bench.js' '" + tokenizer + "' '" + textFile.string() + "'");
    if (out.empty()) {
      std::printf("reference: did not run (node and scripts/npm needed)\n");
    } else {
      json r = json::parse(out);
      double ref = r["seconds"].get<double>();
      std::printf("reference: %.3f s  %.2f MB/s  %zu tokens\n", ref, mb / ref, r["tokens"].get<size_t>());
      std::printf("ratio ours/reference throughput: %.2f\n", ref / ours);
    }
  }

  // The whole text in one piece (goal: at least as fast as the reference).
  size_t wholeTokens = 0;
  double oursWhole = OurWholeSeconds(tokenizer, text, &wholeTokens);
  std::printf("whole text in one piece: %.2f MB\n", mb);
  std::printf("ours:      %.3f s  %.2f MB/s  %zu tokens\n", oursWhole, mb / oursWhole, wholeTokens);
  if (reference) {
    if (auto ref = ReferenceRun(src, "ORDAVIX_WHOLE=1", tokenizer, textFile.string())) {
      std::printf("reference: %.3f s  %.2f MB/s  %zu tokens\n", ref->seconds, mb / ref->seconds, ref->tokens);
      std::printf("ratio ours/reference throughput: %.2f (goal: at least 1)\n", ref->seconds / oursWhole);
    }
  }

  // Words alone, as the span model encodes them (a tenth of the text).
  std::vector<std::string> words = SplitSpaces(text.substr(0, text.size() / 10));
  fs::path wordFile = dir / "words.txt";
  {
    std::ofstream w(wordFile, std::ios::binary);
    for (const auto& x : words) w << x << '\n';
  }
  size_t wordTokens = 0;
  double oursWords = OurWordSeconds(tokenizer, words, &wordTokens);
  std::printf("words alone: %zu words\n", words.size());
  std::printf("ours:      %.3f s  %.0f words/s  %zu tokens\n", oursWords, words.size() / oursWords,
              wordTokens);
  if (reference) {
    if (auto ref = ReferenceRun(src, "ORDAVIX_NO_SPECIALS=1", tokenizer, wordFile.string())) {
      std::printf("reference: %.3f s  %.0f words/s  %zu tokens\n", ref->seconds, words.size() / ref->seconds,
                  ref->tokens);
      std::printf("ratio ours/reference throughput: %.2f\n", ref->seconds / oursWords);
    }
  }

  fs::path big = dir / "tokenizer-250k.json";
  std::ofstream(big, std::ios::binary) << MakeBigVocabulary(tokenizer, 250000);
  MeasureLoad(fs::canonical("/proc/self/exe").string(), big.string());
  if (std::getenv("ORDAVIX_BENCH_KEEP"))
    std::printf("kept %s\n", dir.c_str());
  else
    fs::remove_all(dir);
  return 0;
}
