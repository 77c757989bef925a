/*
 * Shows whatever the window model currently inspects, one tab at a time, and sends edits and
 * navigation back to that model. Model signals lead to one refresh, which picks between the empty
 * hint and the scrolled content, then fills up to three stacked slots: top, edit block, rest. The
 * top and rest widgets are built anew on each refresh, while the edit block survives as long as
 * its key stays the same, so fields being typed in are not torn down. Clicks in the content call
 * the model, and the panel follows through the model's signals.
 */
#include "Forms/InspectorPanel.h"

#include "Bridge/KindNames.h"

#include "KestrovaServer/Words.h"
#include "Views/AppIcons.h"
#include "Forms/ColumnsSection.h"
#include "Views/CommitField.h"
#include "Views/CommitText.h"
#include "Forms/InspectorParts.h"
#include "Views/ColumnBand.h"
#include "Views/IconBar.h"
#include "Window/AppModel.h"
#include "Window/DiagramKinds.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace InspectorParts;

namespace {
const QString note = QStringLiteral("NOTE");

// True only when the entry exists and is the boolean false. A missing form, a missing entry or a
// value of another type all give false, so a form has to switch a feature off explicitly.
bool formFalse(const std::optional<JSONValue::Object>& form, const char* entry) {
  if (!form) return false;
  const auto it = form->find(QString::fromLatin1(entry));
  if (it == form->end()) return false;
  const bool* value = it->second.boolean();
  return value && !*value;
}
// Gives the entry's text, or nothing when the form or the entry is missing or the value is not a
// string. Callers can therefore tell an absent entry from an empty text.
std::optional<QString> formText(const std::optional<JSONValue::Object>& form, const char* entry) {
  if (!form) return std::nullopt;
  const auto it = form->find(QString::fromLatin1(entry));
  if (it == form->end() || !it->second.string()) return std::nullopt;
  return *it->second.string();
}
} // namespace

