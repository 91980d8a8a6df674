#include "internal/docs/pdf_page_text.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "internal/base/error.h"
#include "internal/docs/package_limits.h"
#include "internal/docs/pdf_fonts.h"
#include "internal/docs/pdf_streams.h"

namespace ordavix::docs {

namespace {

constexpr int kMaxFormDepth = 12;

using Font = std::shared_ptr<const FontDecoder>;

struct TextTooLong {};

// Shared by the page and the forms it draws.
struct PageState {
  std::string out;
  // Decoded content bytes still allowed for this page, forms drawn included,
  // so that a form drawn again and again cannot make the page endless.
  std::size_t budget = kMaxEntryUncompressed;
  std::map<QPDFObjGen, Font> fonts;  // decoders by font object
  std::set<QPDFObjGen> activeForms;  // forms being read (a form drawing itself is skipped)
};

// Parses decoded content through the callbacks: qpdf reads content only from
// stream objects, so the bytes go into a new in-memory stream of the same
// document (never written anywhere).
void parseBounded(QPDF* pdf, std::string content, QPDFObjectHandle::ParserCallbacks& callbacks) {
  auto stream = QPDFObjectHandle::newStream(pdf, std::move(content));
  stream.parseAsContents(&callbacks);
}

class TextCollector : public QPDFObjectHandle::ParserCallbacks {
 public:
  TextCollector(PageState& page, QPDFObjectHandle resources, Font font, int depth)
      : page_(page), resources_(resources), font_(std::move(font)), depth_(depth) {}

  void handleObject(QPDFObjectHandle obj) override {
    if (!obj.isOperator()) {
      operands_.push_back(obj);
      return;
    }
    std::string op = obj.getOperatorValue();
    run(op);
    operands_.clear();
  }
  void handleEOF() override {}

 private:
  void run(const std::string& op) {
    if (op == "BT" || op == "Td" || op == "TD" || op == "T*") {
      append("\n");
    } else if (op == "Tf") {
      if (!operands_.empty() && operands_[0].isName()) font_ = fontNamed(operands_[0].getName());
    } else if (op == "Tj") {
      if (operands_.size() == 1) show(operands_[0]);
    } else if (op == "'") {
      append("\n");
      if (operands_.size() == 1) show(operands_[0]);
    } else if (op == "\"") {
      append("\n");
      if (operands_.size() == 3) show(operands_[2]);
    } else if (op == "TJ") {
      if (operands_.size() == 1 && operands_[0].isArray()) {
        for (auto& item : operands_[0].getArrayAsVector()) show(item);
      }
    } else if (op == "q") {
      saved_.push_back(font_);
    } else if (op == "Q") {
      if (!saved_.empty()) {
        font_ = saved_.back();
        saved_.pop_back();
      }
    } else if (op == "Do") {
      if (operands_.size() == 1 && operands_[0].isName()) drawForm(operands_[0].getName());
    }
  }

  void append(std::string_view s) {
    if (page_.out.size() + s.size() > kMaxEntryUncompressed) throw TextTooLong{};
    page_.out.append(s);
  }

  void show(QPDFObjectHandle s) {
    if (!s.isString()) return;
    std::string text;
    if (font_) font_->Append(s.getStringValue(), text);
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
    // Decoders are built once per font object (or, for a font written
    // directly into the resources, once per name in this scope).
    auto key = dict.getObjGen();
    if (!key.isIndirect()) {
      auto& cached = directFonts_[name];
      if (!cached) cached = FontDecoder::FromFont(dict);
      return cached;
    }
    auto& cached = page_.fonts[key];
    if (!cached) cached = FontDecoder::FromFont(dict);
    return cached;
  }

  void drawForm(const std::string& name) {
    auto xobj = resource("/XObject", name);
    if (!xobj.isFormXObject() || depth_ >= kMaxFormDepth) return;
    auto key = xobj.getObjGen();
    if (!page_.activeForms.insert(key).second) return;
    auto formResources = xobj.getDict().getKey("/Resources");
    TextCollector inner(page_, formResources.isDictionary() ? formResources : resources_, font_,
                        depth_ + 1);
    std::string content = DecodedStream(xobj, page_.budget);
    page_.budget -= content.size();
    parseBounded(xobj.getOwningQPDF(), std::move(content), inner);
    page_.activeForms.erase(key);
  }

  PageState& page_;
  QPDFObjectHandle resources_;
  Font font_;
  int depth_;
  std::vector<QPDFObjectHandle> operands_;
  std::vector<Font> saved_;
  std::map<std::string, Font> directFonts_;
};

}  // namespace

std::string pagePlainText(QPDFPageObjectHelper& page) {
  PageState state;
  try {
    TextCollector collector(state, page.getAttribute("/Resources", false), nullptr, 0);
    std::string content = DecodedPageContents(page, state.budget);
    state.budget -= content.size();
    parseBounded(page.getObjectHandle().getOwningQPDF(), std::move(content), collector);
  } catch (const TextTooLong&) {
    throw Error("parser panic: page text exceeds " + std::to_string(kMaxEntryUncompressed) +
                " bytes");
  } catch (const Error& e) {
    if (e.Is(kStreamTooLarge)) {
      throw Error("parser panic: decoded content exceeds " + std::to_string(kMaxEntryUncompressed) +
                  " bytes");
    }
    throw Error::Wrap("parser panic", e);
  } catch (const std::exception& e) {
    throw Error(std::string("parser panic: ") + e.what());
  }
  return std::move(state.out);
}

}  // namespace ordavix::docs
