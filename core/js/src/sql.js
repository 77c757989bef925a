// What the C++ side asks of the SQL engine, in JSON text both ways, but for a query's rows, which
// cross as bytes (rows). A failure answers "!" and the engine's message (rows: the message alone);
// the C++ side turns it into an error of its own.
function failed(e) {
  return '!' + String(e && e.message ? e.message : e);
}

function bindable(values) {
  return values.map((v) => (v !== null && typeof v === 'object' ? JSON.stringify(v) : v === true ? 1 : v === false ? 0 : v));
}

// The SQL engine's module and its memory, for reading rows straight from the engine's own
// functions: the values then cross without becoming script values on the way.
const engine = { module: null, memory: null };

export function useSqlEngine(module, memory) {
  if (!(memory instanceof WebAssembly.Memory)) throw new Error('the SQL engine keeps its memory to itself');
  for (const name of ['_sqlite3_prepare_v2', '_sqlite3_step', '_sqlite3_finalize', '_sqlite3_errmsg', '_sqlite3_column_count',
    '_sqlite3_column_type', '_sqlite3_column_text', '_sqlite3_column_bytes', '_sqlite3_column_double', '_malloc', '_free']) {
    if (typeof module[name] !== 'function') throw new Error('the SQL engine lacks ' + name);
  }
  engine.module = module;
  engine.memory = memory;
}

const TAG = { text: 0x74, integer: 0x69, real: 0x72, null: 0x6e, blob: 0x62 };

// Writes tagged values into a buffer in the engine's own memory, so that a value's bytes are
// moved there by one memmove (copyWithin), with no script object made for each.
class Tagged {
  constructor(M, size) {
    this.M = M;
    this.size = size;
    this.base = M._malloc(size);
    if (!this.base) throw new Error('the SQL engine is out of memory');
    this.at = 0;
    this.look();
  }

  // Views of the engine's memory, made again whenever it has grown (which empties the old ones).
  look() {
    this.heap = new Uint8Array(engine.memory.buffer);
    this.view = new DataView(engine.memory.buffer);
  }

  fresh() {
    if (this.heap.byteLength === 0) this.look();
  }

  room(n) {
    if (this.at + n <= this.size) return;
    const size = Math.max(this.size * 2, this.at + n);
    const bigger = this.M._malloc(size);
    if (!bigger) throw new Error('the SQL engine is out of memory');
    this.look();
    this.heap.copyWithin(bigger, this.base, this.base + this.at);
    this.M._free(this.base);
    this.base = bigger;
    this.size = size;
  }

  tag(tag) {
    this.room(1);
    this.heap[this.base + this.at++] = tag;
  }

  real(value) {
    this.room(9);
    const to = this.base + this.at;
    this.heap[to] = TAG.real;
    this.view.setFloat64(to + 1, value, true);
    this.at += 9;
  }

  // `length` bytes of the engine's memory from `from`, behind a tag and a length of `width` bytes.
  copy(tag, from, length, width) {
    this.room(1 + width + length);
    const to = this.base + this.at;
    const heap = this.heap;
    heap[to] = tag;
    if (width === 4) this.view.setUint32(to + 1, length, true);
    else heap[to + 1] = length;
    heap.copyWithin(to + 1 + width, from, from + length);
    this.at += 1 + width + length;
  }

  // What was written, as a copy of its own; the buffer goes back to the engine.
  done() {
    this.fresh();
    const bytes = this.heap.slice(this.base, this.base + this.at);
    this.free();
    return bytes;
  }

  free() {
    if (this.base) this.M._free(this.base);
    this.base = 0;
  }
}

function engineMessage(M, db) {
  const heap = new Uint8Array(engine.memory.buffer);
  let end = M._sqlite3_errmsg(db);
  const start = end;
  while (heap[end] !== 0) end++;
  return new TextDecoder().decode(heap.subarray(start, end));
}

// Every row of one statement as tagged values, the form the C++ side reads (Sql.h, queryRows).
function taggedRows(db, sql) {
  const M = engine.module;
  if (!M) throw new Error('the SQL engine is not ready');
  const handle = db.db;
  const text = new TextEncoder().encode(sql);
  const place = M._malloc(text.length + 1 + 4);
  let stmt = 0;
  let out = null;
  try {
    let heap = new Uint8Array(engine.memory.buffer);
    heap.set(text, place);
    heap[place + text.length] = 0;
    const slot = place + text.length + 1;
    if (M._sqlite3_prepare_v2(handle, place, text.length, slot, 0) !== 0) throw new Error(engineMessage(M, handle));
    stmt = new DataView(engine.memory.buffer).getUint32(slot, true);
    if (stmt === 0) return new Uint8Array(0);
    const columns = M._sqlite3_column_count(stmt);
    out = new Tagged(M, 1 << 20);
    let rc;
    while ((rc = M._sqlite3_step(stmt)) === 100) {
      // Any call into the engine may grow its memory, which empties the views of it: writes
      // through an emptied view would be lost without a word.
      out.fresh();
      for (let i = 0; i < columns; i++) {
        const type = M._sqlite3_column_type(stmt, i);
        if (type === 2) {
          out.real(M._sqlite3_column_double(stmt, i));
        } else if (type === 1 || type === 3) {
          // A text as stored; an integer as its decimal digits, which keep all 64 bits.
          const from = M._sqlite3_column_text(stmt, i);
          const length = M._sqlite3_column_bytes(stmt, i);
          out.fresh();
          if (type === 1) out.copy(TAG.integer, from, length, 1);
          else out.copy(TAG.text, from, length, 4);
        } else {
          out.tag(type === 4 ? TAG.blob : TAG.null);
        }
      }
    }
    if (rc !== 101) throw new Error(engineMessage(M, handle));
    return out.done();
  } finally {
    if (out) out.free();
    if (stmt) M._sqlite3_finalize(stmt);
    M._free(place);
  }
}

export const sqlHelper = {
  // Readies a database from outside for reading: nothing in its schema runs as trusted.
  guard(db) {
    try {
      db.exec('PRAGMA trusted_schema = OFF');
      return '';
    } catch (e) {
      return failed(e);
    }
  },

  exec(db, sql) {
    try {
      db.exec(sql);
      return '';
    } catch (e) {
      return failed(e);
    }
  },

  query(db, sql, paramsJson) {
    let stmt;
    try {
      stmt = db.prepare(sql);
      stmt.bind(bindable(JSON.parse(paramsJson)));
      const rows = [];
      while (stmt.step()) rows.push(stmt.get());
      return JSON.stringify(rows);
    } catch (e) {
      return failed(e);
    } finally {
      if (stmt) stmt.free();
    }
  },

  // Every row of the statement as tagged values in one Uint8Array, or the engine's message as a
  // string.
  rows(db, sql) {
    try {
      return taggedRows(db, sql);
    } catch (e) {
      return String(e && e.message ? e.message : e);
    }
  },

  // Runs the statement once with the bytes of a UTF-8 text as its one parameter.
  runBytes(db, sql, bytes) {
    let stmt;
    try {
      stmt = db.prepare(sql);
      stmt.bind([bytes]);
      stmt.step();
      return '';
    } catch (e) {
      return failed(e);
    } finally {
      if (stmt) stmt.free();
    }
  },

  run(db, sql, rowsJson) {
    let stmt;
    try {
      stmt = db.prepare(sql);
      for (const row of JSON.parse(rowsJson)) {
        stmt.bind(bindable(row));
        stmt.step();
        stmt.reset();
      }
      return '';
    } catch (e) {
      return failed(e);
    } finally {
      if (stmt) stmt.free();
    }
  },
};
