/*
 * Extracts the plain text of one PDF page by following its content operators. pagePlainText()
 * decodes the content, charges it to a budget and feeds it to a TextCollector, which tracks the
 * current font, adds decoded strings and line breaks to one output, and starts a nested collector
 * for each form it draws. Page and forms share one PageState; fonts, maps and form contents are
 * cached in the document's state, where later pages find them.
 */
#include "internal/docs/pdf_page_text.h"

#include <algorithm>
#include <set>
#include <vector>

#include "internal/base/error.h"
#include "internal/docs/pdf_content.h"
#include "internal/docs/pdf_fonts.h"
#include "internal/docs/pdf_limits.h"
#include "internal/docs/pdf_streams.h"

namespace ordavix::docs {

namespace {

using Font = std::shared_ptr<const FontDecoder>;
using Kind = PdfOperand::Kind;

// The decoded bytes that one page may still use, and the document with it.
class Budget {
 public:
  explicit Budget(PdfReadStats& doc) : doc_(doc) {}

  // The unsigned subtractions do not wrap because content is added only within the room left:
  // charge() tests it and loadMap() decodes under it.
  std::uint64_t room() const { return std::min(kMaxPageContentBytes - page_, documentRoom()); }
  std::uint64_t documentRoom() const { return kMaxDocumentContentBytes - doc_.ContentBytes; }

  void charge(std::uint64_t n) {
    // Tested before either counter moves, so a refused charge leaves both as they were.
    if (n > room()) throw exceeded();
    page_ += n;
    doc_.ContentBytes += n;
  }
  // The error of the bound that room() met.
  Error exceeded() const {
    // Ask for this before the counters change. With 536870000 bytes of the document used, 912 are
    // left, fewer than a fresh page has, so the document's bound is named. On a tie it is the
    // page's, which fails that page alone.
    if (documentRoom() < kMaxPageContentBytes - page_) {
      return Error(
          "decoded content of the document exceeds " + std::to_string(kMaxDocumentContentBytes) + " bytes",
          kPdfDocumentLimit);
    }
    return Error("decoded content exceeds " + std::to_string(kMaxPageContentBytes) + " bytes", kPdfPageLimit);
  }

 private:
  PdfReadStats& doc_;
  std::uint64_t page_ = 0;
};

// A stream decoded within `limit` bytes; `tooLarge` is thrown when it would pass them.
std::string decodedWithin(QPDFObjectHandle stream, std::uint64_t limit, const Error& tooLarge) {
  try {
    return DecodedStream(stream, static_cast<std::size_t>(limit));
  } catch (const Error& e) {
    // The decoder sees only a number; the caller knows which bound the number came from and passes
    // the matching error in.
    if (e.Is(kStreamTooLarge)) throw tooLarge;
    throw;
  }
}

// Shared by the page and the forms it draws.
struct PageState {
  // The budget refers to the document's own counters, so what this page uses lowers the room of
  // the next.
  PageState(PdfTextState& d) : doc(d), budget(d.stats) {}
  PdfTextState& doc;
  Budget budget;
  std::string out;
  std::set<QPDFObjGen> activeForms;  // forms being read (a form drawing itself is skipped)
};

// The page's resources, inherited from the page tree when the page has none.
QPDFObjectHandle inheritedResources(QPDFObjectHandle page) {
  // Counting the steps ends the climb when /Parent entries form a circle; at most 257 nodes are
  // looked at.
  for (std::size_t up = 0; up <= kMaxNesting && page.isDictionary(); ++up) {
    QPDFObjectHandle r = page.getKey("/Resources");
    if (r.isDictionary()) return r;
    page = page.getKey("/Parent");
  }
  return QPDFObjectHandle::newNull();
}

// The ToUnicode map of a stream, parsed once per document; its entries count
// against the map's bound and the document's.
std::shared_ptr<const ToUnicodeMap> loadMap(PageState& page, QPDFObjectHandle stream) {
  PdfTextState& doc = page.doc;
  QPDFObjGen key = stream.getObjGen();
  if (key.isIndirect()) {
    if (auto it = doc.maps.find(key); it != doc.maps.end()) return it->second;
  }
  std::uint64_t room = page.budget.documentRoom();
  std::string cmap;
  try {
    // The limit is the smaller of the map's own bound and what the document has left, and the
    // error names the one that applies.
    cmap = decodedWithin(
        stream, std::min<std::uint64_t>(kMaxToUnicodeBytes, room),
        room < kMaxToUnicodeBytes
            ? page.budget.exceeded()
            : Error("ToUnicode map exceeds " + std::to_string(kMaxToUnicodeBytes) + " bytes", kPdfPageLimit));
  } catch (const Error& e) {
    if (e.Is(kStreamUndecodable)) return nullptr;  // the font's encoding is all we have
    throw;
  }
  doc.stats.ContentBytes += cmap.size();  // the map's bytes count for the document, not the page
  std::size_t docRoom = kMaxDocumentToUnicodeEntries - doc.stats.ToUnicodeEntries;
  std::size_t limit = std::min(kMaxToUnicodeEntries, docRoom);
  auto map = std::make_shared<ToUnicodeMap>(ToUnicodeMap::Parse(cmap, limit));
  // With 3500000 entries already read, docRoom and limit are 500000, so a map of 500001 stops the
  // document although a single map may have 1000000.
  if (map->Entries() > limit) {
    if (docRoom < kMaxToUnicodeEntries) {
      throw Error("ToUnicode maps of the document have more than " +
                      std::to_string(kMaxDocumentToUnicodeEntries) + " entries",
                  kPdfDocumentLimit);
    }
    throw Error("ToUnicode map has more than " + std::to_string(kMaxToUnicodeEntries) + " entries",
                kPdfPageLimit);
  }
  doc.stats.ToUnicodeEntries += map->Entries();
  ++doc.stats.ToUnicodeMapsParsed;
  // Stored after the checks, so the cache holds only maps that kept within their bounds.
  if (key.isIndirect()) doc.maps.emplace(key, map);
  return map;
}

// Runs the operators of one content stream. Each collector has its own font and its own q/Q stack,
// so a form's changes do not reach the stream that draws it.
class TextCollector {
 public:
  TextCollector(PageState& page, QPDFObjectHandle resources, Font font, int depth)
      : page_(page), resources_(resources), font_(std::move(font)), depth_(depth) {}

