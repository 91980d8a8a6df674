// The tours' sample data in the four page languages: a sentence for the text
// view, a letter from a law firm to an insurer, that letter pseudonymised
// with its key record, and a refund-letter template. Every person, firm,
// address and number here is made up.
import { currentLanguage } from "../services/i18n";
import type { PseudonymKey } from "../views/restore";
import type { Template } from "../views/templates/store";

/** The placeholder path of a sample document (the letter, its pseudonymised copy, the template). */
export const TOUR_SAMPLE_PATH = "__tour_sample__";
/** The placeholder path of the sample key. */
export const TOUR_SAMPLE_KEY_PATH = "__tour_sample_key__";
export const SAMPLE_LETTER_NAME = "sample-letter.txt";
export const SAMPLE_PSEUDO_NAME = "sample-pseudonymized.txt";
export const SAMPLE_KEY_NAME = "sample-key.json";
const SAMPLE_KEY_FILE = "sample-letter.docx";
const TEMPLATE_CREATED = "2024-03-01T09:00:00+01:00";

/** One identifier of the letter and the marker slug it is pseudonymised with. */
type Identifier = readonly [original: string, slug: string];

interface LanguageSamples {
  sentence: string;
  letter: string;
  /** The letter's identifiers in the order they first appear. */
  identifiers: readonly Identifier[];
  templateSource: string;
  /** The template's text with its seven markers, and each marker's label and description. */
  templateText: string;
  templateMarkers: Readonly<Record<string, readonly [label: string, description: string]>>;
}

const EN: LanguageSamples = {
  sentence:
    "Please transfer the payment of GBP 4,850.00 to Hartley & Quinn LLP in Bristol, quoting case number BR-2024-0187, and send the remittance advice to accounts@hartleyquinn.example.",
  letter: `Hartley & Quinn LLP
14 Weston Road, Bristol BS8 1QT

Northbridge Insurance plc
Claims Department
PO Box 410, Leeds LS1 4DY

Bristol, 12 March 2024

Subject: Claim BR-2024-55817 – our client Margaret Ellison

Dear Sir or Madam,

We act for Margaret Ellison, National Insurance number QQ 12 34 56 C, of 27 Alder Crescent, Bath BA2 4HF. Following the water damage to her flat on 3 February 2024, our client submitted her claim with all supporting invoices. Your assessor confirmed the damage on 21 February 2024, yet no payment has been made.

We therefore ask you to settle the outstanding amount of GBP 12,480.00 within 30 days of the date of this letter. Please transfer the amount to our client account, IBAN GB29 NWBK 6016 1331 9268 19, quoting the claim number above.

Should the amount not be received in time, we have instructions to issue proceedings without further notice.

Yours faithfully,

Daniel Forsyth
Partner, Hartley & Quinn LLP
Telephone +44 117 496 0321
d.forsyth@hartleyquinn.example`,
  identifiers: [
    ["Hartley & Quinn LLP", "ORGANIZATION"],
    ["14 Weston Road, Bristol BS8 1QT", "ADDRESS"],
    ["Northbridge Insurance plc", "ORGANIZATION"],
    ["PO Box 410, Leeds LS1 4DY", "ADDRESS"],
    ["Bristol", "LOCATION"],
    ["12 March 2024", "DATE"],
    ["BR-2024-55817", "REG"],
    ["Margaret Ellison", "PERSON"],
    ["QQ 12 34 56 C", "CRED"],
    ["27 Alder Crescent, Bath BA2 4HF", "ADDRESS"],
    ["3 February 2024", "DATE"],
    ["21 February 2024", "DATE"],
    ["GBP 12,480.00", "AMOUNT"],
    ["GB29 NWBK 6016 1331 9268 19", "CRED"],
    ["Daniel Forsyth", "PERSON"],
    ["+44 117 496 0321", "PHONE"],
    ["d.forsyth@hartleyquinn.example", "EMAIL"],
  ],
  templateSource: "refund-letter.docx",
  templateText: `[[PII_CLIENT_NAME]]
[[PII_CLIENT_ADDRESS]]

Your policy [[PII_POLICY_NUMBER]]

Dear [[PII_CLIENT_NAME]],

Following the cancellation of your policy with effect from [[PII_CANCELLATION_DATE]], we are refunding the premium of [[PII_REFUND_AMOUNT]] paid in advance. The amount will be credited to your account [[PII_IBAN]] within ten working days.

Yours sincerely,

[[PII_SIGNATORY]]`,
  templateMarkers: {
    "[[PII_CLIENT_NAME]]": ["person", "Full name of the policyholder"],
    "[[PII_CLIENT_ADDRESS]]": ["address", "Postal address"],
    "[[PII_POLICY_NUMBER]]": ["registration number", "Policy number"],
    "[[PII_CANCELLATION_DATE]]": ["date", "Date the cancellation took effect"],
    "[[PII_REFUND_AMOUNT]]": ["amount", "Premium refunded"],
    "[[PII_IBAN]]": ["bank account number", "The policyholder's IBAN"],
    "[[PII_SIGNATORY]]": ["person", "Who signs the letter"],
  },
};

