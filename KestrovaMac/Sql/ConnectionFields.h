#pragma once
// A database connection's form: host and port, the database (or, for Oracle, the service name in
// the same place) and the schema, user and password, laid out on a grid in three rows. The fields
// are named prefix + ".host", ".port", ".database", ".service", ".schema", ".user", ".password".
// The database settings sheet and the import sheet's database tab both edit a connection through
// it: it shows one, reads the typed values back and dresses itself for a dialect; the password
// field is left to its owner, which never keeps a password in a connection.
#include <QString>

#include <functional>

struct DbConnection;
class QGridLayout;
class QLineEdit;
class QObject;
class QWidget;

struct ConnectionFields {
  QLineEdit* host = nullptr;
  QLineEdit* port = nullptr;
  QLineEdit* database = nullptr;
  QLineEdit* service = nullptr;
  QLineEdit* schema = nullptr;
  QLineEdit* user = nullptr;
  QLineEdit* password = nullptr;
  QWidget* databaseBox = nullptr; // shown for every dialect but Oracle
  QWidget* serviceBox = nullptr;  // shown for Oracle
  QGridLayout* grid = nullptr;    // the form's grid, for the owner's rows below the three

  // The fields on a new grid of `form` (margins 16, spacing 16 across and 12 down).
  static ConnectionFields onForm(QWidget* form, const QString& prefix, const QString& databaseLabel);

  // The six texts of the connection in their fields.
  void show(const DbConnection& connection) const;
  // The typed texts into the connection's six members.
  void readInto(DbConnection& connection) const;
  // Oracle's service name in the database's place, the dialect's port and schema as hints.
  void setDialect(const QString& dialect) const;
  // `edited` runs, in `context`, after each typed change of the six fields (not the password).
  void onEdited(QObject* context, const std::function<void()>& edited) const;
};
