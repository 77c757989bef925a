#pragma once
// Folder Exports/: the export sheet (SQL, OpenAPI) and the export menus' items. It may include
// Views, Bridge, Canvas, Edit and Window (the window model AppModel), Kit and the core; no other
// subsystem (a host that shows export items, such as the diagram list, is handed them).
//
// SQL (DDL or CRUD, in one of three dialects) or an OpenAPI document made from the open model,
// of the current diagram or the whole project, shown coloured with a one-line summary, to copy or
// save. Any option change makes the text again; there is no generate button.
#include "Exports/ExportSheetRules.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QList>
#include <QPointer>

class AppModel;
class CodeText;
class DialectStrip;
class QCheckBox;
class QLabel;
class QPushButton;
class SegStrip;
class SheetBand;

class ExportSheet : public QDialog {
  Q_OBJECT
public:
  using Kind = ExportSheetRules::Kind;

  // kind: sql or swagger.
  ExportSheet(AppModel& model, Kind kind, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  const QString& summary() const { return summary_; }
  const QList<qint32>& tokens() const { return tokens_; }
  QString fileName() const;
  bool copied() const { return copied_; }
  // Generations started so far (the first one included), and the one whose result is shown.
  int generations() const { return ticket_; }
  int shown() const { return shown_; }

private:
  void pick(const std::function<void(ExportSheetRules::Options&)>& change);
  QCoro::Task<void> make();
  void apply(const QString& text, const QList<qint32>& tokens, const QString& summary, int ticket);
  void refresh();
  void copy();
  void save();

  AppModel& model_;
  QPointer<AppModel> alive_;
  Kind kind_;
  ExportSheetRules::Options options_;
  QString made_; // the identity of the newest generation
  QString text_;
  QList<qint32> tokens_;
  QString summary_;
  bool copied_ = false;
  int ticket_ = 0;
  int shown_ = 0;
  int copyTicket_ = 0;

  QLabel* bandTitle_ = nullptr;
  SheetBand* band_ = nullptr;
  QLabel* cardTitle_ = nullptr;
  QLabel* summaryLabel_ = nullptr;
  QLabel* emptyHint_ = nullptr;
  QWidget* bindsField_ = nullptr;
  CodeText* code_ = nullptr;
  QPushButton* copyButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
};
