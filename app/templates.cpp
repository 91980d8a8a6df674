/*
 * Saves, lists, loads, updates, deletes and fills in template files. Saving gives each distinct
 * entity text a token through nameMarkers and stores the marked text plus, for a DOCX source, a
 * marked copy of the document in base64. Filling goes the other way: a .docx output is made from
 * that embedded copy when there is one, otherwise the tokens in the marked text are replaced and
 * its layout decoded. Loading, updating and filling share loadTemplateFile with its size cap and
 * strict decoding, while listing reads leniently and skips what it cannot read.
 */
#include "app/templates.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/app.h"
#include "app/events.h"
#include "app/one_pass_replace.h"
#include "app/output_dirs.h"
#include "app/paths.h"
#include "app/review.h"
#include "app/source_guard.h"
#include "app/temp_files.h"
#include "app/user_files.h"
#include "internal/base/error.h"
#include "internal/base/files.h"
#include "internal/base/temp_output.h"
#include "internal/base/unicode.h"
#include "internal/docs/docx_rewrite.h"
#include "internal/docs/docx_text.h"
#include "internal/docs/docx_writer.h"
#include "internal/docs/extract.h"
#include "internal/i18n/service.h"
#include "internal/pii/anonymize.h"
#include "internal/pii/text_key.h"
#include "internal/security/logs.h"
#include "internal/security/memory.h"

