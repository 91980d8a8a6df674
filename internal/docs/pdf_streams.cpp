#include "internal/docs/pdf_streams.h"

#include <qpdf/Pipeline.hh>

#include "internal/base/error.h"

namespace ordavix::docs {

namespace {

struct LimitPassed {};

// Appends what it is given to a string, refusing to pass the limit.
class LimitedSink : public Pipeline {
 public:
  LimitedSink(std::string& out, std::size_t limit) : Pipeline("bounded sink", nullptr), out_(out), limit_(limit) {}
  void write(unsigned char const* data, size_t len) override {
    if (out_.size() + len > limit_) {
      exceeded = true;
      throw LimitPassed{};
    }
    out_.append(reinterpret_cast<const char*>(data), len);
  }
  void finish() override {}
  bool exceeded = false;

 private:
  std::string& out_;
  std::size_t limit_;
};

Error tooLarge(std::size_t limit) {
  return Error("stream data exceeds " + std::to_string(limit) + " bytes", kStreamTooLarge);
}

}  // namespace

std::string DecodedStream(QPDFObjectHandle stream, std::size_t limit) {
  std::string out;
  LimitedSink sink(out, limit);
  bool ok = false;
  try {
    ok = stream.pipeStreamData(&sink, 0, qpdf_dl_specialized, true);
  } catch (const LimitPassed&) {
  }
  // qpdf may catch our exception itself and report a failed decoding.
  if (sink.exceeded) throw tooLarge(limit);
  if (!ok) throw Error("cannot decode stream");
  return out;
}

std::string DecodedPageContents(QPDFPageObjectHelper& page, std::size_t limit) {
  std::string out;
  LimitedSink sink(out, limit);
  try {
    page.pipeContents(&sink);
  } catch (const LimitPassed&) {
  } catch (const std::exception&) {
    if (!sink.exceeded) throw;
  }
  if (sink.exceeded) throw tooLarge(limit);
  return out;
}

}  // namespace ordavix::docs
