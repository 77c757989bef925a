#pragma once
// Folder Sql/: the database settings, SQL generation and DDL import sheets, with the connection
// records and form they share. It may include Views, Bridge, Canvas, Edit and Window (the window
// model AppModel), Kit and the core; no other subsystem.
//
// A dialect's connection details as this machine keeps them (settings key
// "kestrova.db.connections", one entry per dialect id), and the member's saved connections on the
// server. No password is ever part of one: a password goes to the server only.
#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <QMap>
#include <QString>

#include <map>
#include <optional>

class AppModel;

struct DbConnection {
  QString host = QStringLiteral("127.0.0.1");
  QString port;
  QString database; // not for Oracle, whose service name goes in service
  QString service;
  QString schema;
  QString user;

  bool operator==(const DbConnection&) const = default;

  // The six members, all strings; decoding needs all six.
  nlohmann::json toJson() const;
  static std::optional<DbConnection> fromJson(const nlohmann::json& json);

  // The stored entry of the dialect (a fresh one without), its port the dialect's default when empty.
  static DbConnection load(const QString& dialect);
  // Merges the given entries into the store; entries of other dialects stay.
  static void save(const QMap<QString, DbConnection>& connections);
  // The connection a server record describes for the dialect.
  static DbConnection of(const nlohmann::json& record, const QString& dialect);
  // Whether a server record says the server keeps a password for it.
  static bool hasPassword(const nlohmann::json& record);
};

// The signed-in member's server records by lower-case dbms, the first of each dbms winning; empty
// when no one is signed in or on any failure.
QCoro::Task<std::map<QString, nlohmann::json>> serverConnections(AppModel& model);
