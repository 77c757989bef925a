#pragma once
// The ERwin import of one window: a file read by the core and summarised for the import sheet,
// then made into a new server project by the core's answers, one query or edit after the other,
// under the window's busy cover. While it runs, the window's other edits are refused, so that
// nothing interleaves with its ids.
#include "Imports/ErwinAsk.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>

#include <optional>

class AppModel;

class ErwinImport : public QObject {
  Q_OBJECT
public:
  // The window's import, made on first use.
  static ErwinImport& of(AppModel& model);
  // Whether an edit asked of the window now is refused (an import runs and the edit is not its own).
  static bool refuses(const AppModel& model);

  // The read file's summary the sheet shows; none when nothing waits.
  const std::optional<ErwinAsk>& ask() const { return ask_; }
  void setAsk(std::optional<ErwinAsk> value);
  // Reads an ERwin file into the core and keeps its summary (the window's openErwin hook).
  QCoro::Task<void> read(QString path);
  // Makes a new server project of the read file.
  QCoro::Task<void> run(ErwinAsk ask, bool udps);
  bool importing() const { return importing_; }

signals:
  void askChanged();

private:
  explicit ErwinImport(AppModel& model);
  QPointer<AppModel> model_;
  std::optional<ErwinAsk> ask_;
  bool importing_ = false;
  bool stepping_ = false; // the import's own edit is being handed to the window
};
