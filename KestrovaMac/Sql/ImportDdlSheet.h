#pragma once
// DDL into the shown ER diagram. The import tab takes DDL pasted, typed, opened from a file or
// dropped, has the core read it (coloured by the core's SQL tokens), shows what it found and
// places it as one edit, so one undo takes it back. The database tab has the server read a live
// database's structure as DDL, which lands in the import tab to be checked before placing.
#include "Sql/ConnectionFields.h"
#include "Sql/DbConnection.h"

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <map>
#include <optional>

class AppModel;
class ClampedLabel;
class CodeText;
class ImportDdlWarnings;
class DbTile;
class FieldBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QUrl;
class SegStrip;
class SheetBand;
class SheetFoot;

class ImportDdlSheet : public QDialog {
  Q_OBJECT
public:
  // tab: "import" or "db".
  ImportDdlSheet(AppModel& model, QString tab, QWidget* parent = nullptr);

  const QString& tab() const { return tab_; }
  const QString& source() const { return source_; }
  const std::optional<nlohmann::json>& read() const { return read_; }
  const std::optional<nlohmann::json>& report() const { return report_; }
  // The information line in the body (what a database read brought).
  const std::optional<QString>& message() const { return message_; }
  // The failure the foot shows: the database tab's failed read, the import tab's reading that
  // failed.
  std::optional<QString> failure() const;
  // The shown reading was placed: it cannot be placed again until the next reading.
  bool placed() const { return placed_; }
  bool busy() const { return busy_; }
  bool loaded() const { return loaded_; }
  const QString& dbType() const { return dbType_; }
  const DbConnection& conn() const { return conn_; }

  // Reads a file whole as UTF-8 into the editor and parses it; false (nothing changed) when it
  // cannot be read, is larger than the cap or is not UTF-8.
  bool loadFile(const QString& path);

  // A drop of files: the first one is read (any extension).
  bool dropped(const QList<QUrl>& urls);

private:
  QWidget* importTab();
  QWidget* dbTab();
  void showTab(const QString& tab);
  void setSource(const QString& text);
  void edited(const QString& text);
  // Colours and reads the text; only the newest request's answers are kept.
  QCoro::Task<void> parse(QString text);
  QCoro::Task<void> put();
  void openFile();
  void setBusy(bool busy);
  void refresh();
  void refreshDb();

  // ---- The database tab (ImportDdlDbTab.cpp) ----
  QCoro::Task<void> load();
  void pickDialect(const QString& id);
  void showConn();
  void formEdited();
  std::optional<nlohmann::json> savedConnection() const;
  QCoro::Task<void> fetch();

  AppModel& model_;
  QPointer<AppModel> alive_;
  QString tab_;
  QString source_;
  struct Colours {
    QString text;
    QList<qint32> runs;
  };
  std::optional<Colours> colours_;
  std::optional<nlohmann::json> read_;
  QString readOf_; // the text `read_` is the reading of
  std::optional<nlohmann::json> report_;
  std::optional<QString> message_;
  std::optional<QString> fetchFailure_;
  bool placed_ = false;
  bool busy_ = false;
  QString dbType_ = QStringLiteral("postgresql");
  DbConnection conn_;
  QString password_;
  std::map<QString, nlohmann::json> server_;
  bool dropping_ = false;
  bool loaded_ = false;
  int ticket_ = 0;     // the newest parse: only its answers are kept
  QTimer debounce_;    // typing parses once the keys rest

  QList<SheetBand*> bands_;
  QList<SegStrip*> pickers_;
  QList<QProgressBar*> spinners_;
  QStackedWidget* pages_;
  QWidget* dropZone_;
  CodeText* code_;
  QLabel* placeholder_;
  QWidget* accessory_;
  QWidget* summary_;
  QLabel* summaryCounts_;
  ImportDdlWarnings* summaryWarnings_;
  ClampedLabel* summaryNames_;
  QWidget* reportBox_;
  QLabel* reportMade_;
  QLabel* reportExisting_;
  QLabel* reportUnresolved_;
  QWidget* messageBox_;
  QLabel* messageText_;
  QLabel* note_;
  SheetFoot* foot_;
  QPushButton* put_;
  QPushButton* fetch_;

  QMap<QString, DbTile*> tiles_;
  QLabel* cardTitle_;
  QWidget* savedPill_;
  ConnectionFields fields_;
};
