// What the C++ side asks of the SQL engine, in JSON text both ways. A failure answers "!" and the
// engine's message; the C++ side turns it into an error of its own.
function failed(e) {
  return '!' + String(e && e.message ? e.message : e);
}

function bindable(values) {
  return values.map((v) => (v !== null && typeof v === 'object' ? JSON.stringify(v) : v === true ? 1 : v === false ? 0 : v));
}

// stored_json(x): the JSON text of a REAL that reads back as the same double and stays a real;
// "{}" for what JSON cannot hold (a blob, an infinity).
function storedJson(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '{}';
  if (Object.is(value, -0)) return '-0.0';
  const text = String(value);
  return /[.eE]/.test(text) ? text : text + '.0';
}

export const sqlHelper = {
  // Readies a database from outside for reading: nothing in its schema runs as trusted, and
  // stored_json is there for the reader.
  guard(db) {
    try {
      db.exec('PRAGMA trusted_schema = OFF');
      db.create_function('stored_json', storedJson);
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

  // The first column of the first row as bytes (a text is read as its UTF-8 bytes), null when
  // there is none, or the engine's message as a string.
  bytes(db, sql) {
    let stmt;
    try {
      stmt = db.prepare('SELECT CAST((' + sql + ') AS BLOB)');
      if (!stmt.step()) return null;
      const value = stmt.get()[0];
      return value instanceof Uint8Array ? value : null;
    } catch (e) {
      return String(e && e.message ? e.message : e);
    } finally {
      if (stmt) stmt.free();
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
