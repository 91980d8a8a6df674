// The compiled-in rule tables: every file's size and ends, the order and
// uniqueness rules of each kind of table, and that building them keeps
// their content.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "internal/base/unicode.h"
#include "internal/pii/rules/rule_tables.h"
#include "internal/pii/rules/table_data.h"
#include "internal/pii/rules/table_registry.h"

namespace ordavix::pii {
namespace {

// Checks the rule data at two stages: the raw lines that tableLines and tablePairs give for a file
// name, and the tables that ruleTables() builds from them. A FileCase row pins one file by its
// line count, byte count and two ends, while kBuiltSizes pins entry counts after building. Other
// tests pick tables by kind from tableRegistry(), so a new row falls under its kind's rules
// without a new test. A new data file needs a row in kFiles, and a new registry row needs a size
// in kBuiltSizes unless it is a single pattern. The tests only read, so their order does not
// matter.
struct FileCase {
  // The name that tableLines takes. A per-language list carries its language after a dot, as in
  // phraseBoundaryWordsByLang.de; it is a file of its own but has no size of its own in
  // kBuiltSizes.
  const char* name;
  // Must be at least 1, since the test below reads the first and last line once this count has
  // matched.
  std::size_t lines;
  std::size_t bytes;  // the whole file, line feeds included
  // The raw strings use the delimiter x because some patterns contain a closing parenthesis
  // followed by a quote, as in quotedNamePatterns, which would end a plain raw string early.
  // Inside them \t stays a backslash and a t, the way the pattern files spell it.
  const char* first;
  // Taken in file order, before any building, so it need not be the greatest entry. For a file of
  // one line it repeats first, and the two then hold the whole content.
  const char* last;
};

// Generated from the data files when they were written; a lost entry or a
// changed byte shows up here.
const FileCase kFiles[] = {
    {"addressPatterns", 6, 1212,
     R"x(\b\d{1,5}[A-Za-z]?[ \t]+\p{Lu}\p{L}+(?:[ \t]+\p{L}+){0,3}(?:[ \t]*,[ \t]*(?:\d[\p{L}\d \t.'\-]{0,18}|[A-Z]{1,3}[ \t]+\d[\p{L}\d \t]{0,14}|\p{Lu}\p{L}{0,15})){1,5})x",
     R"x(\b\d{4,5}[ \t]+\p{Lu}\p{L}+(?:[ \t]+\p{L}+){0,2}\b)x"},
    {"articleWords", 31, 118, R"x(a)x", R"x(uno)x"},
    {"bracketedMarkPattern", 1, 23, R"x(^\([a-zA-Z0-9]{1,3}\)$)x", R"x(^\([a-zA-Z0-9]{1,3}\)$)x"},
    {"citationNumberPattern", 1, 106,
     R"x((?i)^(?:art|n|nr|pag|p|cap|sez|par|fig|tab|all|c|cc|lett|doc|rif|prot|fasc|ord|vol|ed|cont|ref)\.?\s*\d+$)x",
     R"x((?i)^(?:art|n|nr|pag|p|cap|sez|par|fig|tab|all|c|cc|lett|doc|rif|prot|fasc|ord|vol|ed|cont|ref)\.?\s*\d+$)x"},
    {"citationRefPattern", 1, 112,
     R"x((?i)^(?:art|nr|pag|cap|sez|par|fig|tab|all|cc|lett|doc|rif|prot|fasc|ord|vol|ed|cont|ref)\.\s*[a-zA-Z0-9]{1,6}$)x",
     R"x((?i)^(?:art|nr|pag|cap|sez|par|fig|tab|all|cc|lett|doc|rif|prot|fasc|ord|vol|ed|cont|ref)\.\s*[a-zA-Z0-9]{1,6}$)x"},
    {"citationWords", 28, 178, R"x(art)x", R"x(kapitel)x"},
    {"cityBeforeDatePattern", 1, 45, R"x(\b(\p{Lu}\p{L}{2,})[ \t]*,[ \t]*\d{1,2}[\s.])x",
     R"x(\b(\p{Lu}\p{L}{2,})[ \t]*,[ \t]*\d{1,2}[\s.])x"},
    {"companyAmpersandForms", 14, 157, R"x(& Co\s+Ltd\.?)x", R"x(& Cie)x"},
    {"companySuffixes", 62, 413, R"x(SAGL)x", R"x(et Cie)x"},
    {"countryWords", 44, 391, R"x(allemagne)x", R"x(österreich)x"},
    {"courtConnector", 1, 431,
     R"x((?:\s+di(?:\s+pace)?(?:\s+(?:del|della|dei|delle))?(?:\s+(?:Circolo|Cantone|Distretto))?(?:\s+di)?\s+|\s+(?:del|della|dei|delle)(?:\s+(?:Circolo|Cantone|Distretto))?(?:\s+di)?\s+|\s+(?:des|der|dem)\s+(?:Kantons|Bezirks|Kreises)\s+|\s+d['’](?:un|une)?\s+|\s+(?:du|de|des)\s+(?:canton|district|région)(?:\s+(?:de|du|d['’]))?\s+|\s+(?:du|de|des)(?:\s+la)?\s+|\s+de\s+|\s+of(?:\s+the)?\s+|\s+in(?:\s+the)?\s+|\s+(?:im|am)\s+|\s+))x",
     R"x((?:\s+di(?:\s+pace)?(?:\s+(?:del|della|dei|delle))?(?:\s+(?:Circolo|Cantone|Distretto))?(?:\s+di)?\s+|\s+(?:del|della|dei|delle)(?:\s+(?:Circolo|Cantone|Distretto))?(?:\s+di)?\s+|\s+(?:des|der|dem)\s+(?:Kantons|Bezirks|Kreises)\s+|\s+d['’](?:un|une)?\s+|\s+(?:du|de|des)\s+(?:canton|district|région)(?:\s+(?:de|du|d['’]))?\s+|\s+(?:du|de|des)(?:\s+la)?\s+|\s+de\s+|\s+of(?:\s+the)?\s+|\s+in(?:\s+the)?\s+|\s+(?:im|am)\s+|\s+))x"},
    {"courtName", 1, 71, R"x(\p{Lu}[\p{L}\p{Nd}'’\-.]+(?:[\s\-.]\p{Lu}[\p{L}\p{Nd}'’\-.]+){0,3})x",
     R"x(\p{Lu}[\p{L}\p{Nd}'’\-.]+(?:[\s\-.]\p{Lu}[\p{L}\p{Nd}'’\-.]+){0,3})x"},
    {"courtRolePhrases", 4, 80, R"x(justice de paix)x", R"x(giudice istruttore)x"},
    {"courtWords", 75, 1363, R"x(Giudice di pace)x", R"x(Commercial Court)x"},
    {"credentialPatterns", 26, 3919, R"x((?i)(?:\bpin\b|\bPIN\b)[:\s*_\-)*]+(\d{3,8})\b)x",
     R"x((?i)\b(?:codice\s+fiscale|cod\.?\s*fiscale|cf)\b[:\s*_\-)*"]+([A-Za-z0-9][A-Za-z0-9.\-]{2,}(?:\s[A-Za-z0-9.\-]+){0,6}))x"},
    {"currencyPatterns", 4, 484,
     R"x((?i)\b(?:USD|EUR|CHF|GBP|JPY|CAD|AUD|NZD|CNY|SEK|NOK|DKK|SFr\.?|Fr\.)\s?\d(?:[\d.,'\x{2019}]*\d)?(?:[ \x{A0}\x{202F}]\d{3}\b(?:[.,'\x{2019}]\d+)*)*\b)x",
     R"x(\d(?:[\d.,'\x{2019}]*\d)?(?:[ \x{A0}\x{202F}]\d{3}\b(?:[.,'\x{2019}]\d+)*)*\s?[$€£¥₣])x"},
    {"dateLikeLabels", 3, 67, R"x(date of birth)x", R"x(passport expiration date)x"},
    {"datePatterns", 11, 1063,
     R"x((?i)\b\d{1,2}\s+(?:January|February|March|April|May|June|July|August|September|October|November|December|Jan|Feb|Mar|Apr|Jun|Jul|Aug|Sep|Oct|Nov|Dec),?\s+\d{4}\b)x",
     R"x((?i)\b(?:year of birth|date of birth|dob|anno di nascita|geburtsjahr|année de naissance|annee de naissance)[:\s]+(?:19|20)\d{2}\b)x"},
    {"elidedArticlePrefixes", 10, 52, R"x(dell')x", R"x(d')x"},
    {"elidedArticles", 20, 94, R"x(all)x", R"x(un')x"},
    {"emailPattern", 1, 66, R"x((?:^|[^\p{L}0-9_])([\p{L}0-9._%+\-]+@[\p{L}0-9.\-]+\.[\p{L}]{2,}))x",
     R"x((?:^|[^\p{L}0-9_])([\p{L}0-9._%+\-]+@[\p{L}0-9.\-]+\.[\p{L}]{2,}))x"},
    {"emailValidationPattern", 1, 48, R"x(^[\p{L}0-9._%+\-]+@[\p{L}0-9.\-]+\.[\p{L}]{2,}$)x",
     R"x(^[\p{L}0-9._%+\-]+@[\p{L}0-9.\-]+\.[\p{L}]{2,}$)x"},
    {"formFieldLabelWords", 244, 3390, R"x(account details)x", R"x(österreichisch)x"},
    {"functionWordPattern", 1, 486,
     R"x((?i)^(?:e|ed|o|od|di|del|della|dei|degli|delle|da|dal|dalla|il|lo|la|i|gli|le|the|a|an|of|to|in|on|at|by|for|with|from|and|or|but|der|die|das|des|dem|den|ein|eine|einen|einem|einer|eines|von|vom|zu|zum|zur|auf|an|aus|bei|nach|für|um|bis|als|ob|und|oder|aber|doch|nicht|kein|keine|keinen|keinem|keiner|ihr|ihre|ihrer|ihres|ihrem|ihren|sein|seine|seiner|seinem|seinen|seines|sich|mich|dich|uns|euch|mir|dir|ihm|ihr|le|la|les|un|une|des|du|au|aux|de|en|dans|sur|sous|avec|pour|par|sans)$)x", R"x((?i)^(?:e|ed|o|od|di|del|della|dei|degli|delle|da|dal|dalla|il|lo|la|i|gli|le|the|a|an|of|to|in|on|at|by|for|with|from|and|or|but|der|die|das|des|dem|den|ein|eine|einen|einem|einer|eines|von|vom|zu|zum|zur|auf|an|aus|bei|nach|für|um|bis|als|ob|und|oder|aber|doch|nicht|kein|keine|keinen|keinem|keiner|ihr|ihre|ihrer|ihres|ihrem|ihren|sein|seine|seiner|seinem|seinen|seines|sich|mich|dich|uns|euch|mir|dir|ihm|ihr|le|la|les|un|une|des|du|au|aux|de|en|dans|sur|sous|avec|pour|par|sans)$)x"},
    {"genericNouns", 1399, 13115, R"x(abteilung)x", R"x(établissements)x"},
    {"genericOrgWords", 165, 1510, R"x(advocates)x", R"x(wallet)x"},
    {"genericPlaceWords", 115, 824, R"x(aeroport)x", R"x(île)x"},
    {"gpsKeywordPattern", 1, 221,
     R"x((?i)\b(?:gps(?:[\s_]+coordinates)?|coordinates?|coordin[ée]es|coordinate|koordinaten|lat(?:itude)?[\s,/_-]+long?(?:itude)?|lat[\s_,/]+lon|lat[\s_,/]+lng)\b\s*[:=#]?\s*([-+]?\d{1,3}\.\d{2,}\s*[,;]\s*[-+]?\d{1,3}\.\d{2,}))x",
     R"x((?i)\b(?:gps(?:[\s_]+coordinates)?|coordinates?|coordin[ée]es|coordinate|koordinaten|lat(?:itude)?[\s,/_-]+long?(?:itude)?|lat[\s_,/]+lon|lat[\s_,/]+lng)\b\s*[:=#]?\s*([-+]?\d{1,3}\.\d{2,}\s*[,;]\s*[-+]?\d{1,3}\.\d{2,}))x"},
    {"gpsPatterns", 2, 216, R"x(\b\d{1,3}(?:\.\d+)?\s*°\s*[NS][\s,]+\d{1,3}(?:\.\d+)?\s*°\s*[EW]\b)x",
     R"x(\b\d{1,3}\s*°\s*\d{1,2}\s*['′]\s*\d{1,2}(?:\.\d+)?\s*["″]?\s*[NS][\s,]+\d{1,3}\s*°\s*\d{1,2}\s*['′]\s*\d{1,2}(?:\.\d+)?\s*["″]?\s*[EW]\b)x"},
    {"imeiPattern", 1, 61, R"x((?i)\b(?:imei|imsi|meid)\b[:\s*_\-)*"]+(\d[\d\s\-]{12,18}\d))x",
     R"x((?i)\b(?:imei|imsi|meid)\b[:\s*_\-)*"]+(\d[\d\s\-]{12,18}\d))x"},
    {"ipPatterns", 4, 196, R"x(\b(?:25[0-5]|2[0-4]\d|[01]?\d\d?)(?:\.(?:25[0-5]|2[0-4]\d|[01]?\d\d?)){3}\b)x",
     R"x(::(?:[0-9a-fA-F]{1,4}:){0,5}[0-9a-fA-F]{1,4}\b)x"},
    {"ipv4ShapePattern", 1, 35, R"x(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})x",
     R"x(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})x"},
    {"ipv6GroupPattern", 1, 18, R"x([0-9a-fA-F]{1,4}:)x", R"x([0-9a-fA-F]{1,4}:)x"},
    {"keywordPhrasePattern", 1, 52, R"x((\p{Lu}\p{L}+(?:[ \t\x{2013}\x{2014}]+\p{L}+){1,5}))x",
     R"x((\p{Lu}\p{L}+(?:[ \t\x{2013}\x{2014}]+\p{L}+){1,5}))x"},
    {"keywordWordPattern", 1, 20, R"x(\b\p{Lu}\p{L}{6,}\b)x", R"x(\b\p{Lu}\p{L}{6,}\b)x"},
    {"legalCitationMarkers", 83, 360, R"x(u.s.)x", R"x(ha)x"},
    {"locativePrepositions", 91, 494, R"x(a)x", R"x(à)x"},
    {"nameishLabels", 3, 33, R"x(person)x", R"x(company name)x"},
    {"numberPattern", 1, 57, R"x((?:^|[\s(])(\d[\d'\x{2019}]*(?:\.\d{1,2})?)(?:[\s),.]|$))x",
     R"x((?:^|[\s(])(\d[\d'\x{2019}]*(?:\.\d{1,2})?)(?:[\s),.]|$))x"},
    {"orderNumberPattern", 1, 262,
     R"x((?i)\b(?:purchase\s+order|order|p\.?o\.?|ordine|commande|bon\s+de\s+commande|bestellnummer|bestellung|auftragsnummer|auftrag|invoice|fattura|facture|rechnung)\b\s*(?:n°|nr\.?|no\.?|n\.|numéro|numero|nummer|number|num\.?|#)?\s*[:.#\-]?\s*(\d[\d./\-]{2,18}\d)\b)x",
     R"x((?i)\b(?:purchase\s+order|order|p\.?o\.?|ordine|commande|bon\s+de\s+commande|bestellnummer|bestellung|auftragsnummer|auftrag|invoice|fattura|facture|rechnung)\b\s*(?:n°|nr\.?|no\.?|n\.|numéro|numero|nummer|number|num\.?|#)?\s*[:.#\-]?\s*(\d[\d./\-]{2,18}\d)\b)x"},
    {"orgKeywords", 226, 2122, R"x(academy)x", R"x(étude)x"},
    {"phonePatterns", 3, 711,
     R"x((?i)\b(?:telephone|t[ée]l[ée]phone|telefon(?:nummer)?|telefono|telefoonnummer|phone(?:[\s_]+number)?|mobile(?:[\s_]+phone)?|cellulare|cell(?:ular)?(?:[\s_]+phone)?|handynummer|handy|fax(?:[\s_]+number)?|num[ée]ro\s+(?:de\s+)?t[ée]l[ée]phone|numero\s+(?:di\s+)?telefono|n[°.]?\s*di\s+telefono)\b[:\s*_\-)*"]+(\+?[\d][\d \t.\-+()]{4,30}))x",
     R"x((?i)"(?:tel|telephone|phone|phone_number|phone_id|mobile|mobile_phone|cell|cell_phone|cellulare|telefono|telefon|fax|fax_number|t[ée]l[ée]phone)"\s*:\s*"(\+?[\d][\d \t.\-+()]{4,30})")x"},
    {"phraseBoundaryWords", 81, 522, R"x(about)x", R"x(über)x"},
    {"phraseBoundaryWordsByLang.de", 22, 145, R"x(bei)x", R"x(über)x"},
    {"phraseBoundaryWordsByLang.en", 22, 133, R"x(about)x", R"x(without)x"},
    {"phraseBoundaryWordsByLang.fr", 23, 147, R"x(apres)x", R"x(vers)x"},
    {"phraseBoundaryWordsByLang.it", 14, 97, R"x(attraverso)x", R"x(verso)x"},
    {"placeName", 1, 127,
     R"x([A-ZÄÖÜÀÁÉÈÊ][\wäöüéèêàáçñß'’\-.]+(?:[\s\-.][A-ZÄÖÜÀÁÉÈÊ][\wäöüéèêàáçñß'’\-.]+){0,2})x",
     R"x([A-ZÄÖÜÀÁÉÈÊ][\wäöüéèêàáçñß'’\-.]+(?:[\s\-.][A-ZÄÖÜÀÁÉÈÊ][\wäöüéèêàáçñß'’\-.]+){0,2})x"},
    {"placePrefixes", 11, 147, R"x(Kanton)x", R"x(Canton of)x"},
    {"postcodePattern", 1, 59, R"x(\b(?:[A-Z]{1,2}\d[A-Z\d]?\s*\d[A-Z]{2}|\d{5}(?:-\d{4})?)\b)x",
     R"x(\b(?:[A-Z]{1,2}\d[A-Z\d]?\s*\d[A-Z]{2}|\d{5}(?:-\d{4})?)\b)x"},
    {"pronounWords", 277, 1739, R"x(alle)x", R"x(yourselves)x"},
    {"quoteStopWords", 20, 102, R"x(re)x", R"x(pending)x"},
    {"quotedNamePatterns", 4, 105, R"x("([^"\n\r]{2,80})")x", R"x(‹\s*([^›\n\r]{2,80}?)\s*›)x"},
    {"referenceNumberPatterns", 23, 896, R"x(\b\d{2,4}/\d{3,}(?:-\d+)?\b)x",
     R"x(\b\d{2,3}(?:-\d{2,4}){2,4}\b)x"},
    {"religionTerms", 303, 3121, R"x(Christianity)x", R"x(Testimone di Geova)x"},
    {"roleNouns", 141, 1452, R"x(amministratore)x", R"x(zeugin)x"},
    {"secretPatterns", 20, 759, R"x(\bSHA256:[A-Za-z0-9+/=]{20,60}\b)x",
     R"x(\b[0-9A-Fa-f]{2}(?:[:\-][0-9A-Fa-f]{2}){5}\b)x"},
    {"sexualOrientationTerms", 109, 1236, R"x(heterosexual)x", R"x(LGBTI+)x"},
    {"singleLetterPattern", 1, 11, R"x(^[a-zA-Z]$)x", R"x(^[a-zA-Z]$)x"},
    {"sortedCountries", 946, 14135, R"x(afghanistan)x", R"x(taiwan, provincia di cina)x"},
    {"sortedGlobalCities", 441, 3850, R"x(london)x", R"x(luxembourg city)x"},
    {"sortedSwissOrgs", 237, 6789, R"x(Bundesamt für Gesundheit)x",
     R"x(Schweizerischer Ingenieur- und Architektenverein)x"},
    {"sortedUSOrgs", 73, 2344, R"x(Securities and Exchange Commission)x",
     R"x(General Services Administration)x"},
    {"stopWords", 1607, 12945, R"x(a)x", R"x(üblicherweise)x"},
    {"streetWords", 79, 510, R"x(allee)x", R"x(étage)x"},
    {"swissCantonCodes", 26, 78, R"x(ZH)x", R"x(JU)x"},
    {"swissOrgAcronyms", 134, 5499, R"x(BAG	Bundesamt für Gesundheit)x",
     R"x(FRC	Fédération romande des consommateurs)x"},
    {"swissPlaces", 191, 1768, R"x(zurich)x", R"x(luganersee)x"},
    {"swissPlatePattern", 1, 62, R"x(\b([A-Z]{2})[\s\x{00B7}\-]?(\d{1,3}(?:[\s\-]?\d{1,3}){0,2})\b)x",
     R"x(\b([A-Z]{2})[\s\x{00B7}\-]?(\d{1,3}(?:[\s\-]?\d{1,3}){0,2})\b)x"},
    {"titleWords", 449, 3683, R"x(abogada)x", R"x(website)x"},
    {"titledPersonPattern", 1, 755,
     R"x(\b(?:M\.|Mme\.?|Mlle\.?|On\.|MM\.|(?i:Avv|Dott\.ssa|Dott\.sa|Dott|Prof|Ing|Sig\.ra|Sig\.na|Sig\.?ra|Sig|Signora|Signore|Signorina|Signorino|Signor|Mr|Mrs|Ms|Miss|Mx|Dr|Hon|Justice|Judge|Ma[iî]tre|Mme|Herr|Frau|Herrn|Herren|Hr|Hrn|Fr|Frl|Fräulein|Fraulein|Rev|Sen|Rep|Sir|Madam|Madame|Lord|Lady|Dame|Messrs|Mgr|Rag|Geom|Arch|Cav|Comm|Mons|Egr|Don|Padre|Suor|Pastor|Capt|Col|Gen|Lt|Sgt|Maj|Adm|Cpl|Dear\s+(?:Sir|Sirs|Madam|Mr|Mrs|Ms|Dr)|Egregio|Egregia|Gentile|Gentili|Spett\.le|Spettabile|Sehr\s+geehrte[r]?|Cher|Ch[eè]re))\.?\s+(?:(?i:and|e|und|et)\s+(?i:Mr|Mrs|Ms|Mme|Herr|Frau)\.?\s+)?(?:(?i:lic|oec|iur|med|dent|phil|theol|HSG|MBA|PhD|Dott|Dott\.ssa|Avv|Dipl|Dipl\.-Ing|Ing|ETH|EPFL|FMH|LL\.M|CFA|CPA)\.?\s+)*(?:\p{Lu}[\p{L}\x{2019}']+[\s\-]*){1,5})x",
     R"x(\b(?:M\.|Mme\.?|Mlle\.?|On\.|MM\.|(?i:Avv|Dott\.ssa|Dott\.sa|Dott|Prof|Ing|Sig\.ra|Sig\.na|Sig\.?ra|Sig|Signora|Signore|Signorina|Signorino|Signor|Mr|Mrs|Ms|Miss|Mx|Dr|Hon|Justice|Judge|Ma[iî]tre|Mme|Herr|Frau|Herrn|Herren|Hr|Hrn|Fr|Frl|Fräulein|Fraulein|Rev|Sen|Rep|Sir|Madam|Madame|Lord|Lady|Dame|Messrs|Mgr|Rag|Geom|Arch|Cav|Comm|Mons|Egr|Don|Padre|Suor|Pastor|Capt|Col|Gen|Lt|Sgt|Maj|Adm|Cpl|Dear\s+(?:Sir|Sirs|Madam|Mr|Mrs|Ms|Dr)|Egregio|Egregia|Gentile|Gentili|Spett\.le|Spettabile|Sehr\s+geehrte[r]?|Cher|Ch[eè]re))\.?\s+(?:(?i:and|e|und|et)\s+(?i:Mr|Mrs|Ms|Mme|Herr|Frau)\.?\s+)?(?:(?i:lic|oec|iur|med|dent|phil|theol|HSG|MBA|PhD|Dott|Dott\.ssa|Avv|Dipl|Dipl\.-Ing|Ing|ETH|EPFL|FMH|LL\.M|CFA|CPA)\.?\s+)*(?:\p{Lu}[\p{L}\x{2019}']+[\s\-]*){1,5})x"},
    {"urlPatterns", 2, 89, R"x(https?://[^\s<>"')\]]+)x",
     R"x((?:www\.)[a-zA-Z0-9][-a-zA-Z0-9]*(?:\.[a-zA-Z]{2,})+[^\s<>"')\]]*)x"},
    {"usCourtPieces", 20, 166, R"x(\b(?:)x", R"x())x"},
    {"usOrgAcronyms", 62, 2315, R"x(SEC	Securities and Exchange Commission)x",
     R"x(GSA	General Services Administration)x"},
    {"usStateAbbrevs", 51, 228, R"x(Ala)x", R"x(D\.C)x"},
    {"vinPattern", 1, 166,
     R"x((?i)\b(?:vin|fahrgestellnummer|chassis(?:[\s_]+number)?|num[ée]ro\s+(?:de\s+)?ch[âa]ssis|numero\s+(?:di\s+)?telaio)\b[:\s*_\-)*"]+([A-HJ-NPR-Za-hj-npr-z0-9]{17})\b)x",
     R"x((?i)\b(?:vin|fahrgestellnummer|chassis(?:[\s_]+number)?|num[ée]ro\s+(?:de\s+)?ch[âa]ssis|numero\s+(?:di\s+)?telaio)\b[:\s*_\-)*"]+([A-HJ-NPR-Za-hj-npr-z0-9]{17})\b)x"},
};

