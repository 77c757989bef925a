// What the C++ side asks of the SQL engine, in JSON text both ways. A failure answers "!" and the
// engine's message; the C++ side turns it into an error of its own.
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

// Writes tagged values into a buffer that grows as they come.
class Tagged {
  constructor(size) {
    this.bytes = new Uint8Array(Math.max(size, 4096));
    this.view = new DataView(this.bytes.buffer);
    this.at = 0;
  }

  room(n) {
    if (this.at + n <= this.bytes.length) return;
    const bigger = new Uint8Array(Math.max(this.bytes.length * 2, this.at + n));
    bigger.set(this.bytes.subarray(0, this.at));
    this.bytes = bigger;
    this.view = new DataView(bigger.buffer);
  }

  // `length` bytes of the engine's memory from `from`, behind a tag and a length of `width` bytes.
  copy(heap, tag, from, length, width) {
    this.room(1 + width + length);
    const out = this.bytes;
    out[this.at] = tag;
    if (width === 4) this.view.setUint32(this.at + 1, length, true);
    else out[this.at + 1] = length;
    let to = this.at + 1 + width;
    if (length > 48) out.set(heap.subarray(from, from + length), to);
    else for (let i = 0; i < length; i++) out[to + i] = heap[from + i];
    this.at = to + length;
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
  try {
    let heap = new Uint8Array(engine.memory.buffer);
    heap.set(text, place);
    heap[place + text.length] = 0;
    const slot = place + text.length + 1;
    if (M._sqlite3_prepare_v2(handle, place, text.length, slot, 0) !== 0) throw new Error(engineMessage(M, handle));
    stmt = new DataView(engine.memory.buffer).getUint32(slot, true);
    if (stmt === 0) return new Uint8Array(0);
    const columns = M._sqlite3_column_count(stmt);
    const out = new Tagged(64 * 1024);
    let rc;
    while ((rc = M._sqlite3_step(stmt)) === 100) {
      for (let i = 0; i < columns; i++) {
        const type = M._sqlite3_column_type(stmt, i);
        if (type === 2) {
          out.room(9);
          out.bytes[out.at] = TAG.real;
          out.view.setFloat64(out.at + 1, M._sqlite3_column_double(stmt, i), true);
          out.at += 9;
        } else if (type === 1 || type === 3) {
          // A text as stored; an integer as its decimal digits, which keep all 64 bits.
          const from = M._sqlite3_column_text(stmt, i);
          const length = M._sqlite3_column_bytes(stmt, i);
          // Reading a value may grow the engine's memory, which leaves the old view empty.
          if (heap.byteLength === 0) heap = new Uint8Array(engine.memory.buffer);
          if (type === 1) out.copy(heap, TAG.integer, from, length, 1);
          else out.copy(heap, TAG.text, from, length, 4);
        } else {
          out.room(1);
          out.bytes[out.at++] = type === 4 ? TAG.blob : TAG.null;
        }
      }
    }
    if (rc !== 101) throw new Error(engineMessage(M, handle));
    return out.bytes.subarray(0, out.at);
  } finally {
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
