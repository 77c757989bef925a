#pragma once
// The sheet that renames one diagram of the open project: the field opens with the current name,
// the rename is one edit, and the sheet closes only when it was applied.
#include <QDialog>
#include <QPointer>

class AppModel;
class QLineEdit;
class QPushButton;

class RenameDiagramSheet : public QDialog {
  Q_OBJECT
public:
  RenameDiagramSheet(AppModel& model, QString diagramId, QWidget* parent = nullptr);

  // A name that can be sent: not blank once trimmed, not the old one, nothing under way.
  static bool ok(const QString& name, const QString& was, bool busy);

private:
  void update();
  void rename();

  QPointer<AppModel> model_;
  QString diagramId_;
  QString was_;
  bool busy_ = false;
  QLineEdit* name_;
  QPushButton* ok_;
};