// Reads each listed file, then compares the listed names with those from detail::tableNames(). A
// name known to only one side fails, whichever side lacks it; the order of the names does not
// matter.
TEST(RuleTableData, EveryFileHasItsCountBytesAndEnds) {
  std::set<std::string> expected;
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    expected.insert(c.name);
    std::vector<std::string> lines = tableLines(c.name);
    // ASSERT rather than EXPECT, because front() and back() are undefined on an empty vector. No
    // count in kFiles is below 1, so once this has passed there is a line to read. A mismatch ends
    // the whole test, and the files after it are not looked at in that run.
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines.front(), c.first);
    EXPECT_EQ(lines.back(), c.last);
    std::size_t bytes = 0;
    // The lines come without their line feeds, so one byte is added for each, the last one
    // included: the 26 two-letter codes of swissCantonCodes give 26 * (2 + 1) = 78. size() counts
    // bytes and not letters, so über adds 5 + 1.
    for (const auto& l : lines) bytes += l.size() + 1;
    EXPECT_EQ(bytes, c.bytes);
  }
  std::vector<std::string> names = detail::tableNames();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
}

// The sizes after building of every table but the single patterns; the one
// place where they are written down.
const std::pair<const char*, std::size_t> kBuiltSizes[] = {
    {"sortedCountries", 946},
    {"nameishLabels", 3},
    {"phraseBoundaryWords", 81},
    {"phraseBoundaryWordsByLang", 4},
    {"dateLikeLabels", 3},
    {"roleNouns", 141},
    {"citationWords", 28},
    {"sortedGlobalCities", 441},
    {"referenceNumberPatterns", 23},
    {"currencyPatterns", 4},
    {"datePatterns", 11},
    {"credentialPatterns", 26},
    {"phonePatterns", 3},
    {"secretPatterns", 20},
    {"gpsPatterns", 2},
    {"addressPatterns", 6},
    {"streetWords", 79},
    {"countryWords", 44},
    {"urlPatterns", 2},
    {"ipPatterns", 4},
    {"religionTerms", 303},
    {"sexualOrientationTerms", 109},
    {"quotedNamePatterns", 4},
    {"titleWords", 449},
    {"elidedArticles", 20},
    {"stopWords", 1607},
    {"genericPlaceWords", 115},
    {"genericOrgWords", 165},
    {"pronounWords", 277},
    {"articleWords", 31},
    {"genericNouns", 1399},
    {"formFieldLabelWords", 244},
    {"orgKeywords", 226},
    {"swissOrgAcronyms", 134},
    {"sortedSwissOrgs", 237},
    {"locativePrepositions", 91},
    {"swissCantonCodes", 26},
    {"usOrgAcronyms", 62},
    {"sortedUSOrgs", 73},
    {"orgKeywordSuffixes", 219},
    {"swissPlaces", 191},
    {"legalCitationMarkers", 83},
    {"elidedArticlePrefixes", 10},
    {"courtRolePhrases", 4},
    {"quoteStopWords", 20},
};

