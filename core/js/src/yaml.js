// YAML and JSON documents from outside (API documents a member pastes or opens) read into plain
// JSON for the C++ side, with the lines of each operation and schema, and YAML colouring. The
// text may be hostile: its size, nesting and aliases are capped before anything grows from it.
// Nothing here reads files or the network.
import { Composer, LineCounter, Lexer, Parser, CST, YAMLParseError, isMap, isScalar } from 'yaml';
import { L } from './words.js';

export const maxBytes = 8 * 1024 * 1024;
export const maxDepth = 64;
export const maxAliases = 100;

const methods = new Set(['get', 'put', 'post', 'delete', 'options', 'head', 'patch', 'trace']);

function tooLarge(text) {
  // UTF-16 units bound the UTF-8 size from below by 1 and from above by 3.
  if (text.length > maxBytes) return true;
  return text.length * 3 > maxBytes && new TextEncoder().encode(text).length > maxBytes;
}

// Nesting seen in the text before it is parsed: open brackets outside quotes and block indents.
// A rough upper bound is enough to stop a parser from recursing through thousands of levels.
function nestingOf(text) {
  let deepest = 0;
  let flow = 0;
  let quote = '';
  const indents = [];
  let lineStart = true;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === '\\' && quote === '"') i++;
      else if (c === quote) quote = '';
      continue;
    }
    if (lineStart) {
      lineStart = false;
      let j = i;
      while (j < text.length && (text[j] === ' ' || text[j] === '-')) j++;
      if (j < text.length && text[j] !== '\n' && text[j] !== '#' && text[j] !== '\r') {
        let spaces = 0;
        while (text[i + spaces] === ' ') spaces++;
        while (indents.length && indents[indents.length - 1] >= spaces) indents.pop();
        indents.push(spaces);
        let dashes = 0;
        for (let k = i; k < j; k++) if (text[k] === '-') dashes++;
        deepest = Math.max(deepest, indents.length + dashes + flow);
      }
    }
    if (c === '\n') lineStart = true;
    else if (c === '"' || c === "'") quote = c;
    else if (c === '#' && (i === 0 || text[i - 1] === ' ')) {
      while (i + 1 < text.length && text[i + 1] !== '\n') i++;
    } else if (c === '[' || c === '{') deepest = Math.max(deepest, indents.length + ++flow);
    else if ((c === ']' || c === '}') && flow > 0) flow--;
  }
  return deepest;
}

// The depth of a plain value, walked with a stack of its own.
function depthOf(value) {
  let deepest = 0;
  const stack = [[value, 1]];
  while (stack.length) {
    const [v, d] = stack.pop();
    if (v === null || typeof v !== 'object') continue;
    deepest = Math.max(deepest, d);
    if (deepest > maxDepth) return deepest;
    for (const k of Object.keys(v)) stack.push([v[k], d + 1]);
  }
  return deepest;
}

function lineOf(counter, offset) {
  return counter.linePos(offset).line - 1;
}

// The lines of each operation (paths → path → method) and schema (components.schemas or
// definitions) of a parsed YAML document: [{path, method, from, to, pathLine} | {schema, from, to}].
function spansOf(doc, counter) {
  const spans = [];
  const root = doc.contents;
  if (!isMap(root)) return spans;
  const last = (node) => lineOf(counter, Math.max(node.range[0], node.range[1] - 1));
  const entry = (map, key) => map.items.find((p) => isScalar(p.key) && p.key.value === key);
  const paths = entry(root, 'paths');
  if (paths && isMap(paths.value)) {
    for (const p of paths.value.items) {
      if (!isScalar(p.key) || !isMap(p.value)) continue;
      const pathLine = lineOf(counter, p.key.range[0]);
      for (const m of p.value.items) {
        if (!isScalar(m.key) || !m.value || !m.value.range) continue;
        const method = String(m.key.value).toLowerCase();
        if (!methods.has(method)) continue;
        spans.push({ path: String(p.key.value), method, from: lineOf(counter, m.key.range[0]), to: last(m.value), pathLine });
      }
    }
  }
  const components = entry(root, 'components');
  const schemas = components && isMap(components.value) ? entry(components.value, 'schemas') : entry(root, 'definitions');
  if (schemas && isMap(schemas.value)) {
    for (const s of schemas.value.items) {
      if (!isScalar(s.key) || !s.value || !s.value.range) continue;
      spans.push({ schema: String(s.key.value), from: lineOf(counter, s.key.range[0]), to: last(s.value) });
    }
  }
  return spans;
}

// The lexer's tokens of the last text: the reading and the colouring of one text share them.
const lastLexed = { text: null, lexemes: null };
function lexemesOf(text) {
  if (lastLexed.text !== text) {
    lastLexed.lexemes = Array.from(new Lexer().lex(text));
    lastLexed.text = text;
  }
  return lastLexed.lexemes;
}

// The one document of a YAML text, parsed from its lexer tokens; a second document is an error.
function parsedDocument(body, counter) {
  const parser = new Parser(counter.addNewLine);
  counter.addNewLine(0);
  const lexemes = lexemesOf(body);
  function* tokens() {
    for (const lexeme of lexemes) yield* parser.next(lexeme);
    yield* parser.end();
  }
  let doc = null;
  for (const next of new Composer({ schema: 'core', uniqueKeys: true }).compose(tokens(), true, body.length)) {
    if (!doc) {
      doc = next;
      continue;
    }
    doc.errors.push(new YAMLParseError(next.range.slice(0, 2), 'MULTIPLE_DOCS', 'Source contains multiple documents'));
    break;
  }
  return doc;
}

