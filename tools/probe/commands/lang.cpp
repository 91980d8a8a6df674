// lang: the language guess of stdin.
#include "internal/pii/language.h"
#include "tools/probe/probe.h"

namespace ordavix::probe {
namespace {

Command lang{"lang", "lang < text", [](Args& a) {
               a.done();
               printJson(pii::DetectLanguage(readStdin()));
             }};

}  // namespace
}  // namespace ordavix::probe
