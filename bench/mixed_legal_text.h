// Mixed legal and administrative text in English, German, French and Italian
// for the rule benchmarks: letters, judgments, contracts and forms with
// identifiers of every family.
//
//   std::string text = benchtext::mixedText(1 << 20);   // about 1 MB, the same every run
#pragma once

#include <cstddef>
#include <iterator>
#include <string>

namespace benchtext {

// Paragraphs of the kinds of text the rules meet: letters, judgments,
// contracts and forms, with identifiers of every family. "#" is replaced by
// a changing digit so that numbers differ from paragraph to paragraph.
inline const char* const kParagraphs[] = {
    "Sehr geehrte Frau Dr. Müller, mit Urteil vom 1#. März 20## hat das Bezirksgericht Zürich die Klage der "
    "Muster Immobilien AG, Bahnhofstrasse 1#, 8001 Zürich, gutgeheissen (Geschäfts-Nr. CV2#.0##12). Der "
    "Betrag von "
    "CHF 12'3##.50 ist bis 30.0#.20## auf das Konto CH93 0076 2011 6238 5295 # zu überweisen. Telefon: +41 "
    "44 #12 3# 67.\n",
    "Gentile Avv. Rossi, con riferimento al ricorso n. 4#/20##-12 presso il Tribunale d’appello di Lugano, "
    "la "
    "società Alfa Servizi S.r.l., Via Nassa 2#, 6900 Lugano, chiede il rimborso di EUR 4.5##,00 entro il 1# "
    "settembre 20##. Codice fiscale: RSSMRA8#A01H501U. Email: m.rossi#@studio-legale.ch\n",
    "Maître Dupont, le Tribunal cantonal du canton de Vaud a rendu le 2# janvier 20## l'arrêt ATF 14# III "
    "2#3 "
    "concernant la société Dupont & Associés SA, Rue du Rhône 4#, 1204 Genève. Numéro AVS: 756.1234.5#78.97. "
    "Né le 1#/0#/19##, passeport: X1#34567, permis de conduire: 123456#.\n",
    "Dear Mr. Smith, the District Court (S.D.N.Y.) in case No. 1:2#-cv-0#123 ordered Acme Holdings Ltd. and "
    "Smith & Co LLP to pay USD 1,2##,000 by March 1#, 20##. See 2d Cir. and D. Mass. decisions; SEC and "
    "FinCEN "
    "filings at https://www.example.com/filings/2#?id=#4 and www.court-records.org. Call (212) 55#-01#3.\n",
    "Patient: Anna Bianchi, date of birth: 0#.0#.19##, allergies: penicillin. Username: abianchi#, password: "
    "S3cr#t!pass, PIN: 4#21, IBAN DE89 3704 0044 0532 0130 ##, card 4111 1111 1111 11#1, IP 192.168.#.1#, "
    "MAC 00:1A:2B:3C:4D:5#, VIN 1HGCM82633A0#4352, GPS 46.00#, 8.95# (Lugano), BAG Bern, Kanton Tessin.\n",
    "Art. 3# Abs. 2 lit. b OR; Art. 2#1 ZPO; Ziff. 4. Die Beklagte (Vertreterin: lic. iur. Petra Keller, "
    "Rechtsanwältin) beantragte am 1#.1#.20## beim Obergericht des Kantons Bern die Abweisung. Ref. "
    "20##/1#34, "
    "Auftrag Nr. 8#2-33#, Rechnung 2#-0#-1# vom 3. Mai 20##. Kontakt: info@kanzlei-keller.ch, Fax 031 3## 44 "
    "55.\n",
    "The Licensor, a company incorporated under the laws of Delaware, and the Licensee, Beta Software GmbH, "
    "agree as follows: 1. Definitions. \"Confidential Information\" means « toute information » or “any "
    "data” "
    "disclosed by either party. Token: ghp_a1b2c3d4e5f6g7h8i9j0k1l2m3n4o5p6#7, key: "
    "sk_live_1234567890abcdef#.\n",
};

inline std::string mixedText(std::size_t bytes) {
  std::string text;
  unsigned seed = 12345;
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    for (const char* c = kParagraphs[i % std::size(kParagraphs)]; *c; ++c) {
      if (*c == '#') {
        seed = seed * 1103515245u + 12345u;
        text += static_cast<char>('0' + (seed >> 16) % 10);
      } else {
        text += *c;
      }
    }
  }
  return text;
}

}  // namespace benchtext
