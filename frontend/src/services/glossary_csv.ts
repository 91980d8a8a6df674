// The glossary record and its CSV forms: the file the service stores
// (glossary.csv, header "Term" and the codes), the export the user downloads
// (every field quoted), and the import that merges a CSV into the record.
//
//   const g = parseGlossaryCSV(await call<string>("LoadUserGlossary"));
//   await call("SaveUserGlossary", serialiseGlossary(g));

export interface GlossaryRow {
  term: string;
  /** Language code to text; a missing entry means no translation. */
  translations: Record<string, string>;
}

export interface Glossary {
  /** Language codes in column order. */
  langs: string[];
  rows: GlossaryRow[];
}

export function emptyGlossary(): Glossary {
  return { langs: [], rows: [] };
}

/** A deep copy, so edits never reach the record it came from. */
export function copyGlossary(g: Glossary): Glossary {
  return { langs: [...g.langs], rows: g.rows.map((r) => ({ term: r.term, translations: { ...r.translations } })) };
}

const isObject = (x: unknown): x is Record<string, unknown> => typeof x === "object" && x !== null && !Array.isArray(x);

/**
 * The record from an earlier store's JSON, or null when it is not an object
 * with the lists `langs` and `rows`. Fields of the wrong type are left out.
 */
export function glossaryFromJSON(x: unknown): Glossary | null {
  if (!isObject(x) || !Array.isArray(x.langs) || !Array.isArray(x.rows)) return null;
  const langs = x.langs.filter((l): l is string => typeof l === "string");
  const rows = x.rows.filter(isObject).map((r) => {
    const translations: Record<string, string> = {};
    if (isObject(r.translations)) {
      for (const [code, text] of Object.entries(r.translations)) if (typeof text === "string") translations[code] = text;
    }
    return { term: typeof r.term === "string" ? r.term : "", translations };
  });
  return { langs, rows };
}

/** Non-blank lines of a text split at line feeds (a carriage return stays in its line). */
function contentLines(text: string): string[] {
  return text.split("\n").filter((line) => line.trim() !== "");
}

/**
 * The fields of one CSV line. A doubled quote inside a quoted field is one
 * quote; any other quote switches quoting and is dropped; a comma outside
 * quotes ends a field; everything else, a carriage return too, is kept.
 */
export function splitCSVLine(line: string): string[] {
  const fields: string[] = [];
  let field = "";
  let quoted = false;
  for (let i = 0; i < line.length; i++) {
    const c = line[i]!;
    if (c === '"') {
      if (quoted && line[i + 1] === '"') {
        field += '"';
        i++;
      } else {
        quoted = !quoted;
      }
    } else if (c === "," && !quoted) {
      fields.push(field);
      field = "";
    } else {
      field += c;
    }
  }
  fields.push(field);
  return fields;
}

/**
 * Reads a glossary CSV. A header starting with "Term" (any case) names the
 * languages after it; otherwise every header field is a language and each
 * line's first field is both its term and the first language's text.
 */
export function parseGlossaryCSV(text: string): Glossary {
  const lines = contentLines(text);
  if (lines.length < 2) return emptyGlossary();
  const header = splitCSVLine(lines[0]!).map((f) => f.trim());
  const termHeader = header[0]!.toLowerCase() === "term";
  const langs = termHeader ? header.slice(1) : header;
  const rows = lines.slice(1).map((line) => {
    const fields = splitCSVLine(line).map((f) => f.trim());
    const term = fields[0] ?? "";
    const translations: Record<string, string> = {};
    langs.forEach((code, i) => {
      if (termHeader) {
        const value = fields[i + 1] ?? "";
        if (value !== "") translations[code] = value;
      } else {
        const value = fields[i] ?? "";
        translations[code] = value !== "" ? value : term;
      }
    });
    return { term, translations };
  });
  return { langs, rows };
}

/** One field of glossary.csv: line breaks as one blank, quoted when it holds a quote or a comma. */
function fileField(value: string): string {
  const flat = value.replace(/[\r\n]+/g, " ");
  return /[",]/.test(flat) ? `"${flat.replace(/"/g, '""')}"` : flat;
}

/** The record as glossary.csv: header "Term" and the codes, a line feed after every line. */
export function serialiseGlossary(g: Glossary): string {
  const lines = [["Term", ...g.langs], ...g.rows.map((r) => [r.term, ...g.langs.map((code) => r.translations[code] ?? "")])];
  return lines.map((fields) => fields.map(fileField).join(",") + "\n").join("");
}

const quoted = (value: string) => `"${value.replace(/"/g, '""')}"`;

/** The download: "term," and the quoted codes, then every field quoted; no final line feed. */
export function exportGlossaryCSV(g: Glossary): string {
  const header = "term," + g.langs.map(quoted).join(",");
  const rows = g.rows.map((r) => [r.term, ...g.langs.map((code) => r.translations[code] ?? "")].map(quoted).join(","));
  return [header, ...rows].join("\n");
}

export interface ImportResult {
  /** Rows appended because no term matched. */
  added: number;
  /** Lines after the header. */
  rows: number;
}

/**
 * Merges a CSV into the record, in place: new languages are appended in
 * capitals, a line whose term matches a row (case-insensitively) updates
 * it, any other line appends a row. Null when the text has no data line.
 */
export function importGlossaryCSV(g: Glossary, text: string): ImportResult | null {
  const lines = contentLines(text);
  if (lines.length < 2) return null;
  const langs = splitCSVLine(lines[0]!)
    .slice(1)
    .map((f) => f.trim().toUpperCase());
  for (const code of langs) if (code !== "" && !g.langs.includes(code)) g.langs.push(code);
  let added = 0;
  for (const line of lines.slice(1)) {
    const fields = splitCSVLine(line);
    const term = (fields[0] ?? "").trim();
    if (term === "") continue;
    const key = term.toLowerCase();
    let row = g.rows.find((r) => r.term.toLowerCase() === key);
    if (!row) {
      row = { term, translations: {} };
      g.rows.push(row);
      added++;
    }
    langs.forEach((code, i) => {
      const value = (fields[i + 1] ?? "").trim();
      if (code !== "" && value !== "") row.translations[code] = value;
    });
  }
  return { added, rows: lines.length - 1 };
}