namespace ordavix::app {

namespace {

constexpr std::string_view kTemplateExt = ".quva";
// Both temporary prefixes begin with ".ordavix-", the start isOrphan looks for, so a file left
// behind in a remembered output folder is found by the start-up sweep. A changed prefix must keep
// that start.
constexpr std::string_view kTemplateTempPrefix = ".ordavix-template-";
constexpr std::string_view kTextTempPrefix = ".ordavix-text-";
constexpr std::string_view kTemplateMarkerLabel = "template marker";

// Calls ForceGC on every way out of a function, exceptions included. Declared as the first local,
// it is destroyed last, after the texts and entities declared below it have been released.
struct ReclaimOnReturn {
  ~ReclaimOnReturn() { security::ForceGC(); }
};

// write may take only part of the bytes, so the loop goes on with the rest and repeats a call
// interrupted by a signal. On false, errno still belongs to the failed write, which PseudoDocxCopy
// relies on.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A "quva-pseudo-*.docx" in the per-user temporary folder holding bytes
// (mode 0600), removed when the object goes.
class PseudoDocxCopy {
 public:
  explicit PseudoDocxCopy(std::string_view bytes = {}) {
    std::string pattern = userTempDir() + "/quva-pseudo-XXXXXX.docx";
    // mkstemps fills in the X characters in place, so pattern holds the real path afterwards. The
    // 5 is the length of ".docx" and must change with the suffix.
    const int fd = ::mkstemps(pattern.data(), 5);
    if (fd < 0) throw Error("create temp: open " + pattern + ": " + errnoText(errno));
    path_ = std::move(pattern);
    const bool written = writeAll(fd, bytes);
    // Saved before close, which may overwrite errno.
    const int err = errno;
    // A constructor that throws gets no destructor call, so the file has to be removed here.
    if (::close(fd) != 0 || !written) {
      (void)::unlink(path_.c_str());
      throw Error("write " + path_ + ": " + errnoText(written ? errno : err));
    }
  }
  ~PseudoDocxCopy() { (void)::unlink(path_.c_str()); }
  // A copied object would remove the same file a second time, and the first one destroyed would
  // take it from the other.
  PseudoDocxCopy(const PseudoDocxCopy&) = delete;
  PseudoDocxCopy& operator=(const PseudoDocxCopy&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// augmentMarkersWithOrphanTokens strips exactly this prefix and suffix to get the name back, so
// the two must change together.
std::string tokenFor(std::string_view name) { return "[[PII_" + std::string(name) + "]]"; }

// The extension of a path's last name, lower-cased, without its dot.
std::string sourceExtension(const std::string& path) {
  const std::string ext = unicode::LowerSimple(docs::extOf(path));
  return ext.empty() ? ext : ext.substr(1);
}

// The default name: the source's last component without its extension when
// that is written in lower case ("Lease.docx" -> "Lease"; "Lease.DOCX" stays).
std::string defaultTemplateName(const std::string& source) {
  const std::string base = baseName(source);
  const std::string ext = unicode::LowerSimple(docs::extOf(base));
  return !ext.empty() && base.ends_with(ext) ? base.substr(0, base.size() - ext.size()) : base;
}

// Each token in tokens has an entry in markers. Several text keys may lead to one token, so
// markers can be the smaller of the two.
struct Naming {
  std::map<std::string, std::string, std::less<>> tokens;  // text key -> token
  MarkerMap markers;
};

// Names every distinct text key in the order given: the sanitised custom
// name of its definition, else the next "FIELD_nnn".
Naming nameMarkers(const std::vector<pii::Entity>& naming,
                   const std::map<std::string, MarkerDef, std::less<>>& defs) {
  Naming out;
  int64_t counter = 0;
  for (const auto& e : naming) {
    const std::string key = pii::textKey(e.Text);
    // A text already named keeps its first token. One with an empty key gets none, and tokenRule
    // gives it the plain placeholder.
    if (key.empty() || out.tokens.contains(key)) continue;
    MarkerDef def;
    if (const auto it = defs.find(key); it != defs.end()) def = it->second;
    std::string name = sanitizeMarkerName(def.CustomName);
    if (name.empty()) {
      char field[32];
      // The counter moves only when no custom name is usable. With the texts A, B, C and a name
      // for B alone, A becomes FIELD_001 and C FIELD_002.
      std::snprintf(field, sizeof field, "FIELD_%03lld", static_cast<long long>(++counter));
      name = field;
    }
    const std::string token = tokenFor(name);
    out.tokens.emplace(key, token);
    // try_emplace leaves an existing marker alone, so a second text with the same name only points
    // to it.
    const auto [it, added] = out.markers.try_emplace(token, QUVAMarker{name, e.Label, def.Description});
    // Two texts given one name share its marker; the first keeps its label.
    if (!added && it->second.Description.empty()) it->second.Description = def.Description;
  }
  return out;
}

// The returned function refers to naming instead of copying it, so the Naming must outlive it;
// never pass a temporary.
pii::ReplacementFunc tokenRule(const Naming& naming) {
  return [&naming](const pii::Entity& e) {
    const auto it = naming.tokens.find(pii::textKey(e.Text));
    return it == naming.tokens.end() ? std::string(pii::kRedactedPlaceholder) : it->second;
  };
}

// The DOCX source with its entities replaced by their tokens, in base64;
// "" when it cannot be made (the template is then saved without it).
std::string embeddedCopy(const std::string& source, const std::string& text,
                         const std::vector<pii::Entity>& kept, const std::vector<pii::Entity>& side,
                         const Naming& naming) {
  try {
    PseudoDocxCopy copy;
    // Further occurrences of the texts are marked as in the template's
    // text, so no original is left where the text has a marker.
    std::vector<pii::Entity> body = kept;
    for (auto& e : pii::SweepMissedOccurrences(text, kept)) body.push_back(std::move(e));
    docs::RedactDOCXWithAncillaryEntities(source, copy.path(), body, tokenRule(naming), side);
    // Read back while copy is still in scope, since its destructor removes the file.
    return docs::Base64Encode(readWholeFile(copy.path()));
  } catch (const Error&) {
    return {};
  }
}

QUVATemplate loadTemplateFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw Error("stat " + path + ": " + errnoText(errno));
  // Checked before reading, so an oversized file is refused without loading it.
  if (info.st_size > kTemplateMaxBytes) {
    throw Error("template file too large (" + std::to_string(info.st_size) + " bytes, max " +
                std::to_string(kTemplateMaxBytes) + ")");
  }
  // One byte past the cap tells a file that grew since it was looked at.
  std::string bytes = readFilePrefix(path, static_cast<std::size_t>(kTemplateMaxBytes) + 1);
  QUVATemplate t;
  try {
    t = decodeTemplate(bytes, DecodeMode::Strict);
  } catch (const Error& e) {
    throw Error::Wrap("template decode", e);
  }
  // Strict decoding ignores data after the first JSON value, so a file that grew can decode well
  // from the prefix. The length is what shows it: 10485761 bytes read means the cap was passed.
  if (static_cast<int64_t>(bytes.size()) > kTemplateMaxBytes) {
    throw Error("template file exceeded " + std::to_string(kTemplateMaxBytes) + " byte cap during decode");
  }
  // After this, each marker token in the text has a marker, so PopulateTemplate can go by the map
  // alone for the text.
  augmentMarkersWithOrphanTokens(t);
  return t;
}

// Every non-overlapping occurrence of token in body, letter case ignored.
void addOccurrences(std::string_view body, std::string_view loweredBody, std::string_view token,
                    std::vector<pii::Entity>& out) {
  const std::string lowered = pii::lowerPreservingLength(token);
  // An empty token would match everywhere with a step of zero, and the loop would not end.
  if (lowered.empty()) return;
  for (std::size_t at = loweredBody.find(lowered); at != std::string_view::npos;
       at = loweredBody.find(lowered, at + lowered.size())) {
    // Offsets found in the lowered text are used on body, which holds only because lowering keeps
    // the length. For "[[PII_A]]" in "x [[pii_a]]" the entity runs from 2 to 11 and keeps the
    // spelling found in body.
    const auto start = static_cast<int64_t>(at);
    out.push_back(pii::Entity{"", std::string(body.substr(at, lowered.size())), start,
                              start + static_cast<int64_t>(lowered.size()), 0, "", ""});
  }
}

// The embedded copy with its tokens filled in, written to output.
void populateEmbeddedCopy(const QUVATemplate& t, const std::vector<MarkerReplacement>& entries,
                          const std::map<std::string, std::string>& values, const std::string& output) {
  std::string bytes;
  try {
    bytes = base64Decode(t.PseudoDocxBase64);
  } catch (const Error& e) {
    throw Error::Wrap("decode embedded docx", e);
  }
  const PseudoDocxCopy copy(bytes);
  // The file now holds the bytes, so the buffer is wiped as soon as the copy is made.
  security::ZeroString(&bytes);
  std::string body;
  try {
    body = docs::ExtractText(copy.path());
  } catch (const Error& e) {
    throw Error::Wrap("extract pseudo docx", e);
  }

  // A named object, because markers is a reference and needs something that lives as long as it
  // does.
  const MarkerMap none;
  const MarkerMap& markers = t.Markers ? *t.Markers : none;
  std::vector<std::string> tokens;
  for (const auto& [token, marker] : markers) tokens.push_back(token);
  // The document may hold tokens the map lacks, for example after UpdateTemplate stored a smaller
  // map. They are added once each, after the known ones.
  for (auto& token : findMarkerTokens(body)) {
    if (std::find(tokens.begin(), tokens.end(), token) == tokens.end()) tokens.push_back(std::move(token));
  }

  const std::string loweredBody = pii::lowerPreservingLength(body);
  std::vector<pii::Entity> offsets;
  for (const auto& token : tokens) addOccurrences(body, loweredBody, token, offsets);

  std::map<std::string, std::string, std::less<>> replacements;  // lower-cased token -> text
  // Keys go through textKey, the same form fill looks up, so a token found in other letter case
  // still gets its value. emplace keeps the first entry when two keys agree.
  for (const auto& e : entries) replacements.emplace(pii::textKey(e.Marker), e.Replacement);
  // A token without a marker has no entry in entries, so its value is taken from values directly.
  // With none given, or an empty one, fill returns the token as it was found.
  for (const auto& token : tokens) {
    if (markers.contains(token)) continue;
    if (const auto it = values.find(token); it != values.end() && !it->second.empty()) {
      replacements.emplace(pii::textKey(token), it->second);
    }
  }
  const pii::ReplacementFunc fill = [&replacements](const pii::Entity& e) {
    const auto it = replacements.find(pii::textKey(e.Text));
    return it == replacements.end() ? e.Text : it->second;
  };

  // These entities carry only a label and the token text, with zero offsets; the positions in
  // offsets belong to the extracted body text.
  std::vector<std::string> sorted = tokens;
  std::sort(sorted.begin(), sorted.end());
  std::vector<pii::Entity> side;
  for (const auto& token : sorted)
    side.push_back(pii::Entity{std::string(kTemplateMarkerLabel), token, 0, 0, 0, "", ""});

  docs::RedactDOCXWithAncillaryEntities(copy.path(), output, offsets, fill, side);
}

}  // namespace

std::string GetTemplatesDir(App&) {
  const std::string dir = homeDir() + "/Ordavix/templates";
  makeFolders(dir, 0755);
  return dir;
}

std::string SaveTemplate(App& app, const std::string& source, const std::vector<pii::Entity>& entities,
                         const std::string& markerDefs, const std::string& name) {
  ReclaimOnReturn reclaim;
  const auto defs = decodeMarkerDefs(markerDefs);
  std::string text;
  try {
    // The entity offsets are applied to this text, so they must have been taken from the same
    // extraction.
    text = docs::ExtractText(source);
  } catch (const Error& e) {
    throw Error::Wrap("extract", e);
  }
  const bool docx = hasSuffixFold(source, ".docx");
  std::vector<pii::Entity> side;
  if (docx) {
    try {
      side = detectAncillaryEntities(app, source);
    } catch (const Error& e) {
      throw Error::Wrap("scan ancillary parts", e);
    }
  }

  // Overlaps are dropped first and the rest sorted by start, so numbered names follow the order of
  // the text. The ancillary entities are appended and named after them.
  const std::vector<pii::Entity> kept = pii::sortEntitiesByStart(pii::PickNonOverlapping(entities));
  std::vector<pii::Entity> naming = kept;
  naming.insert(naming.end(), side.begin(), side.end());
  const Naming named = nameMarkers(naming, defs);

  QUVATemplate t;
  t.Version = 1;
  t.Created = security::rfc3339Now();
  t.SourceExt = sourceExtension(source);
  t.SourceName = baseName(source);
  // Tokens go in before the layout is encoded, because the offsets in kept refer to the raw text.
  // Encoding first would shift them: one tab becomes the seven characters "[[TAB]]" and moves all
  // that follows by six.
  t.PseudonymizedText = encodeLayout(pii::AnonymizeWith(text, kept, tokenRule(named)));
  t.Markers = named.markers;
  if (docx) t.PseudoDocxBase64 = embeddedCopy(source, text, kept, side, named);
  // Must stay after embeddedCopy, the last user of text.
  security::ZeroString(&text);

  const std::string encoded = encodeTemplate(t);
  const std::string dir = GetTemplatesDir(app);
  const std::string stem = name.empty() ? defaultTemplateName(source) : name;
  // The default name is checked as well, since a source such as "CON.docx" yields a reserved name.
  // The check must precede the path, which takes stem as it is.
  validateTemplateName(stem);
  const std::string path = dir + "/" + stem + std::string(kTemplateExt);
  writeFileReplacing(path, encoded, kTemplateTempPrefix);

  app.emitStatus(i18n::Service::Default().Tf("status_template_saved", {{"name", baseName(path)}}),
                 status::kOk);
  return path;
}

std::vector<TemplateInfo> ListTemplates(App& app) {
  std::vector<TemplateInfo> out;
  std::string dir;
  try {
    dir = GetTemplatesDir(app);
  } catch (const Error&) {
    return out;
  }
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) return out;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string entryName = entry->d_name;
    if (entryName.ends_with(kTemplateExt)) names.push_back(entryName);
  }
  ::closedir(folder);
  // readdir gives no fixed order; sorting makes the list the same each time.
  std::sort(names.begin(), names.end());