const DE: LanguageSamples = {
  sentence:
    "Bitte überweisen Sie den Betrag von CHF 3'200.00 bis Ende Monat an Keller Brunner Rechtsanwälte AG in Zürich, unter Angabe der Fallnummer ZH-2024-0417; Rückfragen richten Sie bitte an sekretariat@keller-brunner.example.",
  letter: `Keller Brunner Rechtsanwälte AG
Bahnhofstrasse 42, 8001 Zürich

Alpina Versicherungen AG
Schadenabteilung
Postfach 2210, 3001 Bern

Zürich, 12. März 2024

Betreff: Schadenfall ZH-2024-55817 – unsere Mandantin Sabine Widmer

Sehr geehrte Damen und Herren

Wir vertreten Frau Sabine Widmer, AHV-Nr. 756.3047.5009.62, wohnhaft an der Seefeldstrasse 118, 8008 Zürich. Nach dem Wasserschaden vom 3. Februar 2024 in ihrer Wohnung hat unsere Mandantin den Schaden mit sämtlichen Belegen gemeldet. Ihr Gutachter hat den Schaden am 21. Februar 2024 bestätigt; eine Zahlung ist bis heute nicht erfolgt.

Wir ersuchen Sie daher, den offenen Betrag von CHF 12'480.00 innert 30 Tagen ab Datum dieses Schreibens zu begleichen. Bitte überweisen Sie den Betrag auf unser Klientengeldkonto, IBAN CH93 0076 2011 6238 5295 7, unter Angabe der obigen Schadennummer.

Sollte der Betrag nicht fristgerecht eingehen, sind wir beauftragt, ohne weitere Ankündigung den Rechtsweg zu beschreiten.

Freundliche Grüsse

Thomas Gerber
Rechtsanwalt, Keller Brunner Rechtsanwälte AG
Telefon +41 44 512 34 67
t.gerber@keller-brunner.example`,
  identifiers: [
    ["Keller Brunner Rechtsanwälte AG", "ORGANIZATION"],
    ["Bahnhofstrasse 42, 8001 Zürich", "ADDRESS"],
    ["Alpina Versicherungen AG", "ORGANIZATION"],
    ["Postfach 2210, 3001 Bern", "ADDRESS"],
    ["Zürich", "LOCATION"],
    ["12. März 2024", "DATE"],
    ["ZH-2024-55817", "REG"],
    ["Sabine Widmer", "PERSON"],
    ["756.3047.5009.62", "CRED"],
    ["Seefeldstrasse 118, 8008 Zürich", "ADDRESS"],
    ["3. Februar 2024", "DATE"],
    ["21. Februar 2024", "DATE"],
    ["CHF 12'480.00", "AMOUNT"],
    ["CH93 0076 2011 6238 5295 7", "CRED"],
    ["Thomas Gerber", "PERSON"],
    ["+41 44 512 34 67", "PHONE"],
    ["t.gerber@keller-brunner.example", "EMAIL"],
  ],
  templateSource: "rueckerstattung.docx",
  templateText: `[[PII_KUNDE]]
[[PII_ADRESSE]]

Ihre Police [[PII_POLICENNUMMER]]

Guten Tag [[PII_KUNDE]]

Nach Ihrer Kündigung per [[PII_KUENDIGUNGSDATUM]] erstatten wir Ihnen die im Voraus bezahlte Prämie von [[PII_BETRAG]] zurück. Der Betrag wird innert zehn Arbeitstagen Ihrem Konto [[PII_IBAN]] gutgeschrieben.

Freundliche Grüsse

[[PII_UNTERZEICHNER]]`,
  templateMarkers: {
    "[[PII_KUNDE]]": ["person", "Vor- und Nachname der versicherten Person"],
    "[[PII_ADRESSE]]": ["address", "Postadresse"],
    "[[PII_POLICENNUMMER]]": ["registration number", "Nummer der Police"],
    "[[PII_KUENDIGUNGSDATUM]]": ["date", "Datum, auf das die Kündigung wirkt"],
    "[[PII_BETRAG]]": ["amount", "Zurückerstattete Prämie"],
    "[[PII_IBAN]]": ["bank account number", "IBAN der versicherten Person"],
    "[[PII_UNTERZEICHNER]]": ["person", "Wer das Schreiben unterzeichnet"],
  },
};

