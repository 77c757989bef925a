/*
 * Shows the open project's diagrams as a two-level tree and keeps its current row in step with the
 * window model. fill() rebuilds the tree when the project, the grouping or the filter changes and
 * ends with follow(), which finds the row of the model's diagram; follow() also runs alone when
 * only that diagram changes. A row chosen by the user travels the other way, through
 * currentItemChanged to the model. The flag filling_ separates the two directions: while it is
 * set, row changes come from this code and are not sent back.
 */
#include "Navigator/DiagramList.h"

#include "KestrovaServer/Words.h"
#include "Views/AppIcons.h"
#include "Navigator/EmptyState.h"
#include "Navigator/FilterBar.h"
#include "Views/ColumnBand.h"
#include "Views/FoldedColumn.h"
#include "Views/Look.h"
#include "Window/AppModel.h"
#include "Window/DiagramKinds.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int IdRole = Qt::UserRole + 1;
}

bool DiagramList::matches(const QString& name, const QString& type, const QString& path, const QString& filter) {
  if (filter.isEmpty()) return true;
  // The filter is used as typed, without trimming, so a single space keeps only rows with a space
  // in one of the four texts.
  for (const QString& text : {name, DiagramKinds::typeName(type), type, path})
    if (text.contains(filter, Qt::CaseInsensitive)) return true;
  return false;
}

DiagramList::DiagramList(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("diagrams"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  QHBoxLayout* band = columnBand(this, stack);
  auto* title = new QLabel(L(QStringLiteral("다이어그램")));
  title->setFont(Look::font(Look::Text::headline, QFont::DemiBold));
  band->addWidget(title);
  band->addStretch(1);
  band->addWidget(new FoldColumnButton(L(QStringLiteral("다이어그램 목록")), QStringLiteral("column.list.fold"),
                                       [this] { model_.setListShown(false); }));

  pages_ = new QStackedWidget(this);
  // Page 0 is this empty state and page 1 the tree; fill() picks them by number, so the order they
  // are added in matters.
  pages_->addWidget(new EmptyState(QStringLiteral("rectangle.3.group"), L(QStringLiteral("다이어그램")),
                                   L(QStringLiteral("프로젝트를 열면 여기에 나옵니다")), pages_));
  list_ = new QTreeWidget(pages_);
  list_->setObjectName(QStringLiteral("diagrams.list"));
  list_->header()->hide();
  list_->setColumnCount(2);
  // Without this the count column, being last, would stretch as well instead of keeping to its
  // contents.
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  list_->setRootIsDecorated(true);
  list_->setIndentation(10);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setTextElideMode(Qt::ElideLeft);
  pages_->addWidget(list_);
  stack->addWidget(pages_, 1);

  count_ = new QLabel(this);
  count_->setFont(Look::digits(Look::font(Look::Text::caption)));
  count_->setForegroundRole(QPalette::PlaceholderText);
  auto* bar = new FilterBar(L(QStringLiteral("이름 · 유형 · 위치 검색")), QStringLiteral("filter.diagrams"), count_, this);
  filter_ = bar->field();
  stack->addWidget(bar);

  connect(filter_, &QLineEdit::textChanged, this, &DiagramList::fill);
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (filling_ || !item) return;
    const QString id = item->data(0, IdRole).toString();
    // A heading has no id, so moving onto it with the keyboard leaves the diagram as it is.
    if (!id.isEmpty() && model_.diagramId() != id) model_.setDiagramId(id);
  });
  connect(&model, &AppModel::openedChanged, this, &DiagramList::fill);
  connect(&model, &AppModel::listByModelChanged, this, &DiagramList::fill);
  connect(&model, &AppModel::diagramIdChanged, this, &DiagramList::follow);
  fill();
}

void DiagramList::fill() {
  const auto& opened = model_.opened();
  // Counts the whole project, so this total does not shrink with the filter; the headings count
  // only the rows kept.
  const qsizetype all = opened ? opened->diagrams.size() : 0;
  count_->setText(QString::number(all));
  count_->setToolTip(L(QStringLiteral("다이어그램 {0}"), QString::number(all)));
  pages_->setCurrentIndex(opened ? 1 : 0);
  // Clearing the tree changes the current row, which must not reach the model as a choice.
  filling_ = true;
  list_->clear();
  if (opened) {
    const QString filter = filter_->text();
    QList<CoreEngine::DiagramInfo> kept;
    for (const auto& d : opened->diagrams)
      if (matches(d.name, d.type, d.path, filter)) kept << d;
    const QColor accent = Look::accent(this);
    for (const auto& group : DiagramKinds::groups(kept, model_.listByModel())) {
      auto* section = new QTreeWidgetItem(list_, {group.label, QString::number(group.diagrams.size())});
      section->setFlags(Qt::ItemIsEnabled);
      QFont font = list_->font();
      font.setBold(true);
      font.setPointSizeF(font.pointSizeF() * 0.85);
      section->setFont(0, font);
      section->setForeground(1, list_->palette().color(QPalette::PlaceholderText));
      for (const auto& d : group.diagrams) {
        auto* item = new QTreeWidgetItem(section, {d.name});
        item->setIcon(0, AppIcons::icon(DiagramKinds::icon(d.type), accent));
        item->setData(0, IdRole, d.id);
        item->setData(0, Qt::AccessibleTextRole, QStringLiteral("diagram.") + d.id);
        item->setToolTip(0, L(QStringLiteral("{0}\n{1} · {2} · 도형 {3}"), d.name, DiagramKinds::typeName(d.type),
                              d.path.isEmpty() ? L(QStringLiteral("최상위")) : d.path, QString::number(d.shapes)));
      }
      // Each rebuild makes new sections, so ones the user folded open again.
      section->setExpanded(true);
    }
  }
  filling_ = false;
  follow();
}

void DiagramList::follow() {
  const auto id = model_.diagramId();
  filling_ = true;
  QTreeWidgetItem* shown = nullptr;
  // Without an id the loop ends at once, and a diagram the filter hides is not found either; both
  // cases clear the current row and leave the model's diagram untouched.
  for (QTreeWidgetItemIterator it(list_); *it && id; ++it)
    if ((*it)->data(0, IdRole).toString() == *id) shown = *it;
  list_->setCurrentItem(shown);
  filling_ = false;
}