  for (const auto& fileName : names) {
    const std::string path = dir + "/" + fileName;
    struct stat info {};
    // lstat does not follow links, so a link is not taken for a folder here and its target is read
    // below.
    if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    try {
      // Lenient, so a file with unknown members is still listed, although LoadTemplate would
      // refuse it.
      const QUVATemplate t = decodeTemplate(readWholeFile(path), DecodeMode::Lenient);
      out.push_back(
          {fileName.substr(0, fileName.size() - kTemplateExt.size()), path, t.Created, t.SourceName});
    } catch (const Error&) {
      // An unreadable or damaged file is left out.
    }
  }
  return out;
}

QUVATemplate LoadTemplate(App&, const std::string& path) { return loadTemplateFile(path); }

void UpdateTemplate(App&, const std::string& path, const std::string& markersJSON) {
  QUVATemplate t;
  try {
    t = loadTemplateFile(path);
  } catch (const Error& e) {
    throw Error::Wrap("load template", e);
  }
  try {
    // Replaces the whole map rather than merging. A marker left out here comes back at the next
    // load, named after its token, if the token is still in the text.
    t.Markers = decodeMarkerMap(markersJSON);
  } catch (const Error& e) {
    throw Error::Wrap("parse markers", e);
  }
  try {
    writeFileReplacing(path, encodeTemplate(t), kTemplateTempPrefix);
  } catch (const Error& e) {
    throw Error::Wrap("write", e);
  }
}

