// The script face of the modelling core: `KestrovaCore`, as the application calls it. The model
// logic is in the C++ module; this file loads the two WebAssembly modules, carries bytes to and
// from the SQL engine and turns the module's failed answers into script errors.
import initSqlJs from 'sql.js/dist/sql-wasm.js';
import createKestrovaCore from 'kestrova-core-module';
import { sqlHelper, useSqlEngine } from './sql.js';
import { blocksOf, documentsOf } from './markdown.js';
import { MarkdownPieces } from './markdownPieces.js';
import { readDocument, yamlTokens } from './yaml.js';
import { MOST_BYTES, compactTree, decode } from './erwin.js';
import { L, speakThrough } from './words.js';

const state = { SQL: null, core: null };

// Compiles a module synchronously so that `init` settles within one run of the promise jobs;
// `made` is given the instance.
function instantiateNow(binary, made = () => {}) {
  return (imports, done) => {
    const module = new WebAssembly.Module(binary);
    const instance = new WebAssembly.Instance(module, imports);
    made(instance);
    done(instance, module);
    return instance.exports;
  };
}

// The module answers "0" + JSON or "1" + the message for the user.
function unwrap(answer) {
  if (answer.charAt(0) === '0') return answer.slice(1);
  throw new Error(answer.slice(1));
}

function ready() {
  if (!state.core) throw new Error('KestrovaCore.init has not finished');
  return state.core;
}

function call(method, args) {
  return unwrap(ready().call(method, JSON.stringify(args)));
}

// As call, for arguments one of which is a reading of an API document: its document text crosses
// beside the arguments, so that a large document is neither escaped into them nor parsed out of
// them again. A reading without a document (an error) goes as it is.
function callWithReading(method, args, at) {
  const reading = args[at];
  if (!reading || typeof reading.doc !== 'string') return call(method, args);
  const rest = Object.assign({}, reading);
  delete rest.doc;
  const others = args.slice();
  others[at] = rest;
  return unwrap(ready().callWithDoc(method, JSON.stringify(others), at, reading.doc));
}

// Queries answered as JSON text (null when there is nothing to show), by name.
const QUERIES = [
  'inspect', 'children', 'expanded', 'find',
  'columns', 'fkSpec',
  'deletePlan', 'diagramDeletePlan', 'compareCounts', 'check',
];

function query(name, args) {
  const answer = call(name, args);
  return answer === 'null' ? null : answer;
}

// Opens a project file's bytes in the SQL engine for the length of `use`.
function withDatabase(bytes, use) {
  let db;
  try {
    db = new state.SQL.Database(bytes);
  } catch (e) {
    throw new Error(String(e && e.message ? e.message : e));
  }
  try {
    return use(db);
  } finally {
    db.close();
  }
}

