/*
 * Runs the dialog that gives one diagram a new name. The constructor looks up the current name by
 * id, one static rule decides both whether the button is enabled and whether a rename may start,
 * and the request runs as a detached coroutine. A busy flag covers the wait; success accepts the
 * dialog, a refusal enables the form again.
 */
#include "Docs/RenameDiagramSheet.h"

#include "Views/Detach.h"
#include "Views/FileList.h"
#include "Views/FormSheet.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Only the new name is trimmed before comparing: with "Orders" as the old name, " Orders " is
// refused and "Orders 2" passes.
bool RenameDiagramSheet::ok(const QString& name, const QString& was, bool busy) {
  const QString t = FileList::trimmed(name);
  return !busy && !t.isEmpty() && t != was;
}

RenameDiagramSheet::RenameDiagramSheet(AppModel& model, QString diagramId, QWidget* parent)
    : QDialog(parent), model_(&model), diagramId_(std::move(diagramId)) {
  setObjectName(QStringLiteral("renameDiagram.sheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(L(QStringLiteral("다이어그램 이름 바꾸기")));
  setFixedWidth(420);
  // With no open project or no matching id, was_ stays empty and so does the field.
  if (model.opened())
    for (const auto& d : model.opened()->diagrams)
      if (d.id == diagramId_) {
        was_ = d.name;
        break;
      }
  auto* column = FormSheet::column(this, L(QStringLiteral("다이어그램 이름 바꾸기")));
  auto* form = new QFormLayout;
  name_ = new QLineEdit(was_);
  name_->setObjectName(QStringLiteral("renameDiagram.name"));
  name_->setPlaceholderText(L(QStringLiteral("이름")));
  form->addRow(L(QStringLiteral("이름")), name_);
  column->addLayout(form);
  ok_ = FormSheet::buttons(this, column, QStringLiteral("renameDiagram"), L(QStringLiteral("바꾸기")), QStringLiteral("ok"));
  connect(ok_, &QPushButton::clicked, this, &RenameDiagramSheet::rename);
  connect(name_, &QLineEdit::returnPressed, this, &RenameDiagramSheet::rename);
  connect(name_, &QLineEdit::textChanged, this, &RenameDiagramSheet::update);
  update();
}

void RenameDiagramSheet::update() { ok_->setEnabled(ok(name_->text(), was_, busy_)); }

namespace {
QCoro::Task<void> renaming(QPointer<RenameDiagramSheet> sheet, QPointer<AppModel> model, QString id, QString name,
                           std::function<void(bool)> done) {
  bool applied = false;
  // A vanished model leaves applied false, so a sheet still open is told and leaves its busy
  // state.
  if (model) applied = co_await model->renameDiagram(std::move(id), std::move(name));
  if (sheet) done(applied);
}
} // namespace

void RenameDiagramSheet::rename() {
  // Return bypasses the disabled button, so the rule is tested again here.
  if (!ok(name_->text(), was_, busy_)) return;
  busy_ = true;
  update();
  QPointer<RenameDiagramSheet> self(this);
  detach(renaming(self, model_, diagramId_, FileList::trimmed(name_->text()), [self](bool applied) {
    if (!self) return;
    self->busy_ = false;
    if (applied) self->accept();
    else self->update();
  }));
}
