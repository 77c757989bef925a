#pragma once
// The project's databases and the member's connection details: which dialects the project uses
// and which is its default (kept in the project through the core), and per dialect where its
// database server is (kept on this machine and, with a password, as the member's record on the
// server). "Save and import" goes on to have the server read the live database's DDL.
#include "Sql/ConnectionFields.h"
#include "Sql/DbConnection.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QMap>
#include <QPointer>

#include <map>
#include <optional>

class AppModel;
class DbTile;
class Pill;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class DbConfigSheet : public QDialog {
  Q_OBJECT
public:
  struct Dialect {
    QString id;
    QString label;
    qint64 flag = 0;
  };
  // The body of POST and PUT for a connection; none when the database, host or user is blank.
  static std::optional<nlohmann::json> body(const QString& id, const QString& label, const DbConnection& c,
                                            const QString& password, const nlohmann::json* existing);
  // Whether a server record already says what the body would.
  static bool unchanged(const nlohmann::json& existing, const nlohmann::json& body);
  // The read-only address of a connection.
  static QString preview(const QString& dialect, const DbConnection& c);

  explicit DbConfigSheet(AppModel& model, QWidget* parent = nullptr);

  QCoro::Task<void> load();
  // Saves locally, then to the server, then the project setting; true when all of it went.
  QCoro::Task<bool> ok();

  qint64 supported() const { return supported_; }
  qint64 dflt() const { return dflt_; }
  const QString& selected() const { return sel_; }
  bool loaded() const { return loaded_; }
  bool busy() const { return busy_; }

private:
  DbConnection shown() const;
  void select(const QString& id);
  void edit();
  void rebuildTiles();
  void refresh();
  QCoro::Task<void> saveAndImport();
  QCoro::Task<void> confirm();

  AppModel& model_;
  QPointer<AppModel> alive_;
  QList<Dialect> dialects_;
  struct Stored {
    qint64 supported = 0;
    std::optional<qint64> dflt;
  } stored_;
  bool loaded_ = false; // the core answered: the sheet holds the project's setting
  qint64 supported_ = 0;
  qint64 dflt_ = 256;
  QString sel_ = QStringLiteral("postgresql");
  QMap<QString, DbConnection> conns_;
  QMap<QString, QString> passwords_;
  std::map<QString, nlohmann::json> server_;
  std::optional<QString> saveError_;
  bool busy_ = false;

  QHBoxLayout* tileRow_;
  QMap<QString, DbTile*> tiles_;
  QMap<QString, QCheckBox*> uses_;
  QLabel* cardTitle_;
  Pill* defaultPill_;
  QPushButton* makeDefault_;
  ConnectionFields fields_;
  QLabel* preview_;
  QLabel* info_;
  QLabel* error_;
  QPushButton* import_;
  QPushButton* ok_;
};