function reason(e) {
  return String(e && e.message ? e.message : e);
}

function failed(message) {
  return { error: message };
}

// {doc: JSON text of the document, spans} or {error}: the document as plain JSON, keys in the
// order written (handed on as text so that the order survives), or why it cannot be read.
export function readDocument(text) {
  if (typeof text !== 'string') return failed(L('문서가 글이 아닙니다'));
  if (tooLarge(text)) return failed(L('문서가 8 MiB 를 넘어 읽지 않습니다'));
  if (nestingOf(text) > maxDepth * 2) return failed(L('문서가 {0}단계보다 깊게 겹쳐 있습니다', [maxDepth]));
  const body = text.replace(/^\uFEFF/, '');
  let value;
  let spans = [];
  if (body.trimStart().startsWith('{')) {
    try {
      value = JSON.parse(body);
    } catch (e) {
      return failed(L('JSON 을 읽지 못했습니다: {0}', [reason(e)]));
    }
  } else {
    const counter = new LineCounter();
    let doc;
    try {
      doc = parsedDocument(body, counter);
    } catch (e) {
      return failed(L('YAML 을 읽지 못했습니다: {0}', [reason(e)]));
    }
    if (doc.errors.length) {
      const first = doc.errors[0];
      const line = first.linePos && first.linePos[0] ? first.linePos[0].line : lineOf(counter, first.pos[0]) + 1;
      const message = String(first.message).split('\n')[0].replace(/ at line \d+, column \d+:?$/, '');
      return failed(L('YAML {0}번째 줄: {1}', [line, message]));
    }
    try {
      value = doc.toJS({ maxAliasCount: maxAliases });
    } catch (e) {
      return failed(L('YAML 을 읽지 못했습니다: {0}', [reason(e)]));
    }
    spans = spansOf(doc, counter);
  }
  if (depthOf(value) > maxDepth) return failed(L('문서가 {0}단계보다 깊게 겹쳐 있습니다', [maxDepth]));
  let json;
  try {
    json = JSON.stringify(value === undefined ? null : value);
  } catch (e) {
    return failed(L('문서를 JSON 으로 옮기지 못했습니다: {0}', [reason(e)]));
  }
  if (json.length > maxBytes * 2) return failed(L('문서가 8 MiB 를 넘어 읽지 않습니다'));
  return { doc: json, spans };
}

// Colour kinds of the code view.
const KEY = 1;
const MARK = 2;
const STRING = 3;
const COMMENT = 4;
const NUMBER = 5;
const ANCHOR = 7;

const numberLike = /^[-+]?(\.inf|\.Inf|\.INF|\.nan|\.NaN|\.NAN|0x[0-9a-fA-F]+|0o[0-7]+|[0-9][0-9_]*(\.[0-9]*)?([eE][-+]?[0-9]+)?|\.[0-9]+([eE][-+]?[0-9]+)?)$/;
const wordLike = /^(true|false|True|False|TRUE|FALSE|null|Null|NULL|~)$/;

// Flat (start, length, kind) triples of a YAML text, in UTF-16 units: keys, quoted strings,
// comments, numbers and words, anchors, aliases and tags, directives and document marks. One
// pass: a scalar waits for the next token that is not a space, which makes it a key when it is
// the ":" of a mapping.
export function yamlTokens(text) {
  if (typeof text !== 'string' || tooLarge(text)) return [];
  const out = [];
  let at = 0;
  let plain = false;
  let waiting = -1;
  let waitingLength = 0;
  let waitingKind = 0;
  const settle = (key) => {
    if (waiting < 0) return;
    const kind = key ? KEY : waitingKind;
    if (kind && waitingLength) out.push(waiting, waitingLength, kind);
    waiting = -1;
  };
  for (const source of lexemesOf(text)) {
    // Control tokens of the lexer stand for nothing in the text; the scalar mark says that a
    // plain or block scalar's text comes next.
    if (source === CST.SCALAR) {
      plain = true;
      continue;
    }
    if (source === CST.DOCUMENT || source === CST.FLOW_END) continue;
    const start = at;
    at += source.length;
    if (plain) {
      plain = false;
      settle(false);
      waiting = start;
      waitingLength = source.length;
      waitingKind = numberLike.test(source) || wordLike.test(source) ? NUMBER : 0;
      continue;
    }
    if (source === ':') {
      settle(true);
      continue;
    }
    const first = source.charAt(0);
    const marks = source === '---' || source === '...';
    // Spaces keep a scalar waiting; any other token settles it as a value.
    if ((first === ' ' || first === '\t') && !marks) continue;
    settle(false);
    if (source === CST.BOM || source.length === 0 || source === '\n' || source === '\r\n') continue;
    if (marks) {
      out.push(start, source.length, MARK);
      continue;
    }
    if (source.length === 1 && '-?{}[],'.includes(source)) continue;
    if (first === "'" || first === '"') {
      waiting = start;
      waitingLength = source.length;
      waitingKind = STRING;
      continue;
    }
    let kind = 0;
    if (first === '#') kind = COMMENT;
    else if (first === '*' || first === '&' || first === '!') kind = ANCHOR;
    else if (first === '%') kind = MARK;
    else if (first === '|' || first === '>') kind = STRING;
    if (kind) out.push(start, source.length, kind);
  }
  settle(false);
  return out;
}
