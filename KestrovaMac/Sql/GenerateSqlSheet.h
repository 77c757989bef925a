#pragma once
// The SQL of chosen tables as the core generates it: one coloured, editable pane per statement
// kind (create, drop and a note on alter under "DDL"; select, insert, update, delete under "DML"),
// each copied or saved on its own. Any option change regenerates every pane and drops the edits.
#include "Bridge/JSONValue.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QMap>
#include <QPointer>

class AppModel;
class CodeText;
class DialectStrip;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SegStrip;
class SheetBand;

class GenerateSqlSheet : public QDialog {
  Q_OBJECT
public:
  struct Pane {
    QString key;
    QString label;
  };
  // The panes of a tab ("ddl", "dml"), in the order they are shown.
  static const QList<Pane>& panes(const QString& tab);

  // The header's subject: 「name」 for one table, else the count.
  static QString subject(const QStringList& names);
  // The name a pane is saved under: ORDERS-create-postgresql.sql, 3-tables-select-oracle.sql.
  static QString fileName(const QStringList& names, const QString& pane, const JSONValue::Object& options);

  GenerateSqlSheet(AppModel& model, QStringList tables, QWidget* parent = nullptr);

  // The current text of a pane: the user's edit, else the generated text.
  QString text(const QString& pane) const;
  const JSONValue::Object& options() const { return options_; }
  QStringList names() const { return names_; }
  // Generations asked so far (the first one included).
  int generations() const { return ticket_; }
  // Whether the newest answer is shown with every pane's colours.
  bool coloured() const { return shown_ == ticket_ && colouredAll_; }

private:
  QCoro::Task<void> generate(std::optional<JSONValue::Object> options);
  QCoro::Task<void> colour(QString pane);
  void set(const QString& key, JSONValue value);
  QString stringOption(const QString& key, const QString& fallback) const;
  bool flag(const QString& key, bool fallback = false) const;
  QWidget* pane(const Pane& p);
  void showTab(const QString& tab);
  void edited(const QString& pane, const QString& text);
  void revert(const QString& pane);
  void copy(const QString& pane);
  void save(const QString& pane);
  // Puts options, texts and colours on the controls.
  void refresh();
  void refreshPane(const QString& pane);

  AppModel& model_;
  QPointer<AppModel> alive_;
  QStringList tables_;
  JSONValue::Object options_;
  QMap<QString, QString> sql_;
  QStringList names_;
  QMap<QString, QString> edits_;
  struct Colours {
    QString text;
    QList<qint32> runs;
  };
  QMap<QString, Colours> colours_;
  QString tab_ = QStringLiteral("ddl");
  int ticket_ = 0; // the newest generation: only its answer is applied
  int shown_ = 0;  // the generation whose answer is shown
  bool colouredAll_ = false;

  SheetBand* band_;
  SegStrip* tabs_;
  DialectStrip* dialect_;
  SegStrip* upper_;
  SegStrip* binds_;
  QLineEdit* delimiter_;
  QMap<QString, QCheckBox*> checks_;
  QMap<QString, CodeText*> codes_;
  QMap<QString, QPushButton*> reverts_;
  QMap<QString, QWidget*> paneViews_;
  QLabel* summary_;
  bool filling_ = false;
};
