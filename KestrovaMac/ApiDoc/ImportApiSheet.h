#pragma once
// An OpenAPI 3.x or Swagger 2.0 document, pasted or opened, drawn into the class diagram open in
// the window: one REST resource per operation, one class per schema, as one undoable edit. The
// core reads the text ("imports" "api") and the edit "importOpenApi" draws its reading; the sheet
// parses nothing itself.
#include "Bridge/JSONValue.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>

class AppModel;
class CodeText;
class QLabel;
class QPushButton;

class ImportApiSheet : public QDialog {
  Q_OBJECT
public:
  using Reading = std::optional<JSONValue::Object>;

  // The rules of the sheet, on the core's reading and report and the current scene.
  // The summary line after the title: " · kind version · 오퍼레이션 n · 스키마 m".
  static QString summaryRest(const JSONValue::Object& read);
  // The reading's title, or "(제목 없음)".
  static QString title(const JSONValue::Object& read);
  // "리소스 n · 새 클래스 m"; the reused classes joined, empty when there are none.
  static QString reportLine(const JSONValue::Object& report);
  static QString reusedLine(const JSONValue::Object& report);
  // The parts of the document the diagram has no place for, named before anything is drawn.
  static QString notKeptLine(const JSONValue::Object& read);
  // On the current scene's diagram type and name (empty without a scene).
  static QString footer(const QString& diagramType, const QString& name);
  static bool canPut(bool busy, const Reading& read, const QString& diagramType);
  // The report of an applied result's rest; none when it carries no "report" object.
  static Reading reportOf(const std::optional<JSONValue>& rest);

  explicit ImportApiSheet(AppModel& model, QWidget* parent = nullptr);

  const QString& source() const { return source_; }
  const Reading& read() const { return read_; }
  const Reading& report() const { return report_; }

  void openFile();
  QCoro::Task<void> put();

private:
  void edited(const QString& text);
  QCoro::Task<void> reread(QString text);
  void refresh();

  AppModel& model_;
  QPointer<AppModel> alive_;
  QString source_;
  Reading read_;
  Reading report_;
  bool busy_ = false;
  int ticket_ = 0; // the newest reading: an older answer arriving later is dropped

  CodeText* editor_;
  QLabel* placeholder_;
  QLabel* error_;
  QLabel* summary_;
  QLabel* report_line_;
  QLabel* reused_;
  QLabel* not_kept_;
  QLabel* footer_;
  QPushButton* put_;
};
