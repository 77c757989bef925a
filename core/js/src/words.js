// The facade's own texts, in the language of the word table the host hands the core at start-up
// (Korean source text -> translation): said by the core, with its placeholder, word-form and
// particle rules, once it runs. Before that (or without a table) the source text is filled as is:
// "@@context" is never shown; {0}, {1}, ... take the arguments.
let speaker = null;

export function speakThrough(say) {
  speaker = say;
}

export function L(text, args = []) {
  const values = args.map(String);
  if (speaker) return speaker(text, JSON.stringify(values));
  return text.split('@@')[0].replace(/\{(\d{1,9})\}/g, (whole, index) => (Number(index) < values.length ? values[Number(index)] : whole));
}