// Crosses each matched name off want, so the check runs both ways: a row without a size fails at
// the lookup, and a size without a row is still in want at the end. A second row of the same name
// would fail too, as its entry is already gone. The sizes are those after building:
// phraseBoundaryWordsByLang counts 4 languages and not 81 words, and orgKeywordSuffixes has 219
// entries against the 226 of orgKeywords.
TEST(RuleTableData, EveryTableHasItsBuiltSize) {
  const RuleTables& t = ruleTables();
  // std::less<> lets find take row.name as it stands, without building a std::string for the
  // lookup.
  std::map<std::string, std::size_t, std::less<>> want(std::begin(kBuiltSizes), std::end(kBuiltSizes));
  for (const TableRow& row : tableRegistry()) {
    SCOPED_TRACE(std::string(row.name));
    // Single patterns are not in kBuiltSizes because their size is 1 by definition. Without the
    // continue they would fail below as having no size written down.
    if (row.kind == TableKind::Pattern) {
      EXPECT_EQ(row.size(t), 1u);
      continue;
    }
    auto it = want.find(row.name);
    // Ends the test before it->second could be read through the end iterator.
    ASSERT_NE(it, want.end()) << "no size written down";
    EXPECT_EQ(row.size(t), it->second);
    want.erase(it);
  }
  // The streamed part is evaluated only when the check fails, that is, while want still has an
  // entry, so begin() is not dereferenced on an empty map.
  EXPECT_TRUE(want.empty()) << want.begin()->first << " is not in the registry";
}

