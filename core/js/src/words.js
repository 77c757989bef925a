// The facade's own texts, in the language of the word table the host hands the core at start-up
// (Korean source text -> translation). A missing entry leaves the source text; "@@context" is never
// shown; {0}, {1}, ... take the arguments.
export function L(text, args = []) {
  const table = globalThis.__kestrovaWords;
  const found = table && typeof table === 'object' && typeof table[text] === 'string' ? table[text] : null;
  const out = found !== null ? found : text.split('@@')[0];
  return out.replace(/\{(\d{1,9})\}/g, (whole, index) => (Number(index) < args.length ? String(args[Number(index)]) : whole));
}