const FR: LanguageSamples = {
  sentence:
    "Nous vous prions de verser la somme de 2 450,00 EUR au cabinet Moreau & Associés à Lyon en rappelant le numéro de dossier LY-2024-0932 ; pour toute question, écrivez à contact@moreau-associes.example.",
  letter: `Moreau & Associés
12 rue de la République, 69002 Lyon

Mutuelle Rhodanienne d'Assurances
Service des sinistres
BP 3318, 69401 Lyon Cedex 03

Lyon, le 12 mars 2024

Objet : Sinistre LY-2024-55817 – notre cliente Claire Dubois

Madame, Monsieur,

Nous intervenons pour le compte de Madame Claire Dubois, numéro de sécurité sociale 2 85 07 69 123 456 78, demeurant 8 avenue Jean Jaurès, 69007 Lyon. À la suite du dégât des eaux survenu dans son appartement le 3 février 2024, notre cliente vous a déclaré le sinistre avec l'ensemble des justificatifs. Votre expert a constaté les dommages le 21 février 2024 ; aucun règlement n'est intervenu à ce jour.

Nous vous demandons en conséquence de régler le solde de 12 480,00 EUR dans un délai de 30 jours à compter de la présente. Merci d'effectuer le virement sur notre compte CARPA, IBAN FR14 2004 1010 0505 0001 3M02 606, en rappelant la référence du sinistre ci-dessus.

À défaut de règlement dans ce délai, nous avons mandat d'engager une procédure sans autre avis.

Veuillez agréer, Madame, Monsieur, l'expression de nos salutations distinguées.

Julien Lefèvre
Avocat associé, Moreau & Associés
Téléphone +33 4 72 55 18 90
j.lefevre@moreau-associes.example`,
  identifiers: [
    ["Moreau & Associés", "ORGANIZATION"],
    ["12 rue de la République, 69002 Lyon", "ADDRESS"],
    ["Mutuelle Rhodanienne d'Assurances", "ORGANIZATION"],
    ["BP 3318, 69401 Lyon Cedex 03", "ADDRESS"],
    ["Lyon", "LOCATION"],
    ["12 mars 2024", "DATE"],
    ["LY-2024-55817", "REG"],
    ["Claire Dubois", "PERSON"],
    ["2 85 07 69 123 456 78", "CRED"],
    ["8 avenue Jean Jaurès, 69007 Lyon", "ADDRESS"],
    ["3 février 2024", "DATE"],
    ["21 février 2024", "DATE"],
    ["12 480,00 EUR", "AMOUNT"],
    ["FR14 2004 1010 0505 0001 3M02 606", "CRED"],
    ["Julien Lefèvre", "PERSON"],
    ["+33 4 72 55 18 90", "PHONE"],
    ["j.lefevre@moreau-associes.example", "EMAIL"],
  ],
  templateSource: "lettre-remboursement.docx",
  templateText: `[[PII_CLIENT]]
[[PII_ADRESSE]]

Votre contrat [[PII_NUMERO_CONTRAT]]

Madame, Monsieur,

À la suite de votre résiliation avec effet au [[PII_DATE_RESILIATION]], nous vous remboursons la prime payée d'avance, soit [[PII_MONTANT]]. Ce montant sera versé sur votre compte [[PII_IBAN]] sous dix jours ouvrés.

Veuillez agréer nos salutations distinguées.

[[PII_SIGNATAIRE]]`,
  templateMarkers: {
    "[[PII_CLIENT]]": ["person", "Nom et prénom de l'assuré"],
    "[[PII_ADRESSE]]": ["address", "Adresse postale"],
    "[[PII_NUMERO_CONTRAT]]": ["registration number", "Numéro du contrat"],
    "[[PII_DATE_RESILIATION]]": ["date", "Date d'effet de la résiliation"],
    "[[PII_MONTANT]]": ["amount", "Prime remboursée"],
    "[[PII_IBAN]]": ["bank account number", "IBAN de l'assuré"],
    "[[PII_SIGNATAIRE]]": ["person", "Signataire de la lettre"],
  },
};

