// What the glossary view offers the settings view: replacing the glossary by
// the built-in default (then saving and drawing it). The glossary module
// fills this in; until then the reset changes nothing.
export interface GlossaryHooks {
  resetToDefault(): void | Promise<void>;
}

export const glossaryHooks: GlossaryHooks = {
  resetToDefault: () => {},
};

export function setGlossaryHooks(hooks: Partial<GlossaryHooks>): void {
  Object.assign(glossaryHooks, hooks);
}
