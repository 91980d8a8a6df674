// split, chunk: the span-model words and the word windows of stdin.
#include "internal/pii/words.h"

#include "internal/pii/tunables.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

Command split{"split", "split < text", [](Args& a) {
                a.done();
                auto out = nlohmann::ordered_json::array();
                for (const auto& w : pii::SplitWords(readStdin())) {
                  // The positions come from StartByte and EndByte here, but from StartChar and
                  // EndChar in chunk, so do not compare the two outputs without checking their
                  // units.
                  out.push_back({{"text", w.Text}, {"start", w.StartByte}, {"end", w.EndByte}});
                }
                printJson(out);
              }};

Command chunk{"chunk", "chunk [--max N] [--overlap N] < text", [](Args& a) {
                // Without options the window sizes are the engine's own constants, so changing
                // those changes this command's output too.
                long max = a.integer("max", pii::kWindowWords);
                long overlap = a.integer("overlap", pii::kWindowOverlap);
                a.done();
                // Checked before stdin is read. Zero is not refused here and goes on to the
                // Chunker as it is.
                if (max < 0) throw UsageError("--max must not be negative");
                pii::Chunker c{static_cast<int>(max), static_cast<int>(overlap)};
                auto out = nlohmann::ordered_json::array();
                for (const auto& w : c.ChunkText(readStdin())) {
                  out.push_back({{"text", w.Text}, {"start", w.StartChar}, {"end", w.EndChar}});
                }
                printJson(out);
              }};

}  // namespace
}  // namespace ordavix::probe
