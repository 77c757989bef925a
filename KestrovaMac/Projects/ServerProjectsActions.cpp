// What the rows of the server projects sheet do. Every task that outlives a click holds the sheet
// and the window model through QPointers and looks at the sheet again only if it is still there:
// a closed sheet is deleted, and its task then touches only the window model.
#include "Projects/ServerProjectsSheet.h"

#include "Views/Detach.h"
#include "Views/TagEditor.h"
#include "Window/AppModel.h"
#include "Window/ServerAccount.h"

#include "KestrovaServer/Words.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Moves one project to the trash, then reports it in the footer. The item is taken by value, since
// the click handler that starts the task returns while the server is still being asked.
QCoro::Task<void> toTrash(QPointer<ServerProjectsSheet> sheet, QPointer<AppModel> model, ProjectItem item) {
  if (!model) co_return;
  const auto days = co_await ServerAccount::of(*model).trashServerProject(*model, item);
  // Without a number of days there is nothing to report. The sheet is looked at only after the
  // wait, because it can be closed and deleted while the request runs.
  if (!days || !sheet) co_return;
  sheet->setDone(ServerProjectsSheet::Done{
      L(QStringLiteral("「{0}」을(를) 휴지통으로 옮겼습니다 — {1}일 뒤 지워집니다."), item.name, *days),
      std::make_pair(item.projectId, item.name)});
}

// Id and name are values, not references: the task can suspend at the server call, and a reference
// would then point at strings its caller has already dropped.
QCoro::Task<void> restoring(QPointer<AppModel> model, QString id, QString name) {
  if (model) co_await ServerAccount::of(*model).restoreServerProject(*model, std::move(id), std::move(name));
}

QCoro::Task<void> deleting(QPointer<AppModel> model, QString id, QString name) {
  if (model) co_await ServerAccount::of(*model).deleteServerProject(*model, std::move(id), std::move(name));
}

QCoro::Task<void> emptying(QPointer<AppModel> model) {
  if (model) co_await ServerAccount::of(*model).emptyServerTrash(*model);
}

// Brings the project into the window before sharing it: the projects navigator first, then opening
// it unless it is already the open one, then the selection, and the share step last.
QCoro::Task<void> openingToShare(QPointer<AppModel> model, QString id, QString name) {
  if (!model) co_return;
  if (model->navigator() != AppModel::NavigatorTab::projects) model->setNavigator(AppModel::NavigatorTab::projects);
  if (!model->opened() || model->opened()->id != id) {
    co_await model->open(id, name);
    if (!model) co_return;
  }
  // share() takes no id, so the open project is compared once more; a finished open() alone does
  // not prove that this project is the open one.
  if (!model->opened() || model->opened()->id != id) co_return;
  model->setSelection(id);
  co_await model->share();
}

QCoro::Task<void> savingTags(QPointer<ServerProjectsSheet> sheet, QPointer<AppModel> model, QString id, QStringList tags) {
  if (!model) co_return;
  co_await ServerAccount::of(*model).setTags(*model, id, std::move(tags));
  // The user may have moved the editor to another row while the tags were being saved. Comparing
  // ids keeps this late end from closing that other editor.
  if (sheet && sheet->editing() == id) sheet->setEditing(std::nullopt);
}

// Builds the warning but does not show it: the caller connects buttonClicked first and then calls
// open(). The name is the stem of the buttons' names, so "trash.confirmEmpty" gives
// "trash.confirmEmpty.ok".
QMessageBox* confirmation(QWidget* over, const QString& name, const QString& title, const QString& message,
                          const QString& action) {
  // The title is the alert's question; the message under it says what follows.
  auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, over);
  box->setInformativeText(message);
  box->setObjectName(name);
  box->setAttribute(Qt::WA_DeleteOnClose);
  auto* act = box->addButton(action, QMessageBox::DestructiveRole);
  act->setObjectName(name + QStringLiteral(".ok"));
  auto* cancel = box->addButton(L(QStringLiteral("취소")), QMessageBox::RejectRole);
  cancel->setObjectName(name + QStringLiteral(".cancel"));
  // Return presses Cancel, so the destructive action has to be picked on purpose.
  box->setDefaultButton(cancel);
  box->setWindowModality(Qt::WindowModal);
  return box;
}

} // namespace