const KestrovaCore = {
  init(sqlWasm, coreWasm) {
    if (!(sqlWasm instanceof Uint8Array) || !(coreWasm instanceof Uint8Array)) {
      return Promise.reject(new TypeError('init needs the SQL engine and the core module as Uint8Array'));
    }
    let sqlMemory = null;
    const keepMemory = (instance) => {
      sqlMemory = Object.values(instance.exports).find((e) => e instanceof WebAssembly.Memory) || null;
    };
    return initSqlJs({ wasmBinary: sqlWasm, instantiateWasm: instantiateNow(sqlWasm, keepMemory) })
      .then((SQL) => {
        useSqlEngine(SQL, sqlMemory);
        state.SQL = SQL;
        return createKestrovaCore({ wasmBinary: coreWasm, instantiateWasm: instantiateNow(coreWasm) });
      })
      .then((mod) => {
        const core = new mod.Core();
        const words = globalThis.__kestrovaWords;
        if (words && typeof words === 'object') unwrap(core.setWords(JSON.stringify(words), String(globalThis.__kestrovaLang || 'ko')));
        speakThrough((text, args) => core.say(text, args));
        state.core = core;
      });
  },

  open(bytes, name) {
    const core = ready();
    if (!(bytes instanceof Uint8Array)) throw new TypeError('open needs the project file as Uint8Array');
    return withDatabase(bytes, (db) => unwrap(core.open(db, sqlHelper, String(name))));
  },

  compare(bytes, ...args) {
    const core = ready();
    if (bytes === null || bytes === undefined) return unwrap(core.compare(null, sqlHelper, JSON.stringify(args)));
    if (!(bytes instanceof Uint8Array)) throw new TypeError('compare needs a project file as Uint8Array or null');
    return withDatabase(bytes, (db) => unwrap(core.compare(db, sqlHelper, JSON.stringify(args))));
  },

  has(needs) {
    return call('has', [String(needs)]) === 'true';
  },

  imports: {
    editCount() {
      return call('imports.editCount', []);
    },
    group(count, label) {
      call('imports.group', [Number(count), String(label)]);
      return null;
    },
    // Whether the undo steps of these edits (the "edit" of each answer) became one step.
    groupEdits(edits, label) {
      return call('imports.groupEdits', [Array.from(edits, String), String(label)]);
    },
    // JSON text of what the assistant is told about the diagram; null for an unknown diagram.
    aiContext(diagramId) {
      return query('imports.aiContext', [String(diagramId)]);
    },
  },

  forms: {
    menu(...args) {
      return query('forms.menu', args);
    },
    // JSON text of an element's property form; null for an id that names no element.
    of(node) {
      return query('forms.of', [String(node)]);
    },
    // JSON text of the quick editor at a point of a shape, or of one member row; null for none.
    // The drawing options are accepted and not needed.
    inline(diagramId, shapeId, x, y) {
      return query('forms.inline', [String(diagramId), String(shapeId), Number(x), Number(y)]);
    },
    inlineRow(diagramId, shapeId, rowId) {
      return query('forms.inlineRow', [String(diagramId), String(shapeId), String(rowId)]);
    },
    // JSON text of a table's or view's specification, by element or shape id; null for anything else.
    tableSpec(diagramId, id) {
      return query('forms.tableSpec', [optionalSqlText(diagramId), String(id)]);
    },
    lists() {
      return query('forms.lists', []);
    },
    // JSON text of the rows a parameter text reads as; throws with a message for a text that does not read.
    operationParameters(node, text) {
      return query('forms.operationParameters', [String(node), String(text)]);
    },
    procedureParameters(node, text) {
      return query('forms.procedureParameters', [String(node), String(text)]);
    },
  },

  exportVpp() {
    const core = ready();
    const db = new state.SQL.Database();
    try {
      unwrap(core.exportTo(db, sqlHelper));
      return db.export();
    } finally {
      db.close();
    }
  },

  markSaved() {
    return call('markSaved', []);
  },

  editState() {
    return call('editState', []);
  },

  opBody(op, argsText, clientId) {
    return call('opBody', [String(op), String(argsText), String(clientId)]);
  },

  applyAnswer(answerText) {
    return call('applyAnswer', [String(answerText)]);
  },

  applyRemote(changeText) {
    return call('applyRemote', [String(changeText)]);
  },

  adopt(answerText) {
    return call('adopt', [String(answerText)]);
  },

  stepBack(forward, revision, clientId) {
    const answer = call('stepBack', [Boolean(forward), Number(revision), String(clientId)]);
    return answer === 'null' ? null : answer;
  },
};

for (const name of QUERIES) KestrovaCore[name] = (...args) => query(name, args);

// ---- Scenes, pictures, lines and the palette ----

// A scene document is written by the module as text and arrives as one JSON string.
function sceneText(name, args) {
  return JSON.parse(call(name, args));
}

// A large document as the module wrote it, as UTF-8 bytes: never decoded into a script string.
function documentBytes(name, args) {
  const answer = ready().text(name, JSON.stringify(args));
  if (typeof answer === 'string') unwrap(answer);
  return answer;
}

function viewObject(view) {
  return view !== null && typeof view === 'object' && !Array.isArray(view) ? view : {};
}

// An answer that is a JSON string or null, as the plain string or null.
function textOrNull(answer) {
  const value = JSON.parse(answer);
  return typeof value === 'string' ? value : null;
}

const BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const BASE64_VALUES = new Int16Array(128).fill(-1);
for (let i = 0; i < BASE64.length; i += 1) BASE64_VALUES[BASE64.charCodeAt(i)] = i;

function fromBase64(text) {
  const bytes = new Uint8Array(Math.floor((text.length * 3) / 4));
  let length = 0;
  let acc = 0;
  let bits = 0;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    const value = code < 128 ? BASE64_VALUES[code] : -1;
    if (value < 0) continue; // padding
    acc = ((acc << 6) | value) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes[length] = (acc >> bits) & 0xff;
      length += 1;
    }
  }
  return bytes.slice(0, length);
}

function optionalText(value) {
  return value === null || value === undefined ? null : String(value);
}

