// ERwin models saved as XML, turned into the compact tree the core's reader walks: {n, a, c, t}
// (element name, kept attributes, children, text) of only the elements the reader names. The XML
// is read strictly; nothing in it is fetched or expanded.
import { SaxesParser } from 'saxes';
import { L } from './words.js';

export const MOST_BYTES = 64 * 1024 * 1024;
const MOST_DEPTH = 256;
// The tree crosses to the core as JSON, whose nesting the core bounds at 64 (two per element).
const MOST_KEPT_DEPTH = 28;
const MOST_TEXT = 1 << 20;

const notXml = () => L('XML 로 저장한 ERwin 파일만 읽을 수 있습니다 — ERwin 에서 XML 로 저장해 여세요.');

class Refusal extends Error {}

function utf16(bytes, start, little) {
  const pieces = [];
  const chunk = 8192;
  const end = bytes.length - ((bytes.length - start) % 2);
  for (let i = start; i < end; i += chunk * 2) {
    const stop = Math.min(end, i + chunk * 2);
    const units = new Uint16Array((stop - i) / 2);
    for (let k = i, u = 0; k < stop; k += 2, u += 1) units[u] = little ? bytes[k] | (bytes[k + 1] << 8) : (bytes[k] << 8) | bytes[k + 1];
    pieces.push(String.fromCharCode.apply(null, units));
  }
  return pieces.join('');
}

// The text after an optional byte-order mark; UTF-16 also without one when it starts with '<'.
export function decode(bytes) {
  if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xfe) return utf16(bytes, 2, true);
  if (bytes.length >= 2 && bytes[0] === 0xfe && bytes[1] === 0xff) return utf16(bytes, 2, false);
  if (bytes.length >= 2 && bytes[0] === 0x3c && bytes[1] === 0) return utf16(bytes, 0, true);
  if (bytes.length >= 2 && bytes[0] === 0 && bytes[1] === 0x3c) return utf16(bytes, 0, false);
  const start = bytes.length >= 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  return utf8(bytes.subarray(start));
}

// UTF-8 text; the host's decoder is native, so the whole file goes through it at once.
function utf8(bytes) {
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);
}

function kept(names, name) {
  if (names.keep.has(name)) return true;
  for (const p of names.prefixes) if (name.startsWith(p)) return true;
  return false;
}

// The compact tree of the XML text, or {error}.
export function compactTree(text, names) {
  if (!/^\s*</.test(text.slice(0, 4096))) return { error: notXml() };
  const parser = new SaxesParser({ position: false });
  const keepNames = { keep: new Set(names.keep), prefixes: names.prefixes };
  const attributes = names.attributes;
  let root = null;
  let depth = 0;
  const stack = []; // kept node or null (a skipped subtree), one per open element
  let keptDepth = 0;
  parser.on('doctype', (doctype) => {
    if (/<!ENTITY/i.test(doctype)) throw new Refusal(L('ERwin 파일에 엔티티를 선언한 DOCTYPE 이 있어 읽지 않습니다.'));
  });
  parser.on('opentag', (tag) => {
    depth += 1;
    if (depth > MOST_DEPTH) throw new Refusal(L('XML 이 {0}단계보다 깊게 겹쳐 있어 읽지 않습니다.', [MOST_DEPTH]));
    const parent = stack.length ? stack[stack.length - 1] : undefined;
    let node = null;
    if (parent === undefined || (parent !== null && kept(keepNames, tag.name))) {
      node = { n: tag.name };
      const a = {};
      let any = false;
      for (const key of attributes) {
        const value = tag.attributes[key];
        if (typeof value === 'string') {
          a[key] = value;
          any = true;
        }
      }
      if (any) node.a = a;
      if (parent === undefined) root = node;
      else (parent.c || (parent.c = [])).push(node);
      keptDepth += 1;
      if (keptDepth > MOST_KEPT_DEPTH) throw new Refusal(L('ERwin 모델의 요소가 {0}단계보다 깊게 겹쳐 있어 읽지 않습니다.', [MOST_KEPT_DEPTH]));
    }
    stack.push(node);
  });
  const addText = (t) => {
    const node = stack.length ? stack[stack.length - 1] : null;
    if (!node || (node.t === undefined && !/\S/.test(t))) return;
    if (node.t === undefined) node.t = t;
    else if (node.t.length < MOST_TEXT) node.t += t;
  };
  parser.on('text', addText);
  parser.on('cdata', addText);
  parser.on('closetag', () => {
    depth -= 1;
    if (stack.pop() !== null) keptDepth -= 1;
  });
  try {
    parser.write(text).close();
  } catch (e) {
    if (e instanceof Refusal) return { error: e.message };
    return { error: L('XML 을 읽지 못했습니다: {0}', [String(e && e.message ? e.message : e)]) };
  }
  if (!root) return { error: notXml() };
  return { tree: root };
}
