// What the C++ side asks of the SQL engine, in JSON text both ways. A failure answers "!" and the
// engine's message; the C++ side turns it into an error of its own.
function failed(e) {
  return '!' + String(e && e.message ? e.message : e);
}

function bindable(values) {
  return values.map((v) => (v !== null && typeof v === 'object' ? JSON.stringify(v) : v === true ? 1 : v === false ? 0 : v));
}

export const sqlHelper = {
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