// The files of the registry's rows of one kind.
std::vector<std::string> filesOf(TableKind kind) {
  // The names come in registry order and as strings of their own, so a caller can append names
  // that the registry does not give for this kind, as two tests below do.
  std::vector<std::string> names;
  for (const TableRow& row : tableRegistry()) {
    if (row.kind == kind) names.emplace_back(row.name);
  }
  return names;
}

// Strict ascent rules out disorder and repeats at once, because two equal neighbours fail the
// less-than check. A list that passes leaves stringSet just as it went in, which the last check
// confirms. New words go at their byte position and not their dictionary one: über stands behind
// words that begin with z, since its first byte is 0xC3 and z is 0x7A.
TEST(RuleTableData, SortedListsAreStrictlyAscendingBytesAndBuildUnchanged) {
  std::vector<std::string> sorted = filesOf(TableKind::WordList);
  // The language lists are several files behind the one table phraseBoundaryWordsByLang, so their
  // file names are put together here from the language codes.
  for (std::string_view lang : kRuleLanguages)
    sorted.push_back("phraseBoundaryWordsByLang." + std::string(lang));
  for (const std::string& name : sorted) {
    SCOPED_TRACE(name);
    std::vector<std::string> lines = tableLines(name);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      // std::string compares as unsigned bytes
      EXPECT_LT(lines[i - 1], lines[i]) << "at line " << i + 1;
    }
    // Lookups compare exact bytes, so an entry written as Bank would not be found for the
    // lower-case word bank.
    for (const auto& l : lines) EXPECT_EQ(unicode::LowerSimple(l), l);
    EXPECT_EQ(stringSet(lines), lines);
  }
}

