#pragma once
// Folder Imports/: the sheets that bring other tools' files into a project (ERwin). It may include
// Views, Bridge, Canvas, Edit and Window (the window model AppModel), Kit and the core; no other
// subsystem.
//
// The sheet over the window while a read ERwin file waits: what the file holds, what the import
// will do with it, the one option, and the import into a new server project or cancel.
#include "Imports/ErwinAsk.h"

#include <QDialog>
#include <QPointer>

class AppModel;
class QCheckBox;

class ErwinSheet : public QDialog {
  Q_OBJECT
public:
  // For the summary the model holds now.
  ErwinSheet(AppModel& model, QWidget* parent = nullptr);

  // The texts of the summary grid and the notes, as shown.
  static QString tablesText(const ErwinAsk& ask);
  static QString relationsText(const ErwinAsk& ask);
  static QString diagramsText(const ErwinAsk& ask);
  // The sentences of the counts above 0, joined by single spaces; empty when all are 0.
  static QString notesText(const ErwinAsk& ask);

private:
  void startImport();

  QPointer<AppModel> model_;
  ErwinAsk ask_;
  QCheckBox* udps_ = nullptr;
};
