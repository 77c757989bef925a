// The script face of the modelling core: `KestrovaCore`, as the application calls it. The model
// logic is in the C++ module; this file loads the two WebAssembly modules, carries bytes to and
// from the SQL engine and turns the module's failed answers into script errors.
import initSqlJs from 'sql.js/dist/sql-wasm.js';
import createKestrovaCore from 'kestrova-core-module';
import { sqlHelper } from './sql.js';

const state = { SQL: null, core: null };

// Compiles a module synchronously so that `init` settles within one run of the promise jobs.
function instantiateNow(binary) {
  return (imports, done) => {
    const module = new WebAssembly.Module(binary);
    const instance = new WebAssembly.Instance(module, imports);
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
    return initSqlJs({ wasmBinary: sqlWasm, instantiateWasm: instantiateNow(sqlWasm) })
      .then((SQL) => {
        state.SQL = SQL;
        return createKestrovaCore({ wasmBinary: coreWasm, instantiateWasm: instantiateNow(coreWasm) });
      })
      .then((mod) => {
        const core = new mod.Core();
        const words = globalThis.__kestrovaWords;
        if (words && typeof words === 'object') unwrap(core.setWords(JSON.stringify(words)));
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
  },

  forms: {
    menu(...args) {
      return query('forms.menu', args);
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

globalThis.KestrovaCore = KestrovaCore;