Object.assign(KestrovaCore, {
  // The scene document as UTF-8 bytes in a Uint8Array; a change of the scene whose generation
  // is `base` when the core still knows that one.
  scene(diagramId, dark, view, base) {
    return documentBytes('scene', [String(diagramId), Boolean(dark), viewObject(view), optionalText(base)]);
  },

  previewPart(diagramId, op, argsText, dark, view) {
    return sceneText('previewPart', [String(diagramId), String(op), String(argsText), Boolean(dark), viewObject(view)]);
  },

  // The picture stored under the key as gzip data, or null.
  file(key) {
    const answer = call('file', [String(key)]);
    return answer === 'null' ? null : fromBase64(JSON.parse(answer));
  },

  // The lines of the scene of `generation` come from that scene's layout when the core has it.
  lines(diagramId, generation) {
    return call('lines', [String(diagramId), optionalText(generation)]);
  },

  lineMenu(diagramId, shapeId, bend) {
    return query('lineMenu', [String(diagramId), String(shapeId), typeof bend === 'number' ? bend : null]);
  },

  tools(diagramId) {
    return call('tools', [String(diagramId)]);
  },

  toolHint(diagramId, tool, first) {
    return textOrNull(call('toolHint', [String(diagramId), String(tool), optionalText(first)]));
  },

  pickToolEnd(diagramId, tool, first, shapeId) {
    return textOrNull(call('pickToolEnd', [String(diagramId), String(tool), optionalText(first), String(shapeId)]));
  },

  createRequest(diagramId, requestText) {
    return query('createRequest', [String(diagramId), String(requestText)]);
  },
});

// ---- SQL, OpenAPI and document exports ----

Object.assign(KestrovaCore, {
  // Colouring triples (start, length, kind) in UTF-16 units of the text, as one typed array; the
  // text as a string or as its UTF-8 bytes.
  sqlTokens(text) {
    return ready().sqlTokens(text instanceof Uint8Array ? text : String(text));
  },

  // The SQL as UTF-8 bytes in a Uint8Array.
  sql(diagramId, dialect, quoteAll, crud, binds) {
    return documentBytes('sql', sqlArgs(diagramId, dialect, quoteAll, crud, binds));
  },

  // The SQL and its colouring made in one call: {text: UTF-8 bytes, tokens: as sqlTokens}.
  colouredSql(diagramId, dialect, quoteAll, crud, binds) {
    const answer = ready().colouredSql('sql', JSON.stringify(sqlArgs(diagramId, dialect, quoteAll, crud, binds)));
    if (typeof answer === 'string') unwrap(answer);
    return answer;
  },

  // JSON text of {text, resources, operations}.
  openapi(diagramId, json) {
    return call('openapi', [optionalSqlText(diagramId), Boolean(json)]);
  },

  exporter: {
    // The descriptions go as written and, read here, as block trees with their headings' lines.
    start(kind, diagramId, docsText, name, timeMs) {
      let read = {};
      try {
        read = documentsOf(JSON.parse(String(docsText)), () => []);
      } catch (e) {
        // Text that is not JSON is the core's to refuse.
      }
      call('exporter.start', [String(kind), optionalSqlText(diagramId), String(docsText), String(name), Number(timeMs),
        JSON.stringify(read)]);
      return null;
    },
    // JSON text: {"wait": true}, {"name", "text"} or {"error"}.
    next() {
      return call('exporter.next', []);
    },
  },
});

function optionalSqlText(value) {
  return value === null || value === undefined ? null : String(value);
}

// The arguments of the `sql` query.
function sqlArgs(diagramId, dialect, quoteAll, crud, binds) {
  return [optionalSqlText(diagramId), String(dialect), Boolean(quoteAll), Boolean(crud), String(binds)];
}

KestrovaCore.forms.generate = (tablesText, optionsText) =>
  call('forms.generate', [String(tablesText), optionsText === null || optionsText === undefined ? null : String(optionsText)]);

// ---- The clipboard, formats, new diagrams, databases and described diagrams ----

