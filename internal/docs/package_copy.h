// Package copy: writes a copy of a DOCX package entry by entry, passing the
// parts that a caller selects through a byte-level transform and copying every
// other entry, and every part that its transform leaves unchanged, as its raw
// compressed bytes. The restorer and the underliner
// share it with the redaction rewriter: the package limits are
// checked before anything is written, entry names are cleaned, and the copy
// goes to a temporary file in the destination's folder that is renamed over
// the destination only when the whole copy succeeded.
//
//   PackageCopySteps steps{"depseudonymize", "open src", ".ordavix-depseudo-", true};
//   CopyPackage(src, dst, steps, [](std::string_view name) -> PartTransform {
//     if (name != "word/document.xml") return {};          // copied unchanged
//     return [](std::string_view xml) { return edit(xml); };
//   });
//
// The destination may be the source itself (an in-place rewrite: the source is
// read through, closed, then replaced by the rename); callers that must not
// overwrite their source test SamePath first. The source is only ever opened
// for reading. Errors throw Error with the step in front (below). Transforms
// run synchronously on the calling thread; separate copies may run at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ordavix::docs {

// The new bytes of one part; an empty function copies the entry unchanged.
using PartTransform = std::function<std::string(std::string_view part)>;
// Chooses the transform of an entry by its cleaned name.
using TransformChooser = std::function<PartTransform(std::string_view cleanedName)>;
// Whether an entry (by its cleaned name) is left out of the copy.
using EntryFilter = std::function<bool(std::string_view cleanedName)>;

struct PackageCopySteps {
  std::string_view step;        // "<step>: " starts every message
  std::string_view openStep;    // "<step>: <openStep>: <cause>" when the source cannot be opened
  std::string_view tempPrefix;  // name of the temporary file before its random part
  // "<step>: <entry name as stored>: <cause>" for a failing entry; when false
  // the cause is thrown as it is.
  bool nameFailingEntry = true;
  // When true, an entry that reads past the per-entry limit is the copier's
  // own refusal: "<step>: <entry>: <step>: entry <quoted name> exceeded ...".
  bool readLimitCarriesStep = false;
};

// Opens the package and checks it as CopyPackage does before it writes
// anything (a zip package, no overlapping entries, the package limits), with
// the same messages: for a caller that copies the file by other means first.
void CheckPackageBeforeCopy(const std::string& src, const PackageCopySteps& steps);

// Messages: "<step>: <openStep>: <cause>"; the package limits as "<step>: DOCX has
// <n> entries, exceeds limit of <n>" and the like (package_limits.h); "<step>:
// docx: duplicate entry <name>" (package_structure.h); "<step>: create temp: <cause>";
// a failing entry (above); "<step>: finalize zip: <cause>"; "<step>: close temp:
// <cause>"; "<step>: rename into place: <cause>". Entries for which leaveOut holds
// (asked in directory order) are not written.
void CopyPackage(const std::string& src, const std::string& dst, const PackageCopySteps& steps,
                 const TransformChooser& transformFor, const EntryFilter& leaveOut = {});

}  // namespace ordavix::docs