  void read(std::string_view content) {
    ParseContent(content,
                 [this](std::string_view op, const std::vector<PdfOperand>& args) { run(op, args); });
  }

 private:
  void run(std::string_view op, const std::vector<PdfOperand>& args) {
    // Each of these adds a line break, so several in a row leave empty lines in the text.
    if (op == "BT" || op == "Td" || op == "TD" || op == "T*") {
      append("\n");
    } else if (op == "Tf") {
      // A name that is not in the resources sets the font to null, and the strings after it add
      // nothing instead of being read with the previous font.
      if (!args.empty() && args[0].kind == Kind::name) font_ = fontNamed(args[0].value);
    } else if (op == "Tj") {
      if (args.size() == 1) show(args[0]);
    } else if (op == "'") {
      append("\n");
      if (args.size() == 1) show(args[0]);
    } else if (op == "\"") {
      append("\n");
      // The first two operands are word and character spacing; the text is the third.
      if (args.size() == 3) show(args[2]);
    } else if (op == "TJ") {
      if (args.size() == 1 && args[0].kind == Kind::array) {
        // The numbers between the strings only shift them and are dropped by show(): [(a) -200
        // (b)] gives "ab".
        for (const auto& item : args[0].items) show(item);
      }
    } else if (op == "q") {
      // Of the graphics state only the font is saved, as nothing else in it matters to this class.
      saved_.push_back(font_);
    } else if (op == "Q") {
      // A Q without its q leaves the current font in place.
      if (!saved_.empty()) {
        font_ = saved_.back();
        saved_.pop_back();
      }
    } else if (op == "Do") {
      if (args.size() == 1 && args[0].kind == Kind::name) drawForm(args[0].value);
    }
  }

  void append(std::string_view s) {
    // The text needs a bound besides that of the content, because a map can turn one short code
    // into a long text.
    if (page_.out.size() + s.size() > kMaxPageContentBytes) {
      throw Error("page text exceeds " + std::to_string(kMaxPageContentBytes) + " bytes", kPdfPageLimit);
    }
    page_.out.append(s);
  }

  void show(const PdfOperand& s) {
    if (s.kind != Kind::string) return;
    std::string text;
    if (font_) font_->Append(s.value, text);
    append(text);
  }

