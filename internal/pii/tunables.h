// The tunable numbers of detection in one place: the word windows of both
// models, the span model's limits, the secondary model's ensemble and the
// scores the rule detectors give their findings. Scores lie in 0..1 and meet
// the same per-label floors as model findings.
#pragma once

#include <cstdint>

namespace ordavix::pii {

// Word windows: each model sees the text in windows of this many words,
// neighbouring windows sharing the overlap (words as ChunkText counts them).
inline constexpr int kWindowWords = 140;
inline constexpr int kWindowOverlap = 15;

// The span model.
inline constexpr int64_t kMaxSpanWidth = 12;  // the widest span it scores, in words
inline constexpr double kMinSpanScore = 0.3;  // decoded spans below this are dropped

// The secondary model's ensemble.
inline constexpr double kNER2WeakBelow = 0.75;  // main findings below this need the secondary model's support
inline constexpr double kNER2ConfidentFrom = 0.9;  // secondary findings from this score on are added

// Expansion: findings below this score are widened less eagerly.
inline constexpr double kExpansionLowScore = 0.6;

// The scores of the rule detectors' findings.
namespace rule_score {
inline constexpr double kPattern = 0.95;  // credentials, secrets, amounts, dates, web and e-mail addresses
inline constexpr double kReferenceNumber = 0.9;
inline constexpr double kAmount = 1.0;          // a rounded number
inline constexpr double kAddress = 0.85;        // addresses, Swiss places as addresses, a city before a date
inline constexpr double kCompany = 0.85;        // companies by legal form
inline constexpr double kPublicBodyName = 0.9;  // Swiss and US public bodies by full name
inline constexpr double kPublicBodyAcronym = 0.88;
inline constexpr double kCourt = 0.88;
inline constexpr double kPlace = 0.9;        // countries and cities from the gazetteers
inline constexpr double kSwissPlace = 0.88;  // a Swiss place in a compound name ("Kanton Zürich")
inline constexpr double kLicensePlate = 0.92;
inline constexpr double kTitledPerson = 0.8;
inline constexpr double kKeywordOrganisation = 0.5;
inline constexpr double kProtectedCategory = 0.85;  // religion and sexual orientation terms
inline constexpr double kQuotedOrganisation = 0.7;
}  // namespace rule_score

}  // namespace ordavix::pii
