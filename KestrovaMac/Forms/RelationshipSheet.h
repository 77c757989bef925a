#pragma once
// The relationship specification sheet over the window (window-modal): names, phrases, the
// cardinalities, identifying and subtype, the referential actions in the core's own spelling,
// the foreign-key column mapping and the documentation. Apply sends them as one edit.
#include "Bridge/CoreEngine.h"

#include <QDialog>

class AppModel;
class FormChoice;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

class RelationshipSheet : public QDialog {
  Q_OBJECT
public:
  RelationshipSheet(AppModel& model, CoreEngine::FkSpec spec, QWidget* parent);

  // The fields as they stand in the sheet.
  CoreEngine::FkSpec::Fields fields() const { return fields_; }
  // Sends the fields; the sheet closes once the edit is in.
  void apply();

private:
  AppModel& model_;
  CoreEngine::FkSpec spec_;
  CoreEngine::FkSpec::Fields fields_;
};