// The union is a file of its own, so a word added to one language has to go into
// phraseBoundaryWords as well, at its sorted place. The counts are 22 English, 14 Italian, 22
// German and 23 French words, 81 together.
TEST(RuleTableData, LanguageBoundaryListsAddUpToTheUnion) {
  std::vector<std::string> all;
  // The codes are written out, so a further language has to be added here along with its words.
  for (const char* lang : {"en", "it", "de", "fr"}) {
    for (auto& w : tableLines(std::string("phraseBoundaryWordsByLang.") + lang)) all.push_back(w);
  }
  EXPECT_EQ(all.size(), 81u);  // the four lists share no word
  // stringSet drops repeats and would hide a word that two languages share, which is why the count
  // is taken on the plain collection first. This check then settles whether the words themselves
  // are those of the union file.
  EXPECT_EQ(stringSet(all), tableLines("phraseBoundaryWords"));
}

// Covers lists that are not held to ascending order, where a repeat need not lie next to its twin;
// hence the comparison through a set. If two of 26 lines were equal, the set would hold 25 and the
// check would fail. Equality is by bytes, so spellings that differ only in case count as two
// entries.
TEST(RuleTableData, ListsAndPieceListsHaveNoDuplicates) {
  std::vector<std::string> names = filesOf(TableKind::WrittenList);
  for (const std::string& set : filesOf(TableKind::Set)) names.push_back(set);
  // The pieces of the assembled patterns.
  for (const char* piece :
       {"companySuffixes", "companyAmpersandForms", "courtWords", "placePrefixes", "usStateAbbrevs"}) {
    // Pieces are joined into larger expressions and have no built size of their own, so they are
    // listed by name. A second copy of an alternative could match nothing that the first does not.
    names.emplace_back(piece);
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::vector<std::string> lines = tableLines(name);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
  }
}

