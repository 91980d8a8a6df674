/*
 * Turns the bytes of a decoded content stream into handler calls, one for each operator outside
 * inline images, with the operands read before it. A loop takes tokens from qpdf's tokenizer;
 * values collect in a list, or in the innermost container still open, until a word token arrives,
 * which is handed over with the list and empties it. The tokenizer, the white-space skip and the
 * inline image skip share one input position, so each must leave it where the next can go on.
 */
#include "internal/docs/pdf_content.h"

#include <cstdio>
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include "internal/base/error.h"
#include "internal/docs/pdf_limits.h"

namespace ordavix::docs {
namespace {

using Token = QPDFTokenizer::Token;
using Kind = PdfOperand::Kind;

class ContentReader {
 public:
  ContentReader(std::string_view content, const OperatorHandler& onOperator)
      // qpdf reads the bytes in place: the buffer does not own them.
      : content_(content),
        buffer_(reinterpret_cast<unsigned char*>(const_cast<char*>(content.data())), content.size()),
        input_(std::make_shared<BufferInputSource>("content", &buffer_)),
        onOperator_(onOperator) {
    tokens_.allowEOF();
  }

  void run() {
    while (true) {
      skipWhiteSpace();
      // The last argument lets a malformed token come back as tt_bad, to be passed over, instead
      // of throwing.
      Token t = tokens_.readToken(input_, "content", true);
      switch (t.getType()) {
        case QPDFTokenizer::tt_eof:
          return;
        case QPDFTokenizer::tt_array_open:
          open(Kind::array);
          break;
        case QPDFTokenizer::tt_dict_open:
          open(Kind::dict);
          break;
        case QPDFTokenizer::tt_array_close:
        case QPDFTokenizer::tt_dict_close:
          close();
          break;
        case QPDFTokenizer::tt_integer:
        case QPDFTokenizer::tt_real:
          add(Kind::number, t.getValue());
          break;
        case QPDFTokenizer::tt_string:
          add(Kind::string, t.getValue());
          break;
        case QPDFTokenizer::tt_name:
          add(Kind::name, t.getValue());
          break;
        case QPDFTokenizer::tt_bool:
        case QPDFTokenizer::tt_null:
          // true, false and null keep a place in the list, since a handler goes by the number and
          // position of its operands.
          add(Kind::other, "");
          break;
        case QPDFTokenizer::tt_word:
          word(t.getValue());
          break;
        default:
          break;  // bad tokens, braces: nothing to show
      }
    }
  }

 private:
  // Long runs of white space (a page of zero bytes) are skipped here, byte
  // by byte in memory, rather than through the tokenizer's input source.
  void skipWhiteSpace() {
    auto at = static_cast<std::size_t>(input_->tell());
    std::size_t from = at;
    while (at < content_.size()) {
      char c = content_[at];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != '\0') break;
      ++at;
    }
    if (at != from) input_->seek(static_cast<qpdf_offset_t>(at), SEEK_SET);
  }

  void count() {
    // The 100000th operand still passes and the next one throws. A container counts as one besides
    // its items, so [1 2] counts as 3.
    if (++count_ > kMaxOperands) {
      throw Error("content operator has more than " + std::to_string(kMaxOperands) + " operands",
                  kPdfPageLimit);
    }
  }

  void open(Kind kind) {
    // Tested before the push: 256 containers may be open at once, a 257th throws.
    if (open_.size() >= kMaxNesting) {
      throw Error(
          "content nests arrays and dictionaries deeper than " + std::to_string(kMaxNesting) + " levels",
          kPdfPageLimit);
    }
    count();
    PdfOperand o;
    o.kind = kind;
    open_.push_back(std::move(o));
  }

  void close() {
    if (open_.empty()) return;
    // Either closing token ends the innermost container, whatever its kind. It leaves open_ before
    // place() runs, so that place() finds its parent, or operands_, as the target.
    PdfOperand done = std::move(open_.back());
    open_.pop_back();
    place(std::move(done));
  }

  void add(Kind kind, const std::string& value) {
    count();
    PdfOperand o;
    o.kind = kind;
    o.value = value;
    place(std::move(o));
  }

  void place(PdfOperand o) {
    if (open_.empty()) {
      operands_.push_back(std::move(o));
    } else {
      open_.back().items.push_back(std::move(o));
    }
  }

  void word(const std::string& op) {
    // Open containers go with their items, so "[(a) Tj" reaches the handler with no operands.
    open_.clear();  // an operator inside an array ends it
    if (op == "BI") {
      skipInlineImage();
    } else {
      onOperator_(op, operands_);
    }
    // The handler's reference to the operands is good only during its call, as the list is emptied
    // here for the next operator.
    operands_.clear();
    count_ = 0;
  }

  // BI <key value pairs> ID <one white-space byte> <data> EI
  void skipInlineImage() {
    while (true) {
      Token t = tokens_.readToken(input_, "content", true);
      if (t.getType() == QPDFTokenizer::tt_eof) return;
      if (t.getType() == QPDFTokenizer::tt_word && t.getValue() == "ID") break;
    }
    char separator;
    // The search for EI starts at the current position, so the separator must be consumed first.
    input_->read(&separator, 1);
    tokens_.expectInlineImage(input_);
    tokens_.readToken(input_, "content", true);  // the data, up to EI
  }

  std::string_view content_;
  Buffer buffer_;
  std::shared_ptr<InputSource> input_;
  // Held by reference, like the bytes behind content_: both must outlive the reader, which
  // ParseContent() ensures by finishing the run within its own call.
  const OperatorHandler& onOperator_;
  QPDFTokenizer tokens_;
  std::vector<PdfOperand> operands_;
  std::vector<PdfOperand> open_;  // arrays and dictionaries not closed yet
  std::size_t count_ = 0;         // operands of the coming operator, nested ones included
};

}  // namespace

void ParseContent(std::string_view content, const OperatorHandler& onOperator) {
  ContentReader(content, onOperator).run();
}

}  // namespace ordavix::docs
