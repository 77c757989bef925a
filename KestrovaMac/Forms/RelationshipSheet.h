#pragma once
// The relationship specification sheet over the window (window-modal). It edits a working copy
// of the relationship's fields: names, phrases, the multiplicities and the ordering index column,
// identifying and subtype, the referential actions in the core's own spelling, the association,
// the data model, the documentation and which child column holds each referenced parent column.
// Nothing is sent until Apply or OK, which send the whole field set as one edit.
#include "Bridge/CoreEngine.h"

#include <QDialog>

class AppModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RelationshipPreview;

class RelationshipSheet : public QDialog {
  Q_OBJECT
public:
  RelationshipSheet(AppModel& model, CoreEngine::FkSpec spec, QWidget* parent);

  // The fields as they stand in the sheet, and what Apply would send of them (an index column
  // only while the to-many end is ordered).
  const CoreEngine::FkSpec::Fields& fields() const { return f_; }
  CoreEngine::FkSpec::Fields outgoing() const;
  // The fields as the core last accepted them.
  const CoreEngine::FkSpec::Fields& stored() const { return stored_; }
  bool changed() const { return outgoing() != stored_; }

  // Sends the outgoing fields; true when there was nothing to send or the edit is in.
  QCoro::Task<bool> apply();
  void revert();

  static bool toMany(const QString& multiplicity);

private:
  QWidget* general();
  QWidget* mapping();
  QWidget* actionRow(const QString& title, std::optional<QString> CoreEngine::FkSpec::Fields::*field);
  // Puts the working copy into the controls (at opening and after a revert).
  void showFields();
  // What follows every edit: enabled states, the preview, the header and the buttons.
  void follow();
  void fillFromChoices();

  AppModel& model_;
  const CoreEngine::FkSpec spec_;
  CoreEngine::FkSpec::Fields f_, stored_;
  bool ordered_ = false;
  bool showing_ = false;
  std::vector<std::function<void()>> shows_;   // each control's part of show()
  std::vector<std::function<void()>> follows_; // each control's part of follow()
  QLabel* subtitle_ = nullptr;
  QComboBox* fromMultiplicity_ = nullptr;
  QComboBox* toMultiplicity_ = nullptr;
  QCheckBox* ordered_box_ = nullptr;
  QComboBox* indexColumn_ = nullptr;
  RelationshipPreview* preview_ = nullptr;
  QList<QComboBox*> pairs_;
  QPushButton *revert_ = nullptr, *apply_ = nullptr;
};