InspectorPanel::InspectorPanel(AppModel& model, Part elementForm, QWidget* parent)
    : QWidget(parent), model_(model), elementForm_(std::move(elementForm)) {
  setObjectName(QStringLiteral("inspector"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  using Tab = AppModel::InspectorTab;
  // Each item's id is the tab's enum value as an int. The selected handler casts it back, and
  // refresh passes the same number to setSelection.
  const QList<IconBar::Item> items{
      {int(Tab::element), AppIcons::icon(QStringLiteral("info.circle")), L(QStringLiteral("요소"))},
      {int(Tab::diagrams), AppIcons::icon(QStringLiteral("rectangle.on.rectangle")), L(QStringLiteral("나오는 다이어그램"))},
      {int(Tab::properties), AppIcons::icon(QStringLiteral("list.bullet.rectangle")), L(QStringLiteral("속성"))},
      {int(Tab::shape), AppIcons::icon(QStringLiteral("square.on.circle")), L(QStringLiteral("도형"))},
  };
  QHBoxLayout* band = columnBand(this, stack);
  tabs_ = new IconBar(items, int(model.inspectorTab()), false, QStringLiteral("inspector.tab"), band->parentWidget());
  band->addWidget(tabs_);

  pages_ = new QStackedWidget(this);
  pages_->addWidget(new EmptyHint(pages_));
  scroll_ = new QScrollArea(pages_);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The panel fills the column it is given and never widens it: texts wrap, and what cannot
  // wrap (a long id) is cut at the column's edge rather than scrolled sideways.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The column's pane shows through: the list paints no background of its own.
  scroll_->viewport()->setAutoFillBackground(false);
  content_ = new QWidget(scroll_);
  // Ignored makes the scroll area disregard the content's width hint. Hiding the scroll bar alone
  // would not stop a wide row from stretching the content past the viewport.
  content_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  stack_ = new QVBoxLayout(content_);
  stack_->setContentsMargins(14, 14, 14, 14);
  stack_->setSpacing(10);
  // The stretch stays last and pushes the slots to the top: place inserts at index 0, 1 or 2,
  // always in front of it.
  stack_->addStretch(1);
  scroll_->setWidget(content_);
  pages_->addWidget(scroll_);
  stack->addWidget(pages_, 1);

  connect(tabs_, &IconBar::selected, this, [this](const QVariant& id) { model_.setInspectorTab(Tab(id.toInt())); });
  // The loop compiles only while these signals share one signature. The diagram id belongs here
  // because shape links in the property grid store the id that was current when they were built.
  for (const auto signal : {&AppModel::inspectedChanged, &AppModel::inspectorTabChanged, &AppModel::editingChanged,
                            &AppModel::formChanged, &AppModel::columnsOfChanged, &AppModel::diagramIdChanged,
                            &AppModel::editStateChanged, &AppModel::openedChanged})
    connect(&model, signal, this, &InspectorPanel::refresh);
  // Fills the panel from the model's present state, since no signal may come for what was
  // inspected before. It has to run after the tabs, pages and stack exist.
  refresh();
}

// Swaps the widget held in a slot for a fresh one at the given layout index; a null fresh empties
// the slot. Inserting into the layout also gives a parentless widget its parent, and thereby its
// owner.
void InspectorPanel::place(QPointer<QWidget>& slot, QWidget* fresh, int at) {
  if (slot == fresh) return;
  if (slot) {
    stack_->removeWidget(slot);
    slot->hide();
    // Deferred because the swap can run inside a click handler of the old widget: a child link
    // changes the inspected node, which refreshes the panel. Deleting at once would destroy the
    // button while its signal is still being delivered.
    slot->deleteLater();
  }
  slot = fresh;
  if (fresh) {
    stack_->insertWidget(at, fresh);
    fresh->show();
  }
}

// Describes which editors the block needs, not the values in them, so a changed name or
// documentation leaves the key alone. A renamable TABLE with id t1, a form without a spec, and
// columns gives "t1|TABLE|r|-|||form|cols". The inspected element must exist.
QString InspectorPanel::editKey() const {
  const auto& element = model_.inspected()->element;
  const auto& form = model_.form();
  return QStringList{element->id, element->type, element->renamable ? QStringLiteral("r") : QString(),
                     formText(form, "spec").value_or(QStringLiteral("-")),
                     formFalse(form, "basics") ? QStringLiteral("nobasics") : QString(),
                     formFalse(form, "editable") ? QStringLiteral("noedit") : QString(),
                     form ? QStringLiteral("form") : QString(), model_.columnsOf() ? QStringLiteral("cols") : QString()}
      .join(QLatin1Char('|'));
}

void InspectorPanel::refresh() {
  tabs_->setSelection(int(model_.inspectorTab()));
  const auto& inspected = model_.inspected();
  if (!inspected || (!inspected->element && !inspected->shape)) {
    // Page 0 is the hint, added first in the constructor. Emptying the slots as well drops widgets
    // that describe the previous element.
    pages_->setCurrentIndex(0);
    place(top_, nullptr, 0);
    place(edit_, nullptr, 0);
    place(rest_, nullptr, 0);
    editKey_.clear();
    return;
  }
  pages_->setCurrentIndex(1);
  Parts parts;
  switch (model_.inspectorTab()) {
  case AppModel::InspectorTab::element:
    parts = elementTab();
    break;
  case AppModel::InspectorTab::diagrams:
    parts.top = diagramsTab();
    break;
  case AppModel::InspectorTab::properties:
    parts.top = propertiesTab();
    break;
  case AppModel::InspectorTab::shape:
    parts.top = shapeTab();
    break;
  }
  place(top_, parts.top, 0);
  // Only elementTab sets edit, and only after finding an element, so editKey and editBlock can
  // dereference it. On the other tabs the block is removed, and coming back builds it again.
  if (!parts.edit) {
    place(edit_, nullptr, 1);
    editKey_.clear();
  } else if (const QString key = editKey(); key != editKey_ || !edit_) {
    // A new element or another shape of editors: made afresh. The same ones only follow the values.
    editKey_ = key;
    place(edit_, editBlock(), 1);
  } else {
    // Same key, so the fields stay and merely receive the current values. Either pointer may be
    // null, because the form or the kind of element can leave a field out.
    const auto& element = *inspected->element;
    if (name_) name_->setValue(element.name.value_or(QString()));
    if (doc_) doc_->setValue(element.doc);
    showColumns();
  }
  // The index depends on whether an edit block sits between: 2 with one, 1 without. This must come
  // after edit_ has been settled.
  place(rest_, parts.rest, edit_ ? 2 : 1);
}

// Updates the column editor in place while it still shows the same table, and otherwise replaces
// it inside its slot. Does nothing until editBlock has made the slot and the model has columns.
void InspectorPanel::showColumns() {
  const auto& data = model_.columnsOf();
  if (!columnsSlot_ || !data || !model_.inspected() || !model_.inspected()->element) return;
  if (auto* shown = qobject_cast<ColumnsSection*>(columns_.data()); shown && shown->table() == model_.inspected()->element->id)
    return shown->setData(*data); // taken in place: the field being typed in keeps its focus and text
  delete columns_;
  shownColumns_ = data->columns;
  columns_ = new ColumnsSection(model_, model_.inspected()->element->id, *data);
  columnsSlot_->addWidget(columns_);
  columns_->show();
}

// Builds the read-only parts and decides whether the edit block goes between them. A shape without
// an element gets just a line of text.
InspectorPanel::Parts InspectorPanel::elementTab() {
  const auto& element = model_.inspected()->element;
  Parts parts;
  if (!element) {
    parts.top = secondaryText(L(QStringLiteral("모델 요소가 없는 도형입니다 — 「도형」을 보세요.")));
    return parts;
  }
  auto* top = new Block;
  auto* title = top->text(element->title, Block::title);
  title->setObjectName(QStringLiteral("inspector.title"));
  // The kind as a person calls it; the stored type and the id stay within reach as the tip.
  auto* kind = top->text(element->stored, Block::caption);
  kind->setObjectName(QStringLiteral("inspector.kind"));
  kind->setToolTip(QStringList{element->type, element->id}.join(QStringLiteral(" · ")));
  top->text(element->path, Block::caption);
  QStringList author;
  if (element->author) author << L(QStringLiteral("작성 {0}"), *element->author);
  if (element->modified) author << L(QStringLiteral("수정 {0}"), *element->modified);
  if (!author.isEmpty()) top->text(author.join(QStringLiteral(" · ")), Block::caption);
  parts.top = top;

  auto* rest = new Block;
  parts.edit = model_.canEdit() && model_.editing();
  // While editing, the documentation belongs to the edit block, so the plain text is left out
  // here.
  if (!parts.edit && !element->doc.isEmpty()) {
    rest->heading(L(QStringLiteral("설명")));
    rest->text(element->doc, Block::body);
  }
  if (!element->children.isEmpty()) {
    rest->heading(L(QStringLiteral("하위 요소 {0}"), QString::number(element->childCount)));
    for (const auto& child : element->children) {
      // The handler keeps its own copy of the id, since the child list it came from belongs to the
      // inspected data that the click replaces.
      const QString id = child.id;
      rest->link(child.label, KindNames::of(child.type), QStringLiteral("inspector.child.") + id,
                 [this, id] { model_.setInspectedNode(id); });
    }
    // The count can exceed the list that was delivered: with a childCount of 120 and 100 children
    // listed, the last line reports 20 more.
    if (element->childCount > element->children.size())
      rest->text(L(QStringLiteral("… {0}개 더"), QString::number(element->childCount - element->children.size())),
                 Block::secondary);
  }
  parts.rest = rest;
  return parts;
}

// Builds the editors for the inspected element, which must be present. It runs before place
// retires the old block, so both blocks exist for a moment and the member pointers have to be
// moved to the new one.
QWidget* InspectorPanel::editBlock() {
  const auto& element = *model_.inspected()->element;
  const auto& form = model_.form();
  auto* block = new Block;
  block->heading(L(QStringLiteral("편집")));
  const QString id = element.id;
  // The handlers hold a guarded model pointer and the element id by value, so an edit still names
  // the element the field was made for, and does nothing once the model is gone.
  QPointer<AppModel> model(&model_);
  if (const auto spec = formText(form, "spec")) {
    auto* button = new QPushButton(*spec == QStringLiteral("fk") ? L(QStringLiteral("관계 명세…")) : L(QStringLiteral("명세 열기…")));
    button->setObjectName(QStringLiteral("inspector.spec"));
    connect(button, &QPushButton::clicked, block, [model, id] {
      if (model) model->openSpec(id);
    });
    block->add(button, Qt::AlignLeft);
  }
  // Reset first, because an element without these fields would otherwise leave the pointers on the
  // old block's fields, and refresh would write into them.
  name_ = nullptr;
  doc_ = nullptr;
  if (!formFalse(form, "basics")) {
    // A note has no name field even if it is renamable; its text is edited through the
    // documentation field below.
    if (element.renamable && element.type != note) {
      name_ = new CommitField(L(QStringLiteral("이름")), element.name.value_or(QString()), QStringLiteral("inspector.name"),
                              false, QString(), [model, id](const QString& text) {
                                if (model) model->run(QStringLiteral("renameNode"), {id.toStdString(), text.toStdString()});
                              });
      block->add(name_);
    }
    doc_ = new CommitText(element.type == note ? L(QStringLiteral("메모 내용")) : L(QStringLiteral("설명")), element.doc,
                          QStringLiteral("inspector.doc"), [model, id](const QString& text) {
                            if (model) model->run(QStringLiteral("setDocumentation"), {id.toStdString(), text.toStdString()});
                          });
    block->add(doc_);
  }
  if (model_.columnsOf()) {
    auto* box = new QWidget;
    columnsSlot_ = new QVBoxLayout(box);
    columnsSlot_->setContentsMargins(0, 0, 0, 0);
    // Forgets the old block's section. If the key changed but the table did not, showColumns would
    // otherwise update that outgoing section and leave the new slot empty.
    columns_ = nullptr;
    shownColumns_.reset();
    block->add(box);
    showColumns();
  }
  if (form) {
    // The maker is optional and may also return null; either way the block simply has no property
    // form.
    if (elementForm_)
      if (QWidget* view = elementForm_(model_)) block->add(view);
    if (formFalse(form, "editable"))
      block->text(L(QStringLiteral("이 요소는 아직 편집할 수 없습니다 — 테이블 · 뷰 · 컬럼 · 관계(FK) · 메모 · 앵커 · 클래스 · 속성 · REST "
                                   "리소스 · 생명선 · 액터 · 메시지 · 결합 조각과 도형 위치 · 크기만.")),
                  Block::caption);
  }
  return block;
}

QWidget* InspectorPanel::diagramsTab() {
  const auto& element = model_.inspected()->element;
  if (!element) return secondaryText(L(QStringLiteral("모델 요소가 없는 도형입니다.")));
  auto* block = new Block;
  block->heading(L(QStringLiteral("나오는 다이어그램 {0}"), QString::number(element->appearances.size())));
  if (element->appearances.isEmpty()) block->text(L(QStringLiteral("어느 다이어그램에도 나오지 않습니다.")), Block::secondary);
  for (const auto& at : element->appearances) {
    // Both ids are copied into the click handler: the diagram to open and the shape on it to show.
    // An element drawn twice on one diagram thus gets two separate links.
    const QString diagram = at.diagramId, shape = at.shapeId;
    block->link(at.name, DiagramKinds::typeName(at.type), QStringLiteral("inspector.appearance.") + shape,
                [this, diagram, shape] { model_.reveal(diagram, shape); }, AppIcons::icon(DiagramKinds::icon(at.type)));
  }
  return block;
}

QWidget* InspectorPanel::propertiesTab() {
  const auto& element = model_.inspected()->element;
  if (!element) return secondaryText(L(QStringLiteral("모델 요소가 없는 도형입니다 — 「도형」을 보세요.")));
  auto* block = new Block;
  block->heading(L(QStringLiteral("속성 {0}"), QString::number(element->props.size())));
  block->add(propertyGrid(model_, element->props));
  return block;
}

// Reads the selected shape alone, so it also works for a shape that has no model element behind
// it.
QWidget* InspectorPanel::shapeTab() {
  const auto& shape = model_.inspected()->shape;
  if (!shape) return secondaryText(L(QStringLiteral("그림에서 도형을 고르면 그 도형의 속성이 나옵니다.")));
  auto* block = new Block;
  block->heading(L(QStringLiteral("도형")));
  auto* kind = block->text(KindNames::of(shape->shapeType), Block::caption);
  kind->setToolTip(shape->shapeType + QStringLiteral(" · ") + shape->id);
  block->add(propertyGrid(model_, shape->props));
  return block;
}
