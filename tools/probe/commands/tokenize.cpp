// tokenize: the encoding of stdin by a tokenizer.json file.
#include "lexwire-src/tokenizer/tokenizer.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

// The tokenizer file is loaded before stdin is read, so a failure to load it does not wait for
// input. Without --specials the encoder gets false for that argument.
Command tokenize{"tokenize", "tokenize --tokenizer FILE [--specials] < text", [](Args& a) {
                   std::string file = a.require("tokenizer");
                   bool specials = a.flag("specials");
                   a.done();
                   lexwire::Tokenizer t = lexwire::Tokenizer::FromFile(file);
                   // The options ask for the offsets and the two masks that are printed below next
                   // to the ids.
                   lexwire::Encoding e = t.EncodeWithOptionsErr(
                       readStdin(), specials,
                       {lexwire::WithReturnOffsets(), lexwire::WithReturnAttentionMask(),
                        lexwire::WithReturnSpecialTokensMask()});
                   auto offsets = nlohmann::ordered_json::array();
                   // Two numbers in braces become a JSON array, so a token from 0 to 5 is printed
                   // as [0,5].
                   for (const auto& o : e.Offsets) offsets.push_back({o.Start, o.End});
                   printJson({{"ids", e.IDs},
                              {"offsets", offsets},
                              {"attention_mask", e.AttentionMask},
                              {"special_tokens_mask", e.SpecialTokensMask}});
                 }};

}  // namespace
}  // namespace ordavix::probe