const IT: LanguageSamples = {
  sentence:
    "Vi preghiamo di versare l'importo di EUR 1.850,00 allo Studio Legale Bianchi & Conti di Milano indicando il numero di pratica MI-2024-0615; per informazioni scrivete a segreteria@bianchiconti.example.",
  letter: `Studio Legale Bianchi & Conti
Via Dante 15, 20121 Milano

Assicurazioni Lombarda S.p.A.
Ufficio Sinistri
Casella postale 742, 20123 Milano

Milano, 12 marzo 2024

Oggetto: Sinistro MI-2024-55817 – nostra assistita Giulia Ferrari

Spettabile Ufficio Sinistri,

scriviamo in nome e per conto della Sig.ra Giulia Ferrari, codice fiscale FRRGLI85C41F205Z, residente in Corso Buenos Aires 48, 20124 Milano. A seguito del danno da infiltrazione d'acqua verificatosi nel suo appartamento il 3 febbraio 2024, la nostra assistita ha denunciato il sinistro allegando tutta la documentazione. Il Vostro perito ha accertato il danno il 21 febbraio 2024, ma a oggi nessun pagamento è stato effettuato.

Vi invitiamo pertanto a corrispondere l'importo residuo di EUR 12.480,00 entro 30 giorni dalla data della presente, mediante bonifico sul conto dello Studio, IBAN IT60 X054 2811 1010 0000 0123 456, indicando il numero di sinistro sopra riportato.

In mancanza di pagamento nel termine indicato, abbiamo mandato di agire in giudizio senza ulteriore preavviso.

Distinti saluti.

Marco Rinaldi
Avvocato, Studio Legale Bianchi & Conti
Telefono +39 02 8745 6120
m.rinaldi@bianchiconti.example`,
  identifiers: [
    ["Studio Legale Bianchi & Conti", "ORGANIZATION"],
    ["Via Dante 15, 20121 Milano", "ADDRESS"],
    ["Assicurazioni Lombarda S.p.A.", "ORGANIZATION"],
    ["Casella postale 742, 20123 Milano", "ADDRESS"],
    ["Milano", "LOCATION"],
    ["12 marzo 2024", "DATE"],
    ["MI-2024-55817", "REG"],
    ["Giulia Ferrari", "PERSON"],
    ["FRRGLI85C41F205Z", "CRED"],
    ["Corso Buenos Aires 48, 20124 Milano", "ADDRESS"],
    ["3 febbraio 2024", "DATE"],
    ["21 febbraio 2024", "DATE"],
    ["EUR 12.480,00", "AMOUNT"],
    ["IT60 X054 2811 1010 0000 0123 456", "CRED"],
    ["Marco Rinaldi", "PERSON"],
    ["+39 02 8745 6120", "PHONE"],
    ["m.rinaldi@bianchiconti.example", "EMAIL"],
  ],
  templateSource: "lettera-rimborso.docx",
  templateText: `[[PII_CLIENTE]]
[[PII_INDIRIZZO]]

Polizza n. [[PII_NUMERO_POLIZZA]]

Gentile [[PII_CLIENTE]],

a seguito della Sua disdetta con effetto dal [[PII_DATA_DISDETTA]], Le rimborsiamo il premio pagato in anticipo pari a [[PII_IMPORTO]]. L'importo sarà accreditato sul Suo conto [[PII_IBAN]] entro dieci giorni lavorativi.

Cordiali saluti

[[PII_FIRMATARIO]]`,
  templateMarkers: {
    "[[PII_CLIENTE]]": ["person", "Nome e cognome dell'assicurato"],
    "[[PII_INDIRIZZO]]": ["address", "Indirizzo postale"],
    "[[PII_NUMERO_POLIZZA]]": ["registration number", "Numero della polizza"],
    "[[PII_DATA_DISDETTA]]": ["date", "Data di efficacia della disdetta"],
    "[[PII_IMPORTO]]": ["amount", "Premio rimborsato"],
    "[[PII_IBAN]]": ["bank account number", "IBAN dell'assicurato"],
    "[[PII_FIRMATARIO]]": ["person", "Chi firma la lettera"],
  },
};

