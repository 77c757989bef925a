/*
 * Searches the open project and lists the diagrams and model elements found. The query and the
 * results live in the window model: typing writes the query there, its change signal starts a
 * short wait, search() asks the model to run, and foundChanged makes showFound() rebuild the list.
 * Return skips the wait. A click goes through choose(), which reads the kind and ids stored on the
 * row. Waiting and taking the keyboard depend on the tab being visible, so showEvent() catches up
 * on what was asked for while it was hidden.
 */
#include "Navigator/FindNavigator.h"

#include "Bridge/KindNames.h"

#include "KestrovaServer/Words.h"
#include "Views/AppIcons.h"
#include "Views/EmptyState.h"
#include "Navigator/NavigatorRules.h"
#include "Window/AppModel.h"
#include "Window/DiagramKinds.h"

#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Each row stores what choose() needs, so a click does not have to look the row up in the model's
// results.
enum Role { KindRole = Qt::UserRole + 1, IdRole, DiagramRole, ShapeRole };
enum Kind { section, diagram, element };
} // namespace

FindNavigator::FindNavigator(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  field_ = new QLineEdit(model.findQuery(), this);
  field_->setObjectName(QStringLiteral("find.field"));
  field_->setPlaceholderText(L(QStringLiteral("모델 요소 · 다이어그램 이름")));
  field_->setClearButtonEnabled(true);
  auto* inset = new QVBoxLayout;
  inset->setContentsMargins(8, 8, 8, 8);
  inset->addWidget(field_);
  stack->addLayout(inset);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  stack->addWidget(line);
  pages_ = new QStackedWidget(this);
  pages_->addWidget(new EmptyState(QStringLiteral("magnifyingglass"), L(QStringLiteral("찾을 이름을 넣고 ↵")), QString(), pages_));
  results_ = new QTreeWidget(pages_);
  results_->setObjectName(QStringLiteral("find.results"));
  results_->header()->hide();
  results_->setRootIsDecorated(false);
  results_->setFrameShape(QFrame::NoFrame);
  results_->setIndentation(0);
  results_->setTextElideMode(Qt::ElideLeft);
  pages_->addWidget(results_);
  stack->addWidget(pages_, 1);

  wait_ = new QTimer(this);
  wait_->setSingleShot(true);
  wait_->setInterval(250);
  connect(wait_, &QTimer::timeout, this, &FindNavigator::search);
  // textEdited comes only from the user's own typing, so the setText() below, which follows the
  // model, does not write the query back.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setFindQuery(text); });
  connect(field_, &QLineEdit::returnPressed, this, &FindNavigator::search);
  connect(&model, &AppModel::findQueryChanged, this, [this] {
    // Setting an equal text would still move the cursor to the end while the user types in the
    // middle.
    if (field_->text() != model_.findQuery()) field_->setText(model_.findQuery());
    if (isVisible()) wait_->start(); // each change restarts the wait
  });
  connect(&model, &AppModel::foundChanged, this, &FindNavigator::showFound);
  connect(&model, &AppModel::findWanted, this, [this] {
    // A tab still on its way to the screen takes the keyboard when it arrives.
    if (isVisible()) takeKeyboard();
    else keyboardWanted_ = true;
  });
  connect(&model, &AppModel::openedChanged, this, [this] { setEnabled(model_.opened().has_value()); });
  connect(results_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { choose(item); });
  setEnabled(model.opened().has_value());
  showFound();
}

void FindNavigator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Covers a query changed while the tab was hidden, since such a change starts no wait.
  wait_->start();
  if (keyboardWanted_) takeKeyboard();
}

void FindNavigator::takeKeyboard() {
  // The request is used up here, so a later show of the tab does not take the keyboard again.
  keyboardWanted_ = false;
  field_->setFocus(Qt::ShortcutFocusReason);
  field_->selectAll(); // typing replaces the last query
}

void FindNavigator::hideEvent(QHideEvent* event) {
  wait_->stop(); // a tab that went away never searches
  QWidget::hideEvent(event);
}

void FindNavigator::search() {
  ++searches_;
  model_.runFind();
}

void FindNavigator::showFound() {
  results_->clear();
  const auto& found = model_.found();
  // No result yet differs from an empty one: without a result page 0 asks for a name, while a
  // search that found nothing still shows the elements heading.
  pages_->setCurrentIndex(found ? 1 : 0);
  if (!found) return;
  const auto header = [this](const QString& title) {
    auto* item = new QTreeWidgetItem(results_, {title});
    // Enabled but not selectable: a heading still reports clicks, and choose() lets its kind fall
    // to the default case.
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(0, KindRole, section);
    QFont font = results_->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    item->setFont(0, font);
    item->setForeground(0, results_->palette().color(QPalette::PlaceholderText));
    return item;
  };
  if (!found->diagrams.isEmpty()) {
    header(NavigatorRules::diagramsHeader(*found));
    for (const auto& d : found->diagrams) {
      auto* item = new QTreeWidgetItem(results_, {d.name});
      item->setIcon(0, AppIcons::icon(DiagramKinds::icon(d.type)));
      item->setData(0, KindRole, diagram);
      item->setData(0, IdRole, d.id);
      item->setData(0, Qt::AccessibleTextRole, QStringLiteral("find.diagram.") + d.id);
    }
  }
  header(NavigatorRules::elementsHeader(*found));
  const QColor accent = palette().color(QPalette::Highlight);
  for (const auto& e : found->elements) {
    auto* item = new QTreeWidgetItem(results_, {e.label + QStringLiteral("  ") + KindNames::of(e.type) + QLatin1Char('\n') +
                                                NavigatorRules::elementPath(e)});
    item->setIcon(0, AppIcons::icon(NavigatorRules::icon(e.type), accent));
    item->setToolTip(0, NavigatorRules::elementHelp(e));
    item->setData(0, KindRole, element);
    item->setData(0, IdRole, e.id);
    // Without e.first both roles stay unset, which choose() detects with isValid() and then skips
    // the reveal.
    if (e.first) {
      item->setData(0, DiagramRole, e.first->diagramId);
      item->setData(0, ShapeRole, e.first->shapeId);
    }
    item->setData(0, Qt::AccessibleTextRole, QStringLiteral("find.element.") + e.id);
  }
}

void FindNavigator::choose(QTreeWidgetItem* item) {
  if (!item) return;
  // The row's data is read before the model is called, since a new result would make showFound()
  // delete the row; after reveal() only this id is used.
  const QString id = item->data(0, IdRole).toString();
  switch (item->data(0, KindRole).toInt()) {
  case diagram:
    model_.setDiagramId(id);
    break;
  case element:
    if (item->data(0, DiagramRole).isValid())
      model_.reveal(item->data(0, DiagramRole).toString(), item->data(0, ShapeRole).toString());
    model_.setInspectedNode(id);
    model_.setInspectorShown(true);
    break;
  default:
    break;
  }
}