void ServerProjectsSheet::pressed(const ProjectRow& row, const ProjectRowGeometry::Part& part, const QRect& at) {
  const QString id = row.id();
  const QString& name = part.name;
  // Chips are told by their tag before the identifier is read: a tag may itself hold ".open.", as
  // in "rowtag.7.a.open.b", and would otherwise fall into the last branch.
  if (!part.tag.isEmpty()) {
    toggle(part.tag);
  } else if (name.startsWith(QLatin1String("projects.tag."))) {
    // Works as a switch: on the row being edited it closes the editor, on another row it moves the
    // editor there.
    setEditing(state_.editing == id ? std::nullopt : std::optional<QString>(id));
  } else if (name.startsWith(QLatin1String("projects.trash."))) {
    if (const auto* p = std::get_if<ProjectItem>(&row.item)) askTrash(*p);
  } else if (name.startsWith(QLatin1String("projects.menu."))) {
    rowMenu(row, at);
  } else if (name.startsWith(QLatin1String("trash.restore."))) {
    restore(id, row.name());
  } else if (name.contains(QLatin1String(".open."))) {
    // Matched by the middle of the identifier, not its start, so this test stays behind the prefix
    // tests. "projects.open.7" ends here; an identifier that fits no branch does nothing.
    open(id);
  }
}

// The menu pops up without blocking, so its actions run after this method has returned. They hold
// copies of the id, name and record, as a refresh may have replaced the row by then.
void ServerProjectsSheet::rowMenu(const ProjectRow& row, const QRect& at) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("projects.rowmenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const QString id = row.id();
  const QString name = row.name();
  const auto item = [&](const QString& text, const char* key, std::function<void()> act) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QStringLiteral("projects.rowmenu.") + QLatin1String(key));
    connect(a, &QAction::triggered, this, std::move(act));
  };
  if (const auto* p = std::get_if<ProjectItem>(&row.item)) {
    const ProjectItem record = *p;
    item(L(QStringLiteral("열기")), "open", [this, id] { open(id); });
    item(L(QStringLiteral("새 창에서 열기")), "openApart", [this, id, name] { openApart(id, name); });
    item(L(QStringLiteral("태그…")), "tags", [this, id] { setEditing(id); });
    const bool shared = record.sharedWith && !record.sharedWith->empty();
    item(shared ? L(QStringLiteral("열어서 공유 관리…")) : L(QStringLiteral("열어서 공유…")), "share",
         [this, record] { openAndShare(record); });
    menu->addSeparator();
    if (state_.trashKept) item(L(QStringLiteral("휴지통으로 이동…")), "trash", [this, record] { askTrash(record); });
    const int people = record.sharedWith ? int(record.sharedWith->size()) : 0;
    item(L(QStringLiteral("즉시 삭제…")), "delete", [this, id, name, people] { askDelete({id, name, people}); });
  } else if (std::holds_alternative<SharedItem>(row.item)) {
    // The shared rows' context menu.
    item(L(QStringLiteral("열기")), "open", [this, id] { open(id); });
    item(L(QStringLiteral("새 창에서 열기")), "openApart", [this, id, name] { openApart(id, name); });
  } else if (std::holds_alternative<TrashItem>(row.item)) {
    item(L(QStringLiteral("되돌리기")), "restore", [this, id, name] { restore(id, name); });
    // With 0 people askDelete leaves out its sentence about those who lose access.
    item(L(QStringLiteral("즉시 삭제…")), "delete", [this, id, name] { askDelete({id, name, 0}); });
  }
  menu->popup(list_->viewport()->mapToGlobal(at.bottomLeft()));
}

void ServerProjectsSheet::open(const QString& id) {
  if (!model_) return;
  if (model_->navigator() != AppModel::NavigatorTab::projects) model_->setNavigator(AppModel::NavigatorTab::projects);
  model_->setSelection(id);
  accept();
}

void ServerProjectsSheet::openApart(const QString& id, const QString& name) {
  accept();
  WindowTarget target;
  target.project = id;
  target.name = name;
  // Calling an empty std::function throws, so a sheet made without a window opener just closes.
  if (openWindow_) openWindow_(target);
}

void ServerProjectsSheet::openAndShare(const ProjectItem& item) {
  accept();
  // The task gets the model and not the sheet, so it can go on after accept() has closed the
  // sheet.
  detach(openingToShare(model_, item.projectId, item.name));
}

