#include "internal/docs/pdf_streams.h"

#include <qpdf/Pipeline.hh>
#include <vector>

#include "internal/base/error.h"

namespace ordavix::docs {

namespace {

struct LimitPassed {};

// Appends what it is given to a string, refusing to pass the limit.
class LimitedSink : public Pipeline {
 public:
  LimitedSink(std::string& out, std::size_t limit)
      : Pipeline("bounded sink", nullptr), out_(out), limit_(limit) {}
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
  if (!ok) throw Error("cannot decode stream", kStreamUndecodable);
  return out;
}

std::string DecodedPageContents(QPDFObjectHandle page, std::size_t limit) {
  // Joined as qpdf joins them (a line feed after a stream that does not end
  // in one), but each stream piped straight into the bounded sink: qpdf's own
  // joining collects all of them in memory first.
  QPDFObjectHandle contents = page.getKey("/Contents");
  std::vector<QPDFObjectHandle> streams;
  if (contents.isStream()) {
    streams.push_back(contents);
  } else if (contents.isArray()) {
    for (int i = 0, n = contents.getArrayNItems(); i < n; ++i) {
      QPDFObjectHandle item = contents.getArrayItem(i);
      if (item.isStream()) streams.push_back(item);
    }
  }
  std::string out;
  LimitedSink sink(out, limit);
  bool newline = false;
  for (auto& stream : streams) {
    if (newline) {
      if (out.size() + 1 > limit) throw tooLarge(limit);
      out += '\n';
    }
    bool ok = false;
    try {
      ok = stream.pipeStreamData(&sink, 0, qpdf_dl_specialized, true);
    } catch (const LimitPassed&) {
    }
    if (sink.exceeded) throw tooLarge(limit);
    if (!ok) {
      throw Error("content stream (content stream object " + std::to_string(stream.getObjectID()) + " " +
                      std::to_string(stream.getGeneration()) + "): errors while decoding content stream",
                  kStreamUndecodable);
    }
    newline = out.empty() || out.back() != '\n';
  }
  return out;
}

}  // namespace ordavix::docs