Object.assign(KestrovaCore.imports, {
  // JSON text of {named, palette, lineStyles, lineWeights, fontSizes}.
  formatColors() {
    return call('imports.formatColors', []);
  },
  // JSON text of the shape's fill, line or font; null for a shape not on the diagram.
  fillOf(diagramId, shapeId) {
    return query('imports.fillOf', [String(diagramId), String(shapeId)]);
  },
  lineOf(diagramId, shapeId) {
    return query('imports.lineOf', [String(diagramId), String(shapeId)]);
  },
  fontOf(diagramId, shapeId) {
    return query('imports.fontOf', [String(diagramId), String(shapeId)]);
  },
  // JSON text of {models, names, defaultKind, defaultModel}.
  newDiagram(diagramId) {
    return call('imports.newDiagram', [optionalText(diagramId)]);
  },
  // JSON text of {dialects, supported, default}.
  databases() {
    return call('imports.databases', []);
  },
  // JSON text of what the DDL reader finds: {tables, foreignKeys, dialectLabel, skipped, warnings,
  // names, more, parsed} or {error}.
  ddl(text) {
    return call('imports.ddl', [String(text)]);
  },
});

KestrovaCore.clipboard = {
  // JSON text of {text, scene, width, height, shapes}.
  selection(diagramId, idsText, view) {
    return call('clipboard.selection', [String(diagramId), String(idsText), viewObject(view)]);
  },
  // The chosen tables as a text for `ddl`; null when no table is chosen.
  tables(diagramId, idsText) {
    return textOrNull(call('clipboard.tables', [String(diagramId), String(idsText)]));
  },
  ddl(tablesText) {
    return textOrNull(call('clipboard.ddl', [String(tablesText)]));
  },
  // "view" or "copy".
  pasteHow(diagramId, idsText) {
    return textOrNull(call('clipboard.pasteHow', [String(diagramId), String(idsText)]));
  },
  projectId() {
    return textOrNull(call('clipboard.projectId', []));
  },
};

// Colour triples of SQL code in markdown; other code is not coloured.
function sqlColours(lang, code) {
  const l = lang.toLowerCase();
  return l === 'sql' || l === 'ddl' ? Array.from(ready().sqlTokens(String(code))) : [];
}

KestrovaCore.docs = Object.assign(KestrovaCore.docs || {}, {
  // JSON text of the ids of the diagrams that have a description.
  list() {
    return call('docs.list', []);
  },
  // Base64 text of the description as one gzip member; null when the diagram has none.
  gz(diagramId) {
    return textOrNull(call('docs.gz', [String(diagramId)]));
  },
  // As gz, from the revision held for comparison: "none" when it has no description there, null
  // when no revision is held.
  comparedGz(diagramId) {
    return textOrNull(call('docs.comparedGz', [String(diagramId)]));
  },
  // JSON text of the block tree of the markdown; SQL code gets its colour triples.
  blocks(text) {
    return JSON.stringify(blocksOf(String(text), sqlColours));
  },
  // JSON text of [{t: "same" | "add" | "del", line}] from the old text to the new one.
  diff(before, after) {
    return call('docs.diff', [String(before), String(after)]);
  },
  // The scene document of the mermaid code's picture as JSON text, drawn dark or light; "none"
  // when the core does not draw it. Never throws: the description then shows the code.
  picture(code, dark) {
    try {
      return textOrNull(call('docs.picture', [String(code), Boolean(dark)])) || 'none';
    } catch (e) {
      return 'none';
    }
  },
});

// ---- API documents: OpenAPI 3 and Swagger 2.0 read here, interpreted by the C++ side ----

// The pane asks for the model and the line map of the same text one after the other: the last
// reading is kept so that the text is parsed once.
const lastReading = { text: null, reading: null };
function readingOf(text) {
  if (lastReading.text !== text) {
    lastReading.reading = readDocument(text);
    lastReading.text = text;
  }
  return lastReading.reading;
}

// The reading without its line spans, for the questions that read only the document.
function documentOf(text) {
  const reading = readingOf(text);
  return reading.spans ? { doc: reading.doc } : reading;
}

