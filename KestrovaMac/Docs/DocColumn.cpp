/*
 * Chooses which diagram's description to show and switches between a message (page 0) and one
 * reused DocPane. The constructor connects the model signals that matter to its role; apart from
 * the width signal they lead to follow(), which works out the target anew from the model each
 * time. fitWidth() and the cap concern only the column beside the diagram.
 */
#include "Docs/DocColumn.h"

#include "Docs/DocPane.h"

#include "Views/EmptyState.h"
#include "Views/ColumnGrip.h"
#include "Views/Look.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

DocColumn::DocColumn(AppModel& model, bool inWindow, QWidget* parent)
    : QWidget(parent), model_(model), inWindow_(inWindow) {
  setObjectName(inWindow ? QStringLiteral("doc.windowView") : QStringLiteral("doc.column"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  column->addWidget(pages_);
  auto* empty = new QWidget;
  auto* c = new QVBoxLayout(empty);
  c->addStretch(1);
  auto* title = new QLabel(L(QStringLiteral("설명서")));
  title->setTextFormat(Qt::PlainText);
  title->setFont(Look::font(Look::Text::title3, QFont::Bold));
  emptyText_ = new QLabel;
  emptyText_->setObjectName(QStringLiteral("doc.window.empty"));
  emptyText_->setTextFormat(Qt::PlainText);
  c->addWidget(title, 0, Qt::AlignHCenter);
  c->addWidget(emptyText_, 0, Qt::AlignHCenter);
  c->addStretch(1);
  pages_->addWidget(empty);
  if (!inWindow) {
    fitWidth();
    connect(&model, &AppModel::docWidthChanged, this, &DocColumn::fitWidth);
    connect(&model, &AppModel::docShownChanged, this, &DocColumn::follow);
  } else {
    setMinimumSize(360, 420);
    connect(&model, &AppModel::docWindowPinChanged, this, &DocColumn::follow);
  }
  for (auto signal : {&AppModel::openedChanged, &AppModel::diagramIdChanged})
    connect(&model, signal, this, &DocColumn::follow);
  // Starts equal to the current project, so the first follow() sees no change and a window made
  // without a project shows the message instead of closing.
  projectId_ = model.opened() ? std::optional<QString>(model.opened()->id) : std::nullopt;
  follow();
}

void DocColumn::fitWidth() {
  const int chosen = int(model_.docWidth());
  setFixedWidth(ColumnGrip::capped(chosen, least, cap_));
}

void DocColumn::setCap(std::optional<int> cap) {
  // The separate window stays resizable: fitWidth() would fix its width.
  if (inWindow_ || cap == cap_) return;
  cap_ = cap;
  fitWidth();
}

void DocColumn::follow() {
  const auto project = model_.opened() ? std::optional<QString>(model_.opened()->id) : std::nullopt;
  // Only a change from some project to none closes the window; going straight from one project to
  // another just picks a new target.
  if (inWindow_ && project != projectId_ && !project) {
    // The project closed: so does its description window.
    projectId_ = project;
    if (QWidget* w = model_.docWindow()) w->close();
    return;
  }
  projectId_ = project;
  // The column ignores the pin. A pinned id absent from the opened project leaves info null and
  // brings up the message.
  const std::optional<QString> target = inWindow_ && model_.docWindowPin() ? model_.docWindowPin() : model_.diagramId();
  const CoreEngine::DiagramInfo* info = nullptr;
  if (model_.opened() && target)
    for (const auto& d : model_.opened()->diagrams)
      if (d.id == *target) {
        info = &d;
        break;
      }
  if (!inWindow_) setVisible(model_.docShown() && info);
  if (!info) {
    emptyText_->setText(model_.opened() ? L(QStringLiteral("열린 다이어그램이 없습니다.")) : L(QStringLiteral("프로젝트를 열면 여기에 나옵니다")));
    pages_->setCurrentIndex(0);
    return;
  }
  // Made at the first diagram found and then reused, so setDiagram() can keep a draft when the id
  // is unchanged.
  if (!pane_) {
    pane_ = new DocPane(model_, *info, inWindow_);
    pages_->addWidget(pane_);
  } else {
    pane_->setDiagram(*info);
  }
  pages_->setCurrentWidget(pane_);
}

QWidget* DocColumn::makeWindow(AppModel& model) {
  auto* w = new DocColumn(model, true);
  w->setWindowFlag(Qt::Window);
  w->setAttribute(Qt::WA_DeleteOnClose);
  return w;
}
