// Markdown of the diagram descriptions as the block tree the application draws: paragraphs,
// headings, code with colour triples, lists, quotes, tables and rules, with runs of inline text.
// Raw HTML stays text; `[[name]]` becomes a run that links to the diagram of that name. A picture
// `![alt](src)` becomes a run of its alt text linked to the picture, with the picture's address
// under "img" for the writers of documents that can show it.
import MarkdownIt from 'markdown-it';

// Quotes and lists deeper than this are left out, so that no reader recurses without end.
export const maxNesting = 32;

const md = new MarkdownIt('default', { html: false, linkify: false, typographer: false, maxNesting: 100 });

// Pictures on this computer (file:) and embedded pictures are read as such; addresses that run
// script never become links or pictures.
md.validateLink = (url) => {
  const s = url.trim().toLowerCase();
  if (/^(javascript|vbscript):/.test(s)) return false;
  return !s.startsWith('data:') || /^data:image\/(gif|png|jpeg|webp|svg\+xml)[;,]/.test(s);
};

// What a picture is called when it has no alt text: the last step of its address.
function pictureName(src) {
  const steps = String(src).split(/[?#]/)[0].split('/').filter(Boolean);
  const last = steps.length ? steps[steps.length - 1] : '';
  return last.startsWith('data:') ? '' : last;
}

md.inline.ruler.before('link', 'diagram_link', (state, silent) => {
  const src = state.src;
  const at = state.pos;
  if (src.charCodeAt(at) !== 0x5b || src.charCodeAt(at + 1) !== 0x5b) return false;
  const end = src.indexOf(']]', at + 2);
  if (end < 0) return false;
  const name = src.slice(at + 2, end);
  if (!name.trim() || name.includes('\n') || name.includes('[')) return false;
  if (!silent) {
    const token = state.push('diagram_link', '', 0);
    token.content = name;
  }
  state.pos = end + 2;
  return true;
});

function runsOf(inline) {
  const runs = [];
  const style = { b: 0, i: 0, s: 0 };
  let link = null;
  const push = (text, extra) => {
    if (!text) return;
    const run = { v: text };
    if (style.b) run.b = true;
    if (style.i) run.i = true;
    if (style.s) run.s = true;
    if (link !== null) run.a = link;
    Object.assign(run, extra);
    const last = runs[runs.length - 1];
    if (last && !extra && !last.c && !last.d && !last.img && last.b === run.b && last.i === run.i && last.s === run.s && last.a === run.a) {
      last.v += text;
    } else {
      runs.push(run);
    }
  };
  for (const t of (inline && inline.children) || []) {
    switch (t.type) {
      case 'text': push(t.content); break;
      case 'softbreak': push(' '); break;
      case 'hardbreak': push('\n'); break;
      case 'code_inline': push(t.content, { c: true }); break;
      case 'strong_open': style.b++; break;
      case 'strong_close': style.b--; break;
      case 'em_open': style.i++; break;
      case 'em_close': style.i--; break;
      case 's_open': style.s++; break;
      case 's_close': style.s--; break;
      case 'link_open': link = t.attrGet('href') || ''; break;
      case 'link_close': link = null; break;
      case 'image': {
        const src = t.attrGet('src') || '';
        const alt = t.content || pictureName(src) || src;
        push(alt, { img: src, a: link !== null ? link : src });
        break;
      }
      case 'diagram_link': push(t.content.trim(), { d: t.content.trim() }); break;
      default: if (t.content) push(t.content);
    }
  }
  return runs;
}

function alignOf(token) {
  const style = token.attrGet('style') || '';
  if (style.includes('right')) return 'r';
  if (style.includes('center')) return 'c';
  if (style.includes('left')) return 'l';
  return '';
}

// The parser's token stream of a markdown text.
export function tokensOfText(source) {
  return md.parse(String(source), {});
}

// tokensOf(text) gives colour triples for a code text of the language (an empty list for none).
export function blocksOf(source, tokensOf) {
  return blocksOfTokens(tokensOfText(source), tokensOf);
}

// The block tree of a token stream; each top-level block token gives one block at the root.
export function blocksOfTokens(tokens, tokensOf) {
  const root = [];
  // Each frame: where its blocks go, and for lists the list object.
  const stack = [{ blocks: root }];
  let depth = 0; // quotes and lists open
  let skipping = 0; // open tokens under a cut quote or list
  const top = () => stack[stack.length - 1];
  let table = null;
  let row = null;
  let inHead = false;
  for (let i = 0; i < tokens.length; i++) {
    const t = tokens[i];
    if (skipping) {
      skipping += t.nesting;
      continue;
    }
    switch (t.type) {
      case 'paragraph_open':
      case 'heading_open': {
        const inline = tokens[i + 1];
        const runs = runsOf(inline && inline.type === 'inline' ? inline : null);
        if (t.type === 'heading_open') top().blocks.push({ t: 'h', level: Number(t.tag.slice(1)) || 2, runs });
        else top().blocks.push({ t: 'p', runs });
        i += 2; // inline and close
        break;
      }
      case 'fence':
      case 'code_block': {
        const lang = t.type === 'fence' ? (t.info || '').trim().split(/\s+/)[0] : '';
        const text = t.content.endsWith('\n') ? t.content.slice(0, -1) : t.content;
        top().blocks.push({ t: 'code', lang, text, tokens: tokensOf(lang, text) });
        break;
      }
      case 'hr': top().blocks.push({ t: 'hr' }); break;
      case 'bullet_list_open':
      case 'ordered_list_open':
      case 'blockquote_open': {
        if (depth >= maxNesting) {
          skipping = 1;
          break;
        }
        depth++;
        const block = t.type === 'blockquote_open'
          ? { t: 'quote', blocks: [] }
          : { t: 'list', ordered: t.type === 'ordered_list_open', start: Number(t.attrGet('start') || 1), items: [] };
        top().blocks.push(block);
        stack.push(block.t === 'quote' ? { blocks: block.blocks } : { list: block, blocks: [] });
        break;
      }
      case 'list_item_open': {
        const item = [];
        top().list.items.push(item);
        stack.push({ blocks: item, item: true });
        break;
      }
      case 'list_item_close': stack.pop(); break;
      case 'bullet_list_close':
      case 'ordered_list_close':
      case 'blockquote_close':
        depth--;
        stack.pop();
        break;
      case 'table_open':
        table = { t: 'table', align: [], head: [], rows: [] };
        top().blocks.push(table);
        break;
      case 'table_close': table = null; break;
      case 'thead_open': inHead = true; break;
      case 'thead_close': inHead = false; break;
      case 'tr_open': row = []; break;
      case 'tr_close':
        if (table) {
          if (inHead) table.head = row;
          else table.rows.push(row);
        }
        row = null;
        break;
      case 'th_open':
      case 'td_open': {
        if (inHead && table) table.align.push(alignOf(t));
        const inline = tokens[i + 1];
        if (row) row.push(runsOf(inline && inline.type === 'inline' ? inline : null));
        i += 2;
        break;
      }
      default: break;
    }
  }
  return root;
}

// What the document writers need of each description (an object from diagram id to markdown):
// its block tree, and where its headings outside lists and quotes stand in the text, as
// [first line, line after, level] with lines counted from 0, so that a writer can set them under
// a heading of its own.
export function documentsOf(docs, tokensOf) {
  const out = {};
  for (const [id, text] of Object.entries(docs || {})) {
    if (typeof text !== 'string') continue;
    const tokens = tokensOfText(text);
    const headings = [];
    for (const t of tokens)
      if (t.type === 'heading_open' && t.level === 0 && t.map) headings.push([t.map[0], t.map[1], Number(t.tag.slice(1))]);
    out[id] = { blocks: blocksOfTokens(tokens, tokensOf), headings };
  }
  return out;
}
