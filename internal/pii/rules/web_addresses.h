// Web addresses, IP addresses and e-mail addresses.
//
//   MergeResult r = DetectEmails(text, entities);   // "email", 0.95
//   entities = sortEntitiesByStart(std::move(r.Merged));
//
// DetectURLs ("website") merges with replaceContainedEntities, so it gives
// way to protected findings; DetectIPs ("ip address") and DetectEmails
// ("email") remove every entity their findings overlap, whatever its label.
// Offsets are byte offsets into `text`. Pure over read-only tables;
// thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "internal/pii/entity.h"
#include "internal/pii/rules/merge_result.h"

namespace ordavix::pii {

// Addresses with a scheme, then www-led ones; trailing , . ) ; ] trimmed.
MergeResult DetectURLs(std::string_view text, const std::vector<Entity>& entities);
// IPv4 and three IPv6 forms; all candidates are added, even overlapping ones.
MergeResult DetectIPs(std::string_view text, const std::vector<Entity>& entities);
// The address of each emailPattern match, without the character before it.
MergeResult DetectEmails(std::string_view text, const std::vector<Entity>& entities);

}  // namespace ordavix::pii
