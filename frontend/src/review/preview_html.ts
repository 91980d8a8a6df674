// Previews come from the service as HTML fragments (a pre element with mark
// and sup elements). They are rebuilt here from a parsed copy, keeping only
// those elements and their class, data and title attributes, so a fragment
// can never bring a script, a link or a style into the page.
const ELEMENTS = new Set(["PRE", "MARK", "SUP", "SPAN", "BR", "P", "DIV"]);

function allowedAttribute(name: string): boolean {
  return name === "class" || name === "title" || name.startsWith("data-");
}

function copy(node: Node, into: Node): void {
  for (const child of Array.from(node.childNodes)) {
    if (child.nodeType === Node.TEXT_NODE) {
      into.appendChild(document.createTextNode((child as Text).data));
    } else if (child.nodeType === Node.ELEMENT_NODE) {
      const el = child as Element;
      if (!ELEMENTS.has(el.tagName)) {
        copy(el, into); // its text stays, the element goes
        continue;
      }
      const made = document.createElement(el.tagName.toLowerCase());
      for (const attr of Array.from(el.attributes)) if (allowedAttribute(attr.name)) made.setAttribute(attr.name, attr.value);
      copy(el, made);
      into.appendChild(made);
    }
  }
}

/** Shows a preview fragment in el, in place of what it held. */
export function setPreviewHTML(el: HTMLElement, html: string): void {
  const parsed = new DOMParser().parseFromString(html, "text/html");
  const out = document.createDocumentFragment();
  copy(parsed.body, out);
  el.replaceChildren(out);
}