void DeleteTemplate(App& app, const std::string& path) {
  const std::string dir = GetTemplatesDir(app);
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file = fs::absolute(fs::path(path).lexically_normal(), ec).lexically_normal();
  if (ec) throw Error("invalid path");
  const fs::path folder = fs::absolute(fs::path(dir).lexically_normal(), ec).lexically_normal();
  if (ec) throw Error("invalid templates directory");

  // Both paths are absolute and normalised, so ".." steps are already resolved.
  // "templates/../x.quva" becomes "../x.quva" relative to the folder and is refused, while a file
  // named "..x.quva" passes, since the test looks for "../" with its slash.
  const fs::path rel = file.lexically_relative(folder);
  const std::string relText = rel.string();
  if (rel.empty() || rel.is_absolute() || relText == ".." || relText.starts_with("../")) {
    throw Error("path outside templates directory");
  }
  // A link to a folder elsewhere inside the templates folder must not lead
  // the removal out of it: the file's folder, links resolved, must lie inside.
  char resolvedParent[PATH_MAX];
  char resolvedFolder[PATH_MAX];
  // Resolves the parent, not the file itself, so a template that is a link is judged by where the
  // link lies.
  if (::realpath(file.parent_path().c_str(), resolvedParent) != nullptr &&
      ::realpath(folder.c_str(), resolvedFolder) != nullptr) {
    const std::string inner = fs::path(resolvedParent).lexically_relative(resolvedFolder).string();
    if (inner.empty() || inner == ".." || inner.starts_with("../"))
      throw Error("path outside templates directory");
  }
  // The path judged is the path removed: as given, "link/.." could lead elsewhere.
  if (std::remove(file.c_str()) != 0) throw Error("remove " + path + ": " + errnoText(errno));
}

