#include "internal/docs/package_copy.h"

#include <optional>
#include <vector>

#include "internal/base/error.h"
#include "internal/base/temp_output.h"
#include "internal/docs/entry_copier.h"
#include "internal/docs/package_limits.h"
#include "internal/docs/package_structure.h"
#include "internal/docs/package_writer.h"
#include "internal/docs/zip_reader.h"

namespace ordavix::docs {
namespace {

void copyEntry(PackageWriter& out, EntryCopier& source, const ZipEntry& entry,
               const TransformChooser& transformFor, const PackageCopySteps& steps,
               const EntryFilter& leaveOut) {
  std::string name = sanitizeZipEntryName(entry.Name);
  if (name.empty()) return;  // nothing left of the name: the entry is left out
  if (leaveOut && leaveOut(name)) return;
  EntryHeader header = source.Header(entry, name);
  PartTransform transform = transformFor(name);
  try {
    if (!transform) {
      source.CopyRaw(entry, header, out, kMaxEntryUncompressed);
      return;
    }
    std::string data = source.ReadAll(entry, name, kMaxEntryUncompressed);
    std::string changed = transform(data);
    // A part its transform leaves as it was (a picture without metadata, a
    // style part) keeps its stored bytes: compressing it again gains nothing.
    if (changed == data) {
      source.CopyRaw(entry, header, out, kMaxEntryUncompressed);
      return;
    }
    out.Add(header, changed);
  } catch (const Error& e) {
    if (steps.readLimitCarriesStep && e.Is(kEntryTooLarge)) throw Error::Wrap(steps.step, e);
    throw;
  }
}

void openChecked(const std::string& src, const PackageCopySteps& steps, std::optional<ZipReader>& zip,
                 std::optional<EntryCopier>* source) {
  const std::string step(steps.step);
  try {
    zip.emplace(ZipReader::Open(src));
    if (source != nullptr) source->emplace(EntryCopier::Open(src));
  } catch (const Error& e) {
    throw Error::Wrap(step + ": " + std::string(steps.openStep), e);
  }
  try {
    CheckPackageLimits(zip->Entries());
    CheckUniqueEntryNames(zip->Entries());
  } catch (const Error& e) {
    throw Error::Wrap(step, e);
  }
}

}  // namespace

void CheckPackageBeforeCopy(const std::string& src, const PackageCopySteps& steps) {
  std::optional<ZipReader> zip;
  openChecked(src, steps, zip, nullptr);
}

void CopyPackage(const std::string& src, const std::string& dst, const PackageCopySteps& steps,
                 const TransformChooser& transformFor, const EntryFilter& leaveOut) {
  const std::string step(steps.step);
  std::optional<ZipReader> zip;
  std::optional<EntryCopier> source;
  openChecked(src, steps, zip, &source);

  std::optional<TempOutput> tmp;
  try {
    tmp.emplace(dst, steps.tempPrefix);  // "create temp: ..."
  } catch (const Error& e) {
    throw Error::Wrap(step, e);
  }
  // From here on every failure leaves through tmp's destructor, which removes
  // the temporary file.
  {
    PackageWriter out(tmp->file());
    for (const ZipEntry& entry : zip->Entries()) {
      try {
        copyEntry(out, *source, entry, transformFor, steps, leaveOut);
      } catch (const Error& e) {
        out.Abandon();
        if (!steps.nameFailingEntry) throw;
        throw Error::Wrap(step + ": " + entry.Name, e);
      }
    }
    try {
      out.Finish();
    } catch (const Error& e) {
      throw Error::Wrap(step + ": finalize zip", e);
    }
  }
  try {
    tmp->close("close temp");
  } catch (const Error& e) {
    throw Error::Wrap(step, e);
  }
  // Closed before the rename, which may replace the source itself.
  source.reset();
  zip.reset();
  try {
    tmp->commit();  // "rename into place: ..."
  } catch (const Error& e) {
    throw Error::Wrap(step, e);
  }
}

}  // namespace ordavix::docs
