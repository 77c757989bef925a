// A reply the model is still writing is read again and again, and between two readings it only
// grows at its end. The text is cut into settled pieces whose blocks are kept, so a reading
// parses only what it has not seen; the answer is the same JSON text as reading it all at once.
//
// A piece is settled when it ends with a blank line after a paragraph, heading, rule, table or
// closed code fence: nothing written after it can continue or change its blocks, and what
// follows is read as if the text began there. Lists, quotes and indented code can go on past a
// blank line, so no cut is made after them. Reference definitions reach across the whole text,
// and carriage returns or NULs are rewritten before lines are counted, so a text with any of them
// is read whole.
import { blocksOfTokens, tokensOfText } from './markdown.js';

const settling = new Set(['paragraph_open', 'heading_open', 'fence', 'hr', 'table_open']);
const readWhole = /[\r\0]|\]:/;
const blankLine = /^[ \t]*$/;

function lineEnd(text, at) {
  const end = text.indexOf('\n', at);
  return end < 0 ? text.length : end;
}

// Where line `line` (counted from 0) of the text starts.
function lineStart(text, line) {
  let at = 0;
  for (let n = 0; n < line; n++) at = text.indexOf('\n', at) + 1;
  return at;
}

// The non-empty strings of list[from, to) joined by commas.
function commaJoined(list, from, to) {
  let joined = '';
  for (let i = from; i < to; i++) if (list[i]) joined = joined ? joined + ',' + list[i] : list[i];
  return joined;
}

export class MarkdownPieces {
  constructor() {
    this.pieces = new Map(); // first line → [{text, json, after}] of the pieces of the last reading
    this.last = null; // the piece last kept in this reading
    // The settled beginning of the last reading as one piece of the text and its JSON text.
    this.head = { text: '', json: '', last: null };
    this.settled = { at: 0, count: 0 }; // where the last piece kept ends, and the blocks before it
  }

  // JSON text of the text's blocks, equal to JSON.stringify(blocksOf(text, tokensOf)).
  read(text, tokensOf) {
    const source = String(text);
    const kept = this.pieces;
    const head = this.head;
    this.last = null;
    this.settled = { at: 0, count: 0 };
    if (readWhole.test(source)) {
      this.pieces = new Map();
      this.head = { text: '', json: '', last: null };
      return JSON.stringify(blocksOfTokens(tokensOfText(source), tokensOf));
    }
    const out = [];
    let at = 0; // always where a settled piece ends, or 0
    if (head.text && source.startsWith(head.text)) {
      // The text goes on from the last reading's settled beginning: its pieces stay kept as they are.
      if (head.json) out.push(head.json);
      at = head.text.length;
      this.last = head.last;
      this.settled = { at, count: out.length };
    } else {
      this.pieces = new Map();
    }
    while (at < source.length) {
      const piece = this.find(kept, source, at);
      if (piece) {
        this.keep(piece);
        if (piece.json) out.push(piece.json);
        at += piece.text.length;
        this.settled = { at, count: out.length };
        continue;
      }
      // Unseen text: read up to the next piece seen before when it settles there, else to the end.
      const next = this.nextKnown(kept, source, at);
      if (next > at && this.readPart(source.slice(at, next), at, tokensOf, out, true)) {
        at = next;
        continue;
      }
      this.readPart(source.slice(at), at, tokensOf, out, false);
      break;
    }
    // Joined with + rather than join(), so that the engine links the long settled text instead of
    // copying it on every reading.
    const { at: settledAt, count } = this.settled;
    const settledJson = commaJoined(out, 0, count);
    this.head = { text: source.slice(0, settledAt), json: settledJson, last: this.last };
    return '[' + commaJoined([settledJson, commaJoined(out, count, out.length)], 0, 2) + ']';
  }

  // A piece kept from the last reading that the text continues with at `at`: mostly the one that
  // followed the piece before it then.
  find(kept, source, at) {
    const after = this.last && this.last.after;
    if (after && source.startsWith(after.text, at)) return after;
    const candidates = kept.get(source.slice(at, lineEnd(source, at)));
    return candidates && candidates.find((p) => source.startsWith(p.text, at));
  }

  // The start of the first line after a blank one where a kept piece begins; -1 for none.
  nextKnown(kept, source, at) {
    let blank = false;
    for (let start = at; start < source.length; ) {
      const end = lineEnd(source, start);
      const line = source.slice(start, end);
      if (blank && start > at && kept.has(line) && this.find(kept, source, start)) return start;
      blank = blankLine.test(line);
      start = end + 1;
    }
    return -1;
  }

  keep(piece) {
    if (!piece.text) return;
    if (this.last) this.last.after = piece;
    this.last = piece;
    const first = piece.text.slice(0, lineEnd(piece.text, 0));
    const list = this.pieces.get(first);
    if (!list) this.pieces.set(first, [piece]);
    else if (!list.some((p) => p.text === piece.text)) list.push(piece);
  }

  // Reads a part of the text, starting at `base`, into `out` and keeps its settled pieces. When
  // `whole` is set the part must itself end settled; false, with nothing added, when it does not.
  readPart(part, base, tokensOf, out, whole) {
    const tokens = tokensOfText(part);
    const top = tokens.filter((t) => t.level === 0 && t.nesting !== -1);
    const last = top[top.length - 1];
    const lines = part.split('\n').length - 1;
    if (whole && last && !(settling.has(last.type) && last.map && last.map[1] < lines)) return false;
    const json = blocksOfTokens(tokens, tokensOf).map((b) => JSON.stringify(b));
    const before = out.length;
    out.push(...json);
    if (top.length !== json.length) {
      if (whole) this.settled = { at: base + part.length, count: out.length };
      return true;
    }
    // The cuts: each block that follows a settling block and a blank line starts a piece.
    let from = 0;
    let fromLine = 0;
    let fromBlock = 0;
    const cut = (line, block) => {
      const to = from + lineStart(part.slice(from), line - fromLine);
      this.keep({ text: part.slice(from, to), json: json.slice(fromBlock, block).join(','), after: null });
      this.settled = { at: base + to, count: before + block };
      from = to;
      fromLine = line;
      fromBlock = block;
    };
    for (let i = 1; i < top.length; i++) {
      const prior = top[i - 1];
      if (settling.has(prior.type) && prior.map && top[i].map && top[i].map[0] > prior.map[1]) cut(top[i].map[0], i);
    }
    if (whole) cut(lines, top.length);
    return true;
  }
}