void PopulateTemplate(App&, const std::string& path, const std::map<std::string, std::string>& values,
                      const std::string& output) {
  ReclaimOnReturn reclaim;
  // Comes first, so an output equal to the template is refused before anything is read or written.
  guardNotSource("populate template", output, {path});
  const QUVATemplate t = loadTemplateFile(path);
  // Done before the output is written, so that the folder is already remembered if the write
  // breaks off and leaves a temporary file.
  recordOutputFileDir(output);

  std::vector<MarkerReplacement> entries;
  if (t.Markers) {
    for (const auto& [token, marker] : *t.Markers) {
      const auto it = values.find(token);
      // A marker with no value, or an empty one, is replaced by its own token and so stays visible
      // in the output.
      entries.push_back({token, it != values.end() && !it->second.empty() ? it->second : token});
    }
  }
  // decodeMarkerMap accepts any string as a token, so one may begin with another; the longer one
  // then stands first.
  sortLongestFirst(entries);

  if (hasSuffixFold(output, ".docx")) {
    if (!t.PseudoDocxBase64.empty()) {
      populateEmbeddedCopy(t, entries, values, output);
    } else {
      // No document was embedded, so the .docx is built from the text alone.
      docs::WriteTranslatedDOCX(output, decodeLayout(replaceInOnePass(t.PseudonymizedText, entries)));
    }
    return;
  }
  // Values go in before the layout is decoded, so a "[[TAB]]" inside a value also comes out as a
  // tab.
  writeFileReplacing(output, decodeLayout(replaceInOnePass(t.PseudonymizedText, entries)), kTextTempPrefix);
}

}  // namespace ordavix::app
