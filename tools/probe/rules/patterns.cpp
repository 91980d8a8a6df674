// The pattern detectors and their merges, runnable as rules. A detector that
// returns an updated list and its additions gives the updated list.
#include "internal/pii/rules/addresses.h"
#include "internal/pii/rules/credentials.h"
#include "internal/pii/rules/reference_dates.h"
#include "internal/pii/rules/web_addresses.h"
#include "tools/probe/rule_registry.h"

namespace ordavix::probe {
namespace {

using ListDetector = pii::MergeResult (*)(std::string_view, const std::vector<pii::Entity>&);

Rule::Run merged(ListDetector detect) {
  return [detect](const RuleInput& in) { return detect(in.text, in.entities).Merged; };
}

Rule referenceNumbers{"DetectReferenceNumbers", merged(pii::DetectReferenceNumbers)};
Rule currencyAmounts{"DetectCurrencyAmounts", merged(pii::DetectCurrencyAmounts)};
Rule dates{"DetectDates", merged(pii::DetectDates)};
Rule pins{"DetectPINs", merged(pii::DetectPINs)};
Rule addresses{"DetectAddresses", merged(pii::DetectAddresses)};
Rule urls{"DetectURLs", merged(pii::DetectURLs)};
Rule ips{"DetectIPs", merged(pii::DetectIPs)};
Rule emails{"DetectEmails", merged(pii::DetectEmails)};
Rule cityBeforeDate{"DetectCityBeforeDate",
                    [](const RuleInput& in) { return pii::DetectCityBeforeDate(in.text, in.entities); }};
Rule expandAddresses{"ExpandAddressEntities",
                     [](const RuleInput& in) { return pii::ExpandAddressEntities(in.text, in.entities); }};

}  // namespace
}  // namespace ordavix::probe
