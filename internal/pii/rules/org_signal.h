// entityHasOrgSignal: whether a name reads as an organisation — one of its
// words is an organisation keyword (Bank, Stiftung, Tribunal, ...) or it
// carries a company legal form (AG, GmbH, S.p.A., Ltd, ...).
//
//   entityHasOrgSignal("Zürcher Kantonalbank")  // false: "kantonalbank" is no keyword by itself
//   entityHasOrgSignal("Muster AG")             // true: legal form
//
// Words are runs between Unicode white space, looked up in their
// normaliseWord form. Pure; reads only the shared rule tables; thread-safe.
#pragma once

#include <string_view>

namespace ordavix::pii {

bool entityHasOrgSignal(std::string_view text);

}  // namespace ordavix::pii