// tablePairs yields the key and the value of each line, which a tab separates in the files, as
// between BAG and Bundesamt für Gesundheit.
TEST(RuleTableData, MapsHaveDistinctKeysAndNonEmptyValues) {
  for (const std::string& name : filesOf(TableKind::Map)) {
    SCOPED_TRACE(name);
    std::set<std::string> keys;
    for (const auto& [k, v] : tablePairs(name)) {
      // insert reports false for a key that is already there. With one value for each key, two
      // such lines could not both be kept, and one of the names would be lost.
      EXPECT_TRUE(keys.insert(k).second) << k;
      // lookup answers an unknown key with an empty string, so an entry with an empty value could
      // not be told from a missing one.
      EXPECT_FALSE(v.empty()) << k;
      EXPECT_EQ(v.find('\t'), std::string::npos) << k;
    }
  }
}

// Building turns names to lower case and orders them by length, so the file's lines are lowered
// here and both sides are sorted before they are compared. Equality means that no name was dropped
// as too short or merged with another: the files already hold only names that survive building.
TEST(RuleTableData, GazetteerBuildsKeepEveryPrintedName) {
  const RuleTables& t = ruleTables();
  for (const TableRow& row : tableRegistry()) {
    if (row.kind != TableKind::Gazetteer) continue;
    SCOPED_TRACE(std::string(row.name));
    std::vector<std::string> want;
    for (const auto& n : tableLines(row.name)) want.push_back(unicode::LowerSimple(n));
    // row.list is a pointer to a member of RuleTables, and the dot binds tighter than .*, so this
    // reads t.*(row.list). Rows of other kinds have been skipped by now.
    const Gazetteer& built = t.*row.list;
    // Sorting needs a copy, since the built table is const and its own order is still checked
    // below.
    std::vector<std::string> got = built;
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    // Longest first, measured in bytes; names of equal length may stand in either order. The 7
    // bytes of zürich put it ahead of a six-letter ASCII name.
    for (std::size_t i = 1; i < built.size(); ++i) EXPECT_GE(built[i - 1].size(), built[i].size());
  }
  // The country and city tables are printed lower-case, trimmed and over 3 bytes.
  for (const char* name : {"sortedCountries", "sortedGlobalCities", "swissPlaces"}) {
    for (const auto& n : tableLines(name)) {
      // Needed besides the comparison above, which lowers the file's names itself and would let a
      // capital through.
      EXPECT_EQ(unicode::LowerSimple(n), n) << name;
      // Only the ends are looked at. Blanks inside a name belong to it, as in luxembourg city.
      EXPECT_EQ(unicode::TrimWhiteSpace(n), n) << name;
    }
  }
}

// Goes through kFiles and not only the pattern files, so word lists are held to the same rules.
TEST(RuleTableData, PatternFilesHoldNoLayoutCharacters) {
  // Patterns spell tabs and line feeds as \t and \n; a raw one would be a copying fault.
  for (const FileCase& c : kFiles) {
    // As a string_view the name is compared by its text; two const char pointers would be compared
    // by address.
    std::string_view name = c.name;
    // These two files use the tab to separate key and value. The continue leaves out the other two
    // checks for them as well.
    if (name == "swissOrgAcronyms" || name == "usOrgAcronyms") continue;
    for (const auto& l : tableLines(name)) {
      EXPECT_EQ(l.find('\t'), std::string::npos) << name;
      // A stray blank in a pattern is matched literally: behind the $ of singleLetterPattern it
      // would leave an expression that matches nothing. In a word list it would make an entry that
      // the plain word does not equal.
      EXPECT_EQ(unicode::TrimWhiteSpace(l), l) << name;
      // Letters such as ü and é take more than one byte, and an entry cut in the middle of one
      // fails here.
      EXPECT_TRUE(unicode::IsValidUtf8(l)) << name;
    }
  }
}

}  // namespace
}  // namespace ordavix::pii
