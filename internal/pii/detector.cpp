/*
 * Manages what a detector holds: it loads the tokenizer and session, swaps them in, hands them out
 * and closes them, and guards the labels and the secondary model. Loading builds everything in
 * local variables first and takes the lock only to exchange pointers. Replaced or released objects
 * are closed after the lock is dropped, because closing can wait for a run in progress. Readers
 * take copies under the same lock, so they never see a field half changed.
 */
#include "internal/pii/detector.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "internal/base/error.h"
#include "internal/pii/ner2.h"
#include "internal/pii/onnx_session.h"
#include "internal/pii/rules/steps.h"
#include "internal/pii/tokenizer.h"

namespace ordavix::pii {
namespace {

// The public multilingual personal-data span model and a fixed revision;
// kept for reference only, nothing is fetched.
constexpr const char* kDefaultModelID = "urchade/gliner_multi_pii-v1";
constexpr const char* kDefaultRevision = "0000000000000000000000000000000000000000";

const std::vector<std::string> kSpanInputs = {"input_ids",    "attention_mask", "words_mask",
                                              "text_lengths", "span_idx",       "span_mask"};

// An empty callback is allowed; LoadModel passes nullptr.
void report(const LoadProgressFn& progress, std::string_view step) {
  if (progress) progress(step);
}

// The file's status can be read, else "<name> missing in <folder>: stat ...".
void requireFile(const std::string& folder, const std::string& path, std::string_view name) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return;
  // errno is saved at once, because the string building below makes library calls that may
  // overwrite it.
  int err = errno;
  // Just a missing file gets the kNotExist kind; other failures, such as a denied permission,
  // carry the default kind and differ by their message.
  Error cause("stat " + path + ": " + std::strerror(err), err == ENOENT ? kNotExist : ErrorKind{});
  throw Error::Wrap(std::string(name) + " missing in " + folder, cause);
}

}  // namespace

const std::vector<std::string>& defaultLabels() {
  // Built once on first use, with initialisation that is thread-safe by the language, so the
  // returned reference stays valid for later callers.
  static const std::vector<std::string> labels = {"person",
                                                  "organization",
                                                  "company name",
                                                  "address",
                                                  "location",
                                                  "phone number",
                                                  "passport number",
                                                  "social security number",
                                                  "bank account number",
                                                  "medication",
                                                  "medical condition",
                                                  "driver's license number",
                                                  "tax identification number",
                                                  "identity card number",
                                                  "national id number",
                                                  "identity document number",
                                                  "license plate number"};
  return labels;
}

Detector::Detector(Config config) : config_(std::move(config)), labels_(defaultLabels()) {}

Detector::~Detector() { Close(); }

std::unique_ptr<Detector> NewDetector(const std::string& modelID, const std::string& modelRevision,
                                      const std::string& cacheDir) {
  Config c{modelID.empty() ? kDefaultModelID : modelID,
           modelRevision.empty() ? kDefaultRevision : modelRevision,
           cacheDir.empty() ? defaultCacheDir() : cacheDir};
  return std::make_unique<Detector>(std::move(c));
}

void Detector::LoadModelWithProgress(const std::string& folder, const LoadProgressFn& progress) {
  report(progress, "Locating model files\u2026");
  const std::string modelPath = (std::filesystem::path(folder) / "model.onnx").string();
  const std::string tokenizerPath = (std::filesystem::path(folder) / "tokenizer.json").string();
  // Both files are checked before either is loaded, so an incomplete folder fails before the slow
  // steps begin.
  requireFile(folder, modelPath, "model.onnx");
  requireFile(folder, tokenizerPath, "tokenizer.json");

  report(progress, "Loading tokenizer\u2026");
  std::shared_ptr<Tokenizer> tokenizer;
  try {
    tokenizer = LoadTokenizer(tokenizerPath);
  } catch (const Error& e) {
    throw Error::Wrap("load tokenizer", e);
  }

  report(progress, "Loading ONNX model graph (this is the slow part)\u2026");
  std::shared_ptr<Session> session;
  try {
    session = NewSession(modelPath, kSpanInputs, {"logits"});
  } catch (const Error& e) {
    // The new tokenizer is not yet stored in the detector, so Close() would never reach it; it is
    // closed here before the error leaves.
    tokenizer->Close();
    throw Error::Wrap("load onnx session", e);
  }

  // Only a complete load replaces the model in use.
  Model old;
  {
    // Both pointers change under one lock, so model() cannot pair the new tokenizer with the old
    // session.
    std::lock_guard lock(mu_);
    old.session = std::exchange(session_, std::move(session));
    old.tokenizer = std::exchange(tokenizer_, std::move(tokenizer));
  }
  // On a first load both old pointers are null, hence the checks. Closing under mu_ would block
  // Labels(), model() and the other locked methods until a running inference ended.
  if (old.session) old.session->Close();
  if (old.tokenizer) old.tokenizer->Close();
  report(progress, "Model ready.");
}

void Detector::Close() {
  Model old;
  std::shared_ptr<NER2> ner2;
  {
    std::lock_guard lock(mu_);
    // Moving from a shared_ptr leaves it null. That is why the destructor can call Close() again
    // after an explicit call, and why model() returns null pointers from here on.
    old.session = std::move(session_);
    old.tokenizer = std::move(tokenizer_);
    ner2 = std::move(ner2_);
  }
  // Each waits for a model run or encoding in progress on it; runs that
  // still hold them then find them closed.
  if (old.session) old.session->Close();
  if (old.tokenizer) old.tokenizer->Close();
  if (ner2) ner2->Close();
}

// The copies share ownership, so a caller's tokenizer and session stay allocated even if a load or
// Close() takes them out of the detector meanwhile; they may still be closed under it. Both are
// null before the first load.
Detector::Model Detector::model() const {
  std::lock_guard lock(mu_);
  return {tokenizer_, session_};
}

void Detector::SetLabels(std::vector<std::string> labels) {
  std::lock_guard lock(mu_);
  labels_ = labels.empty() ? defaultLabels() : std::move(labels);
}

// Returns a copy, since a reference would be read outside the lock while SetLabels() may be
// replacing the list.
std::vector<std::string> Detector::Labels() const {
  std::lock_guard lock(mu_);
  return labels_;
}

// Null removes the secondary model. A replaced one merely loses this reference and is not closed
// here, unlike a replaced session or tokenizer, so other holders keep it open.
void Detector::SetNER2(std::shared_ptr<NER2> model) {
  std::lock_guard lock(mu_);
  ner2_ = std::move(model);
}

bool Detector::HasNER2() const {
  std::lock_guard lock(mu_);
  return ner2_ != nullptr;
}

std::string Detector::LatestLanguage() const {
  std::lock_guard lock(mu_);
  return latestLanguage_;
}

}  // namespace ordavix::pii
