// The rule steps of the post-processing order, the filter and expansion, as
// the post-processing calls them. Each family of rules declares its steps in
// its own header; this one gathers them:
//
//   reference_dates.h      reference numbers, amounts, dates, a city before a date
//   credentials.h          credentials, phone numbers and secrets (DetectPINs)
//   numbers.h              numbers
//   addresses.h            addresses and their expansion
//   web_addresses.h        URLs, IP and e-mail addresses
//   keyword_entities.h     keyword organisations
//   titled_persons.h       titled persons
//   organisations.h        companies, public bodies and courts
//   places.h               places and plates
//   protected_categories.h religion, orientation and quoted names
//   filter.h               the false-positive filter
//   entity_expansion.h     expansion
//
// Offsets are byte offsets into `text`, the normalised text of the run.
// Every step is a pure function of its arguments and the read-only rule
// tables, and may run in several detections at once.
#pragma once

#include "internal/pii/rules/addresses.h"
#include "internal/pii/rules/credentials.h"
#include "internal/pii/rules/entity_expansion.h"
#include "internal/pii/rules/filter.h"
#include "internal/pii/rules/keyword_entities.h"
#include "internal/pii/rules/merge_result.h"
#include "internal/pii/rules/numbers.h"
#include "internal/pii/rules/organisations.h"
#include "internal/pii/rules/places.h"
#include "internal/pii/rules/protected_categories.h"
#include "internal/pii/rules/reference_dates.h"
#include "internal/pii/rules/titled_persons.h"
#include "internal/pii/rules/web_addresses.h"
