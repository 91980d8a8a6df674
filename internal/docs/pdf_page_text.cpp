#include "internal/docs/pdf_page_text.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "internal/base/error.h"
#include "internal/docs/package_limits.h"
#include "internal/docs/pdf_fonts.h"

namespace ordavix::docs {

namespace {

constexpr int kMaxFormDepth = 12;

using Font = std::shared_ptr<const FontDecoder>;

struct TextTooLong {};

// Shared by the page and the forms it draws.
struct PageState {
  std::string out;
  std::map<QPDFObjGen, Font> fonts;  // decoders by font object
  std::set<QPDFObjGen> activeForms;  // forms being read (a form drawing itself is skipped)
};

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
    auto key = dict.getObjGen();
    if (key.isIndirect()) {
      if (auto it = page_.fonts.find(key); it != page_.fonts.end()) return it->second;
    }
    Font f = FontDecoder::FromFont(dict);
    if (key.isIndirect()) page_.fonts.emplace(key, f);
    return f;
  }

  void drawForm(const std::string& name) {
    auto xobj = resource("/XObject", name);
    if (!xobj.isFormXObject() || depth_ >= kMaxFormDepth) return;
    auto key = xobj.getObjGen();
    if (!page_.activeForms.insert(key).second) return;
    auto formResources = xobj.getDict().getKey("/Resources");
    TextCollector inner(page_, formResources.isDictionary() ? formResources : resources_, font_,
                        depth_ + 1);
    xobj.parseAsContents(&inner);
    page_.activeForms.erase(key);
  }

  PageState& page_;
  QPDFObjectHandle resources_;
  Font font_;
  int depth_;
  std::vector<QPDFObjectHandle> operands_;
  std::vector<Font> saved_;
};

}  // namespace

std::string pagePlainText(QPDFPageObjectHelper& page) {
  PageState state;
  try {
    TextCollector collector(state, page.getAttribute("/Resources", false), nullptr, 0);
    page.parseContents(&collector);
  } catch (const TextTooLong&) {
    throw Error("parser panic: page text exceeds " + std::to_string(kMaxEntryUncompressed) +
                " bytes");
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw Error(std::string("parser panic: ") + e.what());
  }
  return std::move(state.out);
}

}  // namespace ordavix::docs
