// Loading the secondary model and running it over word windows.
#include "internal/pii/ner2.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "internal/base/error.h"
#include "internal/base/unicode.h"
#include "internal/pii/onnx_session.h"

namespace ordavix::pii {
namespace {

// The file's status can be read, else "ner2: missing <name>: stat <path>: ...".
void requireFile(const std::filesystem::path& folder, std::string_view name) {
  const std::string path = (folder / name).string();
  struct stat st {};
  // Success means only that the path exists; a folder of that name passes as well.
  if (stat(path.c_str(), &st) == 0) return;
  // Saved at once, because the string building and strerror below may change errno.
  const int err = errno;
  Error cause("stat " + path + ": " + std::strerror(err), err == ENOENT ? kNotExist : ErrorKind{});
  throw Error::Wrap("ner2: missing " + std::string(name), cause);
}

// A label id: one or more ASCII digits and nothing else, within int64.
std::optional<int64_t> parseLabelID(std::string_view key) {
  if (key.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Tested before multiplying, since signed overflow is undefined. At 922337203685477580 a next
    // digit 7 still passes and gives the int64 maximum; for 8 the bound drops to
    // 922337203685477579 and the key is refused.
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// The quoted key of an error message, with quotes and control bytes escaped.
std::string quotedKey(std::string_view key) {
  // The replace handler keeps dump from throwing on invalid UTF-8, so the intended error is the
  // one reported.
  return nlohmann::json(std::string(key)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The label dimension of the model's "logits", when the file fixes it.
std::optional<int64_t> fixedLabelCount(const Session& session) {
  std::optional<std::vector<int64_t>> shape = session.OutputShape("logits");
  // A last dimension of zero or less counts as not fixed. The empty test must come before back(),
  // which is undefined on an empty vector.
  if (!shape || shape->empty() || shape->back() <= 0) return std::nullopt;
  return shape->back();
}

}  // namespace

// Works in three steps: read the file, collect the id2label strings, then order them by number. On
// return, a label's position in the vector is its id.
std::vector<std::string> readNER2Labels(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error::Wrap("ner2 config", "open " + path + ": " + std::strerror(errno));
  std::string bytes;
  try {
    // A read error (a folder of that name, say) throws from the stream buffer.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    throw Error::Wrap("ner2 config", "read " + path + ": " + std::strerror(errno));
  }
  if (in.bad()) throw Error::Wrap("ner2 config", "read " + path + ": " + std::strerror(errno));

  // Keyed by text, so "10" sorts before "2"; the numeric sort further down puts the ids in order.
  std::map<std::string, std::string> id2label;
  try {
    const nlohmann::json doc = nlohmann::json::parse(bytes);
    if (!doc.is_object()) throw Error("config.json is not a JSON object");
    auto it = doc.find("id2label");
    // A null id2label is treated like an absent one; both end in the "empty id2label" error.
    if (it != doc.end() && !it->is_null()) {
      if (!it->is_object()) throw Error("id2label is not an object");
      for (const auto& [key, tag] : it->items()) {
        if (!tag.is_string()) throw Error("id2label " + quotedKey(key) + " is not a string");
        id2label[key] = tag.get<std::string>();
      }
    }
  } catch (const nlohmann::json::exception& e) {
    throw Error::Wrap("ner2 config parse", e.what());
  } catch (const Error& e) {
    // Catches the Errors thrown inside this same try, so that wrong structure and bad syntax are
    // reported under one prefix.
    throw Error::Wrap("ner2 config parse", e);
  }
  if (id2label.empty()) throw Error("ner2 config: empty id2label");

  std::vector<std::pair<int64_t, std::string>> byID;
  byID.reserve(id2label.size());
  for (auto& [key, tag] : id2label) {
    std::optional<int64_t> id = parseLabelID(key);
    if (!id) throw Error("ner2 config: bad label id " + quotedKey(key));
    byID.emplace_back(*id, std::move(tag));
  }
  std::sort(byID.begin(), byID.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> labels;
  labels.reserve(byID.size());
  for (std::size_t k = 0; k < byID.size(); ++k) {
    // Once sorted, each id must equal its position. Ids 0, 1, 3 fail at position 2, and so do the
    // keys "0", "1", "01", because "01" also parses to 1.
    if (byID[k].first != static_cast<int64_t>(k)) throw Error("ner2 config: non-contiguous label ids");
    labels.push_back(std::move(byID[k].second));
  }
  return labels;
}

std::shared_ptr<NER2> LoadNER2(const std::string& folder) {
  const std::filesystem::path dir(folder);
  // All three files are checked before any is loaded, so an incomplete folder fails before the
  // costly work.
  for (std::string_view name : {"model.onnx", "tokenizer.json", "config.json"}) requireFile(dir, name);

  std::vector<std::string> labels = readNER2Labels((dir / "config.json").string());

  std::shared_ptr<Tokenizer> tokenizer;
  try {
    tokenizer = LoadTokenizer((dir / "tokenizer.json").string());
  } catch (const Error& e) {
    throw Error::Wrap("ner2 tokenizer", e);
  }

  std::shared_ptr<Session> session;
  try {
    session = NewSession((dir / "model.onnx").string(), {"input_ids", "attention_mask"}, {"logits"});
  } catch (const Error& e) {
    // The tokenizer is already open here and must be closed before the error leaves.
    tokenizer->Close();
    throw Error::Wrap("ner2 session", e);
  }

  // A config that names more or fewer labels than the model scores would make
  // every run fail, and the model would silently find nothing: refuse it here.
  std::optional<int64_t> modelLabels;
  try {
    modelLabels = fixedLabelCount(*session);
  } catch (const Error&) {
    // A model whose output cannot be described is checked by its runs.
  }
  // An unknown count passes. With a known one, 9 labels against 7 scores per token would be
  // refused, after closing both parts.
  if (modelLabels && *modelLabels != static_cast<int64_t>(labels.size())) {
    session->Close();
    tokenizer->Close();
    throw Error("ner2 config: id2label has " + std::to_string(labels.size()) +
                " labels but the model's logits have " + std::to_string(*modelLabels));
  }
  return std::make_shared<NER2>(std::move(session), std::move(tokenizer), std::move(labels));
}

NER2::NER2(std::shared_ptr<Session> session, std::shared_ptr<Tokenizer> tokenizer,
           std::vector<std::string> labels)
    : session_(std::move(session)), tokenizer_(std::move(tokenizer)), labels_(std::move(labels)) {}

// Copies both pointers under one lock, so a caller sees the pair from before or after Close, never
// a mix. The copies keep the objects alive even if Close empties the members meanwhile.
std::pair<std::shared_ptr<Session>, std::shared_ptr<Tokenizer>> NER2::parts() const {
  std::lock_guard lock(mu_);
  return {session_, tokenizer_};
}

void NER2::Close() {
  std::shared_ptr<Session> session;
  std::shared_ptr<Tokenizer> tokenizer;
  {
    // Moving the pointers out leaves the members null, so a second Close finds nothing to do. The
    // lock ends before the closing below, which may wait for a run; parts() is not held up by that
    // wait.
    std::lock_guard lock(mu_);
    session = std::move(session_);
    tokenizer = std::move(tokenizer_);
  }
  // Each waits for a run or encoding in progress on it.
  if (session) session->Close();
  if (tokenizer) tokenizer->Close();
}

std::vector<Entity> NER2::detectChunk(std::string_view window, int64_t* seenEnd) const {
  // Reset first, so that the early returns below report nothing as classified.
  if (seenEnd) *seenEnd = 0;
  auto [session, tokenizer] = parts();
  if (!session || !tokenizer || labels_.empty()) return {};
  try {
    ClassEncoding enc = tokenizer->EncodeForClassification(window);
    if (enc.IDs.empty()) return {};
    if (enc.IDs.size() > kMaxTokens) {
      // The rest of the window is not classified.
      enc.IDs.resize(kMaxTokens);
      // All three lists are cut to the same length, so that token k still belongs to row k of the
      // scores.
      enc.AttentionMask.resize(kMaxTokens);
      enc.Tokens.resize(kMaxTokens);
    }
    const auto seqLen = static_cast<int64_t>(enc.IDs.size());
    const auto numLabels = static_cast<int64_t>(labels_.size());
    std::vector<float> scores =
        session->RunTokenClassification(enc.IDs, enc.AttentionMask, seqLen, numLabels);
    // Decoding needs a full row per token: 10 tokens with 9 labels take 90 scores.
    if (scores.size() < static_cast<std::size_t>(seqLen * numLabels)) return {};
    if (seenEnd) {
      // Runs over the tokens left after the cut, so text past the token limit is not reported as
      // seen. Taking the largest End does not rely on the last token reaching furthest.
      for (const ClassToken& t : enc.Tokens) *seenEnd = std::max(*seenEnd, t.End);
      *seenEnd = std::min<int64_t>(*seenEnd, static_cast<int64_t>(window.size()));
    }
    return decodeTokenClassification(window, enc.Tokens, scores, labels_);
  } catch (const std::exception&) {
    // A window whose encoding or run fails, in any way, contributes nothing.
    return {};
  }
}

NER2Findings NER2::DetectSeen(std::string_view text) const {
  NER2Findings out;
  {
    auto [session, tokenizer] = parts();
    // Avoids cutting the text when the model is already closed. detectChunk fetches the parts
    // again for each window, so a Close during the loop makes the later windows come back empty.
    if (!session || !tokenizer) return out;
  }
  const auto length = static_cast<int64_t>(text.size());
  for (const TextChunk& w : chunker_.ChunkText(text)) {
    int64_t seenEnd = 0;
    for (Entity& e : detectChunk(w.Text, &seenEnd)) {
      // From window offsets to text offsets: [5, 9) in a window that starts at byte 100 becomes
      // [105, 109).
      e.Start += w.StartChar;
      e.End += w.StartChar;
      if (e.Start < 0 || e.End > length || e.Start >= e.End) continue;
      // Text is taken again from the whole text, so it matches the shifted offsets exactly.
      e.Text = std::string(
          text.substr(static_cast<std::size_t>(e.Start), static_cast<std::size_t>(e.End - e.Start)));
      out.Entities.push_back(std::move(e));
    }
    // A window that classified nothing adds no range and so leaves a hole in Seen.
    if (seenEnd <= 0) continue;
    ByteRange r{w.StartChar, w.StartChar + seenEnd};
    if (!out.Seen.empty()) {
      ByteRange& last = out.Seen.back();
      // Parts that touch, overlap or are separated by white space only are one.
      auto gapIsBlank = [&] {
        const std::string_view gap =
            text.substr(static_cast<std::size_t>(last.End), static_cast<std::size_t>(r.Start - last.End));
        // Steps by whole characters, so that white space of several bytes is recognised.
        for (std::size_t i = 0; i < gap.size();) {
          unicode::Decoded d = unicode::DecodeAt(gap, i);
          if (!isWhitespace(d.cp)) return false;
          i += d.len;
        }
        return true;
      };
      // The order matters: gapIsBlank subtracts last.End from r.Start and may run only when there
      // is a gap. After [0, 900), a range [850, 1700) joins at once to [0, 1700), while [905,
      // 1700) joins only if bytes 900 to 904 are blank.
      if (r.Start <= last.End || gapIsBlank()) {
        // The maximum keeps the range from shrinking when the new part ends inside the previous
        // one.
        last.End = std::max(last.End, r.End);
        continue;
      }
    }
    out.Seen.push_back(r);
  }
  return out;
}

std::vector<Entity> NER2::Detect(std::string_view text) const { return DetectSeen(text).Entities; }

}  // namespace ordavix::pii
