/*
 * Turns an operation name and a JSON argument array into a call of the matching C++ function. The
 * table maps each name to a handler made by bindOperation, and it is built on first use and only
 * read afterwards. CallOperation looks the name up, runs the handler and turns a thrown Error or
 * std::exception into the error text of the result. The small helpers before it supply the wording
 * of argument errors and decode an entity argument.
 */
#include "app/operations.h"

#include <map>

#include "app/app.h"
#include "app/batch.h"
#include "app/binding.h"
#include "app/detection.h"
#include "app/dialogs.h"
#include "app/glossary.h"
#include "app/keys.h"
#include "app/language.h"
#include "app/model.h"
#include "app/restore.h"
#include "app/review.h"
#include "app/roundtrip.h"
#include "app/saving.h"
#include "app/settings.h"
#include "app/templates.h"
#include "app/version.h"

namespace ordavix::app {

namespace {

using Table = std::map<std::string, Operation, std::less<>>;

// One table row: the page's name for the operation and its function.
template <typename F>
Table::value_type bound(std::string_view name, F fn) {
  // Key and handler get the same name from one literal, so a row cannot be listed under one name
  // and bound under another.
  return {std::string(name), bindOperation(name, fn)};
}

// Every operation the page can call, by the name it calls it with.
const Table& table() {
  // A function-local static: the first caller builds it, and the language makes threads arriving
  // meanwhile wait until it is complete. Names must be unique, because a map built from a list
  // keeps just one of two equal keys and reports nothing.
  static const Table ops = {
      // version, window and session
      bound("GetVersion", &GetVersion),
      bound("CheckLatestVersion", &CheckLatestVersion),
      bound("SetWindowTitle", &SetWindowTitle),
      bound("WipeSession", &WipeSession),
      bound("LogPath", &LogPath),

      // language
      bound("AvailableLanguages", &AvailableLanguages),
      bound("SetLanguage", &SetLanguage),
      bound("GetLanguage", &GetLanguage),
      bound("Translations", &Translations),
      bound("T", &T),

      // settings
      bound("GetRedactionStyle", &GetRedactionStyle),
      bound("SetRedactionStyle", &SetRedactionStyle),
      bound("GetRoundNumbers", &GetRoundNumbers),
      bound("SetRoundNumbers", &SetRoundNumbers),

      // model management
      bound("LoadModel", &LoadModel),
      bound("TryAutoLoadModel", &TryAutoLoadModel),
      bound("ResetModelLocation", &ResetModelLocation),
      bound("AppCacheDir", &AppCacheDir),
      bound("SetLabels", &SetLabels),
      bound("AvailableLabels", &AvailableLabels),

      // detection
      bound("DetectPIIInText", &DetectPIIInText),
      bound("DetectPIIInFile", &DetectPIIInFile),
      bound("DetectInTextWithProgress", &DetectInTextWithProgress),
      bound("CancelDetection", &CancelDetection),
      bound("LoadFileForPreview", &LoadFileForPreview),

      // review text and previews
      bound("ExtractFileText", &ExtractFileText),
      bound("ExtractFileTextForReview", &ExtractFileTextForReview),
      bound("PreviewHTML", &PreviewHTML),
      bound("PreviewRedactedHTML", &PreviewRedactedHTML),
      bound("ExtractPdfPages", &ExtractPdfPages),
      bound("OCRAvailable", &OCRAvailable),

      // saving and text operations
      bound("SaveRedactedFile", &SaveRedactedFile),
      bound("RedactDocxFile", &RedactDocxFile),
      bound("RedactPdfFile", &RedactPdfFile),
      bound("Anonymize", &Anonymize),
      bound("Pseudonymize", &Pseudonymize),
      bound("PseudonymizeWithOverrides", &PseudonymizeWithOverrides),

      // pseudonym keys
      bound("BuildPseudonymKey", &BuildPseudonymKey),
      bound("BuildPseudonymKeyWithAncillary", &BuildPseudonymKeyWithAncillary),
      bound("BuildPseudonymRows", &BuildPseudonymRows),
      bound("WritePseudonymKey", &WritePseudonymKey),
      bound("LoadKeyFile", &LoadKeyFile),

      // restoring
      bound("DepseudonymizeText", &DepseudonymizeText),
      bound("DepseudonymizePreview", &DepseudonymizePreview),
      bound("SaveDepseudonymized", &SaveDepseudonymized),
      bound("SaveDepseudonymizedDOCX", &SaveDepseudonymizedDOCX),

      // batch runs
      bound("BulkRedactFiles", &BulkRedactFiles),
      bound("BulkPseudonymizeFiles", &BulkPseudonymizeFiles),
      bound("BulkDepseudonymizeFiles", &BulkDepseudonymizeFiles),
      bound("LoadBulkFileDetails", &LoadBulkFileDetails),

      // external-AI round trip, prompt and receipt files, glossary
      bound("RoundTripPseudonymize", &RoundTripPseudonymize),
      bound("RoundTripSubstitute", &RoundTripSubstitute),
      bound("SaveRoundTripFile", &SaveRoundTripFile),
      bound("SavePromptGenFile", &SavePromptGenFile),
      bound("SaveReceipt", &SaveReceipt),
      bound("LoadUserGlossary", &LoadUserGlossary),
      bound("SaveUserGlossary", &SaveUserGlossary),

      // templates
      bound("GetTemplatesDir", &GetTemplatesDir),
      bound("SaveTemplate", &SaveTemplate),
      bound("ListTemplates", &ListTemplates),
      bound("LoadTemplate", &LoadTemplate),
      bound("UpdateTemplate", &UpdateTemplate),
      bound("DeleteTemplate", &DeleteTemplate),
      bound("PopulateTemplate", &PopulateTemplate),

      // dialogs
      bound("ConfirmDialog", &ConfirmDialog),
      bound("PickFile", &PickFile),
      bound("PickKeyFile", &PickKeyFile),
      bound("PickTemplateFile", &PickTemplateFile),
      bound("PickMultipleDocxFiles", &PickMultipleDocxFiles),
      bound("PickFolder", &PickFolder),
      bound("PickSavePath", &PickSavePath),
      bound("PickSavePathForKey", &PickSavePathForKey),
      bound("PickSavePathForText", &PickSavePathForText),
      bound("PickSavePathForDepseudoDOCX", &PickSavePathForDepseudoDOCX),
      bound("PickSavePathForPromptGen", &PickSavePathForPromptGen),
      bound("PickSavePathForReceipt", &PickSavePathForReceipt),
      bound("PickSavePathForTemplate", &PickSavePathForTemplate),
      bound("PickSavePathForRoundTrip", &PickSavePathForRoundTrip),
      bound("PickSavePathForPopulated", &PickSavePathForPopulated),
  };
  return ops;
}

}  // namespace

// The JSON library's own word for the kind of value, such as "string", "array" or "null"; integers
// and fractions are both "number".
std::string jsonTypeName(const Json& j) { return j.type_name(); }

// Builds the error but does not throw it; that is left to the caller. badArguments("SetLanguage",
// "expected a string") gives "bad arguments for SetLanguage: expected a string".
Error badArguments(std::string_view op, std::string_view why) {
  return Error("bad arguments for " + std::string(op) + ": " + std::string(why));
}

// A null argument counts as a default-constructed entity, while any other value that is not an
// object is refused with its type named, for example "expected an entity object, got array".
pii::Entity ArgCodec<pii::Entity>::decode(const Json& j) {
  if (j.is_null()) return {};
  if (!j.is_object()) throw ArgMismatch{"expected an entity object, got " + jsonTypeName(j)};
  // Printed and parsed again so that EntityFromJson receives a plain nlohmann::json. This copies
  // the whole value, so the cost grows with the size of the entity.
  return pii::EntityFromJson(nlohmann::json::parse(j.dump()));
}

OperationResult CallOperation(App& app, std::string_view op, const Json& args) {
  // The table's std::less<> comparator lets find take the string_view directly, without building a
  // std::string for the lookup.
  const auto it = table().find(op);
  if (it == table().end()) return {nullptr, "unknown operation " + std::string(op)};
  try {
    // On success the error stays empty, which is how callers tell a null result from a failure:
    // both carry a null value.
    return {it->second(app, args), std::nullopt};
  } catch (const Error& e) {
    // Error is caught ahead of std::exception so that its own message() becomes the rejection
    // text, whatever what() would give.
    return {nullptr, e.message()};
  } catch (const std::exception& e) {
    return {nullptr, std::string(e.what())};
  }
}

bool HasOperation(std::string_view op) { return table().contains(op); }

// The order comes from the map, which compares names byte by byte: "T", then "Translations", then
// "TryAutoLoadModel". No separate sort is needed as long as the table stays an ordered map.
std::vector<std::string> OperationNames() {
  std::vector<std::string> names;
  for (const auto& [name, op] : table()) names.push_back(name);
  return names;
}

}  // namespace ordavix::app