const SAMPLES: Readonly<Record<string, LanguageSamples>> = { en: EN, de: DE, fr: FR, it: IT };

function samplesOf(lang: string): LanguageSamples {
  return SAMPLES[lang] ?? EN;
}

/** The markers of the letter's identifiers: per slug numbered in order of first appearance. */
function markersOf(identifiers: readonly Identifier[]): Array<[original: string, marker: string]> {
  const counts = new Map<string, number>();
  return identifiers.map(([original, slug]) => {
    const n = (counts.get(slug) ?? 0) + 1;
    counts.set(slug, n);
    return [original, `[[PII_${slug}_${String(n).padStart(3, "0")}]]`];
  });
}

/** Replaces every pair's first text by its second at every occurrence, longest first, in one pass. */
function replaceAll(text: string, pairs: ReadonlyArray<readonly [string, string]>): string {
  const sorted = [...pairs].sort((a, b) => b[0].length - a[0].length);
  let out = "";
  let at = 0;
  while (at < text.length) {
    const hit = sorted.find(([from]) => from !== "" && text.startsWith(from, at));
    if (hit) {
      out += hit[1];
      at += hit[0].length;
    } else {
      out += text[at];
      at += 1;
    }
  }
  return out;
}

export interface TourSamples {
  sentence: string;
  letter: string;
  pseudonymizedLetter: string;
  key: PseudonymKey & { file: string; mode: string; pseudo_to_original: Record<string, string> };
  template: Template;
}

/** The sample set of a page language; any other language has the English one. */
export function tourSamples(lang: string = currentLanguage()): TourSamples {
  const s = samplesOf(lang);
  const markers = markersOf(s.identifiers);
  const markerMap: Record<string, string> = {};
  for (const [original, marker] of markers) markerMap[marker] = original;
  const templateMarkers: Template["markers"] = {};
  for (const [token, [label, description]] of Object.entries(s.templateMarkers)) {
    templateMarkers[token] = { custom_name: token.slice("[[PII_".length, -2), label, description };
  }
  return {
    sentence: s.sentence,
    letter: s.letter,
    pseudonymizedLetter: replaceAll(s.letter, markers),
    key: { file: SAMPLE_KEY_FILE, mode: "pseudonym", pseudo_to_original: markerMap },
    template: {
      version: 1,
      created: TEMPLATE_CREATED,
      source_ext: "docx",
      source_name: s.templateSource,
      // a template's blank lines are stored as layout tokens
      pseudonymized_text: s.templateText.replace(/\n\n/g, "\n[[PARAGRAPH]]\n"),
      markers: templateMarkers,
    },
  };
}

/**
 * Puts the originals of a key back into a text: every pseudonym, longest
 * first, at every occurrence. The count is the number of pseudonyms that
 * changed the text.
 */
export function restoreSampleText(text: string, pseudoToOriginal: Readonly<Record<string, string>>): { text: string; count: number } {
  let out = text;
  let count = 0;
  for (const pseudonym of Object.keys(pseudoToOriginal).sort((a, b) => b.length - a.length)) {
    if (pseudonym === "" || !out.includes(pseudonym)) continue;
    out = out.split(pseudonym).join(pseudoToOriginal[pseudonym]!);
    count++;
  }
  return { text: out, count };
}
