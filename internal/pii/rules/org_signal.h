// The organisation-signal test: whether a text reads as the name of an
// organisation by its own words, without a model's say-so.
//
//   entityHasOrgSignal("Rossi Costruzioni S.r.l.")  // true: a legal-form suffix
//   entityHasOrgSignal("Banca Popolare")            // true when "banca" is an organisation keyword
//   entityHasOrgSignal("Mario Rossi")               // false
//
// Used by the secondary-model ensemble (an organisation with a signal is
// never vetoed) and by entity expansion. Pure; reads only the read-only rule
// tables; thread-safe.
#pragma once

#include <string_view>

namespace ordavix::pii {

// True when some white-space separated word, normalised, is one of
// orgKeywords, or else when companySuffixPattern matches anywhere in text.
bool entityHasOrgSignal(std::string_view text);

}  // namespace ordavix::pii