  QPDFObjectHandle resource(const char* kind, const std::string& name) {
    if (!resources_.isDictionary()) return QPDFObjectHandle::newNull();
    auto dict = resources_.getKey(kind);
    return dict.isDictionary() ? dict.getKey(name) : QPDFObjectHandle::newNull();
  }

  Font fontNamed(const std::string& name) {
    auto dict = resource("/Font", name);
    if (!dict.isDictionary()) return nullptr;
    auto maps = [this](QPDFObjectHandle stream) { return loadMap(page_, stream); };
    // Decoders are built once per font object in the document (or, for a
    // font written directly into the resources, once per name in this scope).
    auto key = dict.getObjGen();
    if (!key.isIndirect()) {
      // The name is enough as a key, since the resources of a collector do not change.
      auto& cached = directFonts_[name];
      if (!cached) cached = FontDecoder::FromFont(dict, maps);
      return cached;
    }
    // The reference stays good while FromFont() runs, because loading a map adds to doc.maps, not
    // to doc.fonts. If it throws, the entry left behind is null and the next call builds it.
    auto& cached = page_.doc.fonts[key];
    if (!cached) cached = FontDecoder::FromFont(dict, maps);
    return cached;
  }

  // The form's content, decoded the first time any page draws it.
  std::shared_ptr<const std::string> formContent(QPDFObjectHandle form) {
    auto key = form.getObjGen();
    if (key.isIndirect()) {
      if (auto it = page_.doc.forms.find(key); it != page_.doc.forms.end()) return it->second;
    }
    // Nothing is charged here: drawForm() charges the size at each draw, whether the content was
    // cached or not.
    auto content = std::make_shared<const std::string>(
        decodedWithin(form, page_.budget.room(), page_.budget.exceeded()));
    ++page_.doc.stats.FormsDecoded;
    if (key.isIndirect()) page_.doc.forms.emplace(key, content);
    return content;
  }

  void drawForm(const std::string& name) {
    auto xobj = resource("/XObject", name);
    // The page has depth 0, so forms nest 12 deep; a deeper one is skipped without an error,
    // before anything is decoded or charged.
    if (!xobj.isFormXObject() || depth_ >= kMaxFormDepth) return;
    auto key = xobj.getObjGen();
    if (!page_.activeForms.insert(key).second) return;
    std::shared_ptr<const std::string> content = formContent(xobj);
    // At 64 bytes for the smallest draw, a page's 104857600 bytes allow at most 1638400 draws.
    page_.budget.charge(std::max<std::uint64_t>(content->size(), kMinFormDrawBytes));
    ++page_.doc.stats.FormDraws;
    auto formResources = xobj.getDict().getKey("/Resources");
    // A form without /Resources looks names up in those of its caller, and it starts with the
    // caller's current font.
    TextCollector inner(page_, formResources.isDictionary() ? formResources : resources_, font_, depth_ + 1);
    inner.read(*content);
    // Lets the page draw the same form again later. A throw skips this line, which does no harm
    // because the set ends with the page.
    page_.activeForms.erase(key);
  }

  PageState& page_;
  QPDFObjectHandle resources_;
  Font font_;
  int depth_;
  std::vector<Font> saved_;
  std::map<std::string, Font> directFonts_;
};

}  // namespace

std::string pagePlainText(QPDFObjectHandle page, PdfTextState& doc) {
  PageState state(doc);
  try {
    std::string content;
    try {
      content = DecodedPageContents(page, static_cast<std::size_t>(state.budget.room()));
    } catch (const Error& e) {
      if (e.Is(kStreamTooLarge)) throw state.budget.exceeded();
      throw;
    }
    state.budget.charge(content.size());
    TextCollector collector(state, inheritedResources(page), nullptr, 0);
    collector.read(content);
  } catch (const Error& e) {
    // These pass unchanged because their kind tells the caller whether one page fails or the whole
    // extraction stops.
    if (e.Is(kPdfPageLimit) || e.Is(kPdfDocumentLimit)) throw;
    throw Error::Wrap("parser panic", e);
  } catch (const std::exception& e) {
    throw Error(std::string("parser panic: ") + e.what());
  }
  // A member is not moved implicitly on return; the explicit move saves copying the text.
  return std::move(state.out);
}

}  // namespace ordavix::docs