Object.assign(KestrovaCore.imports, {
  // JSON text: {title, kind, version, operations, schemas, warnings, doc} or {error}.
  api(text) {
    return callWithReading('imports.api', [documentOf(String(text))], 0);
  },
  // JSON text: {model} or {error}.
  apiDocModel(text) {
    return callWithReading('imports.apiDocModel', [documentOf(String(text))], 0);
  },
  // JSON text of [{key, from, to, via?}]: the lines of each operation and schema.
  apiDocLines(text) {
    // Only the spans cross: the document itself is not needed for the lines.
    const reading = readingOf(String(text));
    return call('imports.apiDocLines', [reading.spans ? { spans: reading.spans } : reading]);
  },
  // The diagram's OpenAPI document as YAML text.
  apiDocText(diagramId) {
    return JSON.parse(call('imports.apiDocText', [String(diagramId)]));
  },
  // JSON text of the plan that brings the diagram in line with the edited text.
  apiSyncPlan(diagramId, text) {
    return callWithReading('imports.apiSyncPlan', [String(diagramId), readingOf(String(text))], 1);
  },
  // JSON text of [{op, args}]: the edits a plan leaves until its steps have run.
  apiSyncMoves(diagramId, planText) {
    return call('imports.apiSyncMoves', [String(diagramId), String(planText)]);
  },
  // The id of the diagram's shape for an operation or a schema; empty when none.
  apiShape(diagramId, method, path, schema) {
    const optional = (v) => (v === null || v === undefined ? null : String(v));
    return JSON.parse(call('imports.apiShape', [String(diagramId), optional(method), optional(path), optional(schema)]));
  },
  // JSON text of flat (start, length, kind) triples in UTF-16 units; [] for a language without
  // colouring.
  codeTokens(text, language) {
    const l = String(language).toLowerCase();
    if (l === 'yaml') return JSON.stringify(yamlTokens(String(text)));
    if (l === 'sql' || l === 'ddl') return JSON.stringify(Array.from(ready().sqlTokens(String(text))));
    return '[]';
  },
});

// ---- The assistant: suggested questions, answer markdown, proposal cards, applying a proposal ----

// The reply being written is read again as it grows; its settled beginning is read once.
const replyPieces = new MarkdownPieces();

Object.assign(KestrovaCore.imports, {
  // JSON text of the questions offered for the diagram.
  aiSuggestions(diagramId) {
    return call('imports.aiSuggestions', [String(diagramId)]);
  },
  // JSON text of the answer's blocks, as a description's.
  markdown(text) {
    return replyPieces.read(String(text), sqlColours);
  },
  // JSON text of the card of a proposal (given as JSON text); null when there is none.
  proposal(proposalText) {
    return query('imports.proposal', [String(proposalText)]);
  },
  aiApplyStart(diagramId, proposalText) {
    call('imports.aiApplyStart', [String(diagramId), String(proposalText)]);
    return null;
  },
  // JSON text: {op, args, busy?}, {done}, {wait} or {error}.
  aiApplyNext() {
    return call('imports.aiApplyNext', []);
  },
  aiApplyStep(reportText) {
    call('imports.aiApplyStep', [String(reportText)]);
    return null;
  },
});

// ---- The three-dimensional view's data (JSON text; null when there is nothing to show) ----
KestrovaCore.space = {
  start(diagramId, hint) {
    return query('space.start', [optionalSqlText(diagramId), optionalSqlText(hint)]);
  },
  tables() {
    return query('space.tables', []);
  },
  carousel(focus, depth) {
    return query('space.carousel', [String(focus), Number(depth)]);
  },
  // Floors and cards of a thousand tables come as the module wrote them: UTF-8 bytes, never a
  // script string.
  layers(diagramId, scope) {
    return documentBytes('space.layers', [optionalSqlText(diagramId), String(scope)]);
  },
  cards(idsText, comments) {
    return documentBytes('space.cards', [String(idsText), Boolean(comments)]);
  },
  shapeOf(diagramId, table) {
    return query('space.shapeOf', [optionalSqlText(diagramId), String(table)]);
  },
};

// ---- The ERwin import ----

let erwinNames = null;

Object.assign(KestrovaCore.imports, {
  // JSON text of the file's summary {made, tables, columns, foreignKeys, generalizations, areas,
  // renamed, skipped, hiddenColumns, lineOnly, udpTables} or {error}; the core keeps the file for
  // the erwin* questions that follow.
  erwinRead(bytes) {
    if (!(bytes instanceof Uint8Array)) throw new TypeError('erwinRead needs the file as Uint8Array');
    if (bytes.length > MOST_BYTES) return JSON.stringify({ error: L('ERwin 파일이 64 MiB 를 넘어 읽지 않습니다.') });
    if (!erwinNames) erwinNames = JSON.parse(call('imports.erwinNames', []));
    const read = compactTree(decode(bytes), erwinNames);
    if (read.error) return JSON.stringify({ error: read.error });
    return call('imports.erwinRead', [read.tree]);
  },
});
for (const name of ['erwinParsed', 'erwinNewDiagram', 'erwinAreaShapes', 'erwinLeaving', 'erwinMoves',
  'erwinGeneralizations', 'erwinCanTidy', 'erwinDone']) {
  KestrovaCore.imports[name] = (...args) => query(`imports.${name}`, args);
}

globalThis.KestrovaCore = KestrovaCore;