void ServerProjectsSheet::restore(const QString& id, const QString& name) {
  // The report of moving this project to the trash, with its undo, no longer holds.
  if (done_ && done_->undo && done_->undo->first == id) setDone(std::nullopt);
  detach(restoring(model_, id, name));
}

void ServerProjectsSheet::askTrash(const ProjectItem& item) {
  if (!model_) return;
  const auto days = ServerAccount::of(*model_).trashDays();
  // When no term is known the question says 7 days; that number goes into the text alone.
  QString message = L(QStringLiteral("휴지통에서 {0}일 동안 되돌릴 수 있고, 그 뒤엔 저절로 지워집니다."), days.value_or(7));
  const int n = item.sharedWith ? int(item.sharedWith->size()) : 0;
  if (n >= 1) message += L(QStringLiteral(" 그동안 공유받은 {0}명도 열 수 없습니다."), n);
  auto* box = confirmation(this, QStringLiteral("projects.confirmTrash"),
                           L(QStringLiteral("「{0}」을(를) 휴지통으로 옮길까요?"), item.name), message,
                           L(QStringLiteral("휴지통으로 이동")));
  QPointer<ServerProjectsSheet> self(this);
  connect(box, &QMessageBox::buttonClicked, this, [self, box, item](QAbstractButton* b) {
    // buttonClicked comes for Cancel as well, so the button's role decides.
    if (!self || box->buttonRole(b) != QMessageBox::DestructiveRole) return;
    // The old report and its Undo go before the request starts; toTrash sets the new report once
    // the days come back.
    self->setDone(std::nullopt);
    detach(toTrash(self, self->model_, item));
  });
  box->open();
}

void ServerProjectsSheet::askDelete(Doomed doomed) {
  QString message = L(QStringLiteral("휴지통을 거치지 않으므로 되돌릴 수 없습니다."));
  if (doomed.people >= 1) message += L(QStringLiteral(" 공유받은 {0}명도 더는 열 수 없습니다."), doomed.people);
  auto* box = confirmation(this, QStringLiteral("projects.confirmDelete"),
                           L(QStringLiteral("「{0}」을(를) 바로 지울까요?"), doomed.name), message, L(QStringLiteral("즉시 삭제")));
  QPointer<ServerProjectsSheet> self(this);
  connect(box, &QMessageBox::buttonClicked, this, [self, box, doomed](QAbstractButton* b) {
    if (self && box->buttonRole(b) == QMessageBox::DestructiveRole) detach(deleting(self->model_, doomed.id, doomed.name));
  });
  box->open();
}

void ServerProjectsSheet::askEmpty() {
  if (!model_) return;
  const auto n = qint64(ServerAccount::of(*model_).trash().size());
  auto* box = confirmation(this, QStringLiteral("trash.confirmEmpty"), L(QStringLiteral("휴지통의 파일 {0}개를 모두 지울까요?"), n),
                           L(QStringLiteral("되돌릴 수 없습니다.")), L(QStringLiteral("휴지통 비우기")));
  QPointer<ServerProjectsSheet> self(this);
  connect(box, &QMessageBox::buttonClicked, this, [self, box](QAbstractButton* b) {
    if (self && box->buttonRole(b) == QMessageBox::DestructiveRole) detach(emptying(self->model_));
  });
  box->open();
}

// Runs from setEditing, which has already put the id into state_.editing. An id that is not among
// the shown rows gets no editor.
void ServerProjectsSheet::openEditor(const QString& id) {
  const int at = list_->rows()->rowOf(id);
  if (at < 0) return;
  const ProjectRow& row = list_->rows()->rows()[at];
  QPointer<ServerProjectsSheet> self(this);
  QPointer<AppModel> model = model_;
  auto* editor = new TagEditor(
      row.tags().value_or(QStringList()), known(),
      [self] {
        if (self) self->setEditing(std::nullopt);
      },
      [self, model, id](QStringList tags) { return savingTags(self, model, id, std::move(tags)); });
  if (editor_) editor_->deleteLater();
  editor_ = editor;
  // The row geometry reads the editor's height from state_, not from the widget, so each resize is
  // copied there before the list lays out again. The first call comes after setEditor, when the
  // list has the editor to place.
  const auto fit = [this, editor] {
    state_.editorHeight = editor->sizeHint().height();
    list_->relayout();
  };
  connect(editor, &TagEditor::resized, this, fit);
  list_->setEditor(editor);
  fit();
}
