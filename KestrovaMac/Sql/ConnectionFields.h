#pragma once
// A database connection's form: host and port, the database (or, for Oracle, the service name in
// the same place) and the schema, user and password, laid out on a grid in three rows. The fields
// are named prefix + ".host", ".port", ".database", ".service", ".schema", ".user", ".password".
#include <QString>

class QGridLayout;
class QLineEdit;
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

  static ConnectionFields onGrid(QGridLayout* grid, const QString& prefix, const QString& databaseLabel);
};
