/*
 * Lays out fields chosen by the form's kind, reads them back on demand and lets InlineRules decide
 * what changed. Return in a line field, Ctrl+Return in the text editor and the apply button all
 * reach InlineForm::apply, which compares, closes and then starts send. form_ stays as it was
 * loaded, because it both fills the fields and is the side the edited values are compared against.
 * send outlives the widget, so it works on its own copies and checks the window model again after
 * waiting.
 */
#include "Navigator/InlineForm.h"

#include "Bridge/FormObject.h"
#include "Bridge/ColumnRules.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

// The edit runs after the editor has gone: the task holds what it needs by value.
QCoro::Task<void> send(QPointer<AppModel> model, InlineRules::Edit edit) {
  // The window model may be gone already, or have no edit runner set; the edit is then dropped.
  if (!model || !model->edits.run) co_return;
  if (!edit.parametersOp.isEmpty()) {
    // Parameter text has to become rows before the edit can go out, so this parse is awaited
    // first. first always holds a string here, since InlineRules::edit fills it from the node text
    // for these kinds.
    auto parsing = model->parsedParameters(edit.parametersOp, QString::fromStdString(edit.first.get<std::string>()), edit.parameters);
    const std::optional<JSONValue::Array> rows = co_await parsing;
    // The window may have closed during the wait, so the pointer is tested again before its runner
    // is used.
    if (!model) co_return;
    // Writing a key needs value to be an object or null. That holds because parametersOp is set
    // only for operations and procedures, never for the text kinds, whose value is a plain string.
    if (rows) edit.value["parameters"] = JSONValue(*rows).any();
    if (edit.value.empty()) co_return; // the parameters did not read and nothing else changed
  }
  CoreEngine::EditArgs args{edit.first, edit.value};
  auto running = model->edits.run(edit.op, std::move(args));
  co_await running;
}

QHBoxLayout* row(QVBoxLayout* column) {
  auto* r = new QHBoxLayout;
  r->setSpacing(6);
  r->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  column->addLayout(r);
  return r;
}

} // namespace

// form_ must stay declared before kind_ in the class: members are initialised in that order, and
// kind_ is read from form_ because the form argument has been moved from by then. Only the field
// pointers of the matching kind are set below. The rest stay null, which is how values() knows
// what to read.
InlineForm::InlineForm(JSONValue::Object form, AppModel& model, const QList<CoreEngine::Columns::TypeOption>& types,
                       std::function<void()> close, QWidget* parent)
    : QWidget(parent), form_(std::move(form)), kind_(FormObject::text(form_, "kind")), model_(&model),
      close_(std::move(close)) {
  setObjectName(QStringLiteral("inline"));
  const InlineRules::Values v = InlineRules::load(form_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(8);
  auto* heading = new QLabel(InlineRules::title(kind_), this);
  heading->setObjectName(QStringLiteral("inline.title"));
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  column->addWidget(heading);

  if (InlineRules::textKind(kind_)) {
    text_ = new QPlainTextEdit(v.text, this);
    text_->setObjectName(QStringLiteral("inline.text"));
    text_->setFixedSize(320, 120);
    text_->installEventFilter(this);
    column->addWidget(text_);
    first_ = text_;
  } else if (kind_ == QLatin1String("guard")) {
    guard_ = line(L(QStringLiteral("조건")), v.text, QStringLiteral("inline.text"), 280);
    column->addWidget(guard_);
    first_ = guard_;
  } else if (kind_ == QLatin1String("column")) {
    auto* top = row(column);
    name_ = line(L(QStringLiteral("이름")), v.name, QStringLiteral("inline.name"), 150);
    typeCode_ = new QComboBox(this);
    typeCode_->setObjectName(QStringLiteral("inline.type"));
    typeCode_->setAccessibleName(L(QStringLiteral("타입")));
    typeCode_->setFixedWidth(170);
    // The stored type is always the one shown: "?" without one, "#code" for a code the list does
    // not hold (or when the list could not be read), so apply never changes a type unasked.
    CoreEngine::Columns::Column stored;
    // -1 means the form had no type code, so stored.type is left unset rather than given -1 as if
    // it were a code.
    if (v.typeCode != -1) stored.type = v.typeCode;
    for (const auto& [label, code] : ColumnRules::typeEntries(stored, types)) typeCode_->addItem(label, qlonglong(code));
    typeCode_->setCurrentIndex(typeCode_->findData(qlonglong(v.typeCode)));
    length_ = line(L(QStringLiteral("길이")), v.length, QStringLiteral("inline.length"), 50);
    top->addWidget(name_);
    top->addWidget(typeCode_);
    top->addWidget(length_);
    // A comment of several lines cannot be edited faithfully in a one-line field. It is shown
    // disabled, and InlineRules::edit skips it for the same reason, so applying another change
    // leaves it as stored.
    const bool multi = InlineRules::multiline(form_);
    comment_ = line(L(QStringLiteral("주석")), v.comment, QStringLiteral("inline.comment"), 390);
    comment_->setEnabled(!multi);
    comment_->setToolTip(multi ? L(QStringLiteral("여러 줄 주석 — 검사 패널에서 고칩니다")) : L(QStringLiteral("주석(컬럼 설명)")));
    column->addWidget(comment_);
    first_ = name_;
  } else if (kind_ == QLatin1String("attribute") || kind_ == QLatin1String("operation")) {
    const bool attribute = kind_ == QLatin1String("attribute");
    auto* top = row(column);
    // Attributes and operations take their choices from different lists of the form lists, so the
    // list name has to follow the kind.
    visibility_ = visibilities(attribute ? "visibilities" : "operationVisibilities", v.visibility);
    name_ = line(L(QStringLiteral("이름")), v.name, QStringLiteral("inline.name"), 140);
    top->addWidget(visibility_);
    top->addWidget(name_);
    if (attribute) {
      type_ = line(L(QStringLiteral("타입")), v.type, QStringLiteral("inline.type"), 120);
      typeNames(type_);
      top->addWidget(type_);
    } else {
      auto* second = row(column);
      parameters_ = line(L(QStringLiteral("파라미터  id : String, …")), v.parameters, QStringLiteral("inline.parameters"), 260);
      returnType_ = line(L(QStringLiteral("반환 타입")), v.returnType, QStringLiteral("inline.return"), 100);
      typeNames(returnType_);
      second->addWidget(parameters_);
      second->addWidget(new QLabel(QStringLiteral(":"), this));
      second->addWidget(returnType_);
    }
    first_ = name_;
  } else if (kind_ == QLatin1String("procedure")) {
    auto* top = row(column);
    name_ = line(L(QStringLiteral("이름")), v.name, QStringLiteral("inline.name"), 140);
    parameters_ = line(L(QStringLiteral("파라미터  in p_id : integer, …")), v.parameters, QStringLiteral("inline.parameters"), 240);
    top->addWidget(name_);
    top->addWidget(parameters_);
    first_ = name_;
  } else {
    // Triggers land here with a name only. So does a kind not named above, but for that one
    // InlineRules::edit returns no operation and apply just closes.
    name_ = line(L(QStringLiteral("이름")), v.name, QStringLiteral("inline.name"), 220);
    column->addWidget(name_);
    first_ = name_;
  }

  // Stays hidden until apply meets a refusal, so it takes no room in the layout before that.
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("inline.message"));
  message_->setWordWrap(true);
  QPalette red = message_->palette();
  red.setColor(QPalette::WindowText, QColor(0xD7, 0x3A, 0x3A));
  message_->setPalette(red);
  message_->hide();
  column->addWidget(message_);

  auto* buttons = row(column);
  auto* hint = new QLabel(InlineRules::hint(kind_), this);
  hint->setObjectName(QStringLiteral("inline.hint"));
  QFont small = hint->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  hint->setFont(small);
  hint->setForegroundRole(QPalette::PlaceholderText);
  buttons->addWidget(hint);
  buttons->addStretch(1);
  auto* cancel = new QPushButton(L(QStringLiteral("취소")), this);
  cancel->setObjectName(QStringLiteral("inline.cancel"));
  cancel->setShortcut(Qt::Key_Escape);
  // In a dialog an auto-default button would also answer Return, which the line fields already
  // bind to apply.
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (close_) close_();
  });
  auto* applyButton = new QPushButton(L(QStringLiteral("적용")), this);
  applyButton->setObjectName(QStringLiteral("inline.apply"));
  applyButton->setAutoDefault(false);
  connect(applyButton, &QPushButton::clicked, this, &InlineForm::apply);
  buttons->addWidget(cancel);
  buttons->addWidget(applyButton);
}

// Makes a field whose label serves as both placeholder and accessible name, as no separate label
// is drawn. Return in any field made here applies the whole form.
QLineEdit* InlineForm::line(const QString& label, const QString& value, const QString& id, int width) {
  auto* edit = new QLineEdit(value, this);
  edit->setObjectName(id);
  edit->setPlaceholderText(label);
  edit->setAccessibleName(label);
  edit->setFixedWidth(width);
  connect(edit, &QLineEdit::returnPressed, this, &InlineForm::apply);
  return edit;
}

// Fills the box from the named list, storing -1 for an option whose value is not an integer, so a
// form without a visibility code selects such an option if there is one. When no entry matches,
// findData gives -1 and the box shows no choice; values() then keeps the loaded code.
QComboBox* InlineForm::visibilities(const char* list, int current) {
  auto* box = new QComboBox(this);
  box->setObjectName(QStringLiteral("inline.visibility"));
  box->setFixedWidth(110);
  if (model_)
    for (const auto& option : FormObject::choices(model_->formLists, list))
      box->addItem(option.label, option.value.is_number_integer() ? option.value.get<int>() : -1);
  box->setCurrentIndex(box->findData(current));
  return box;
}

// Offers type names while typing without restricting the field to them. The names are copied once,
// so later changes to the form lists do not reach an open editor. The list and the completer
// belong to the field and go with it.
void InlineForm::typeNames(QLineEdit* field) {
  const QStringList names = model_ ? FormObject::texts(model_->formLists, "types") : QStringList();
  auto* list = new QStringListModel(InlineRules::suggestions(names, field->text()), field);
  auto* completer = new QCompleter(list, field);
  // The list is already narrowed by InlineRules::suggestions, which matches anywhere in a name.
  // The completer's default prefix filter would drop names that match only in the middle.
  completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer->setMaxVisibleItems(15);
  field->setCompleter(completer);
  // textEdited fires for typing but not for text set by code, so taking a name from the popup does
  // not open the popup again.
  connect(field, &QLineEdit::textEdited, completer, [list, names, completer](const QString& typed) {
    list->setStringList(InlineRules::suggestions(names, typed));
    if (list->rowCount() > 0) completer->complete();
  });
}

// Starts from the loaded form and overwrites only what this kind has a field for. Values without a
// field therefore equal the stored ones and never count as changes.
InlineRules::Values InlineForm::values() const {
  InlineRules::Values v = InlineRules::load(form_);
  if (name_) v.name = name_->text();
  if (text_) v.text = text_->toPlainText();
  if (guard_) v.text = guard_->text();
  if (typeCode_ && typeCode_->currentIndex() >= 0) v.typeCode = typeCode_->currentData().toInt();
  if (type_) v.type = type_->text();
  if (length_) v.length = length_->text();
  if (comment_) v.comment = comment_->text();
  // No chosen entry means the stored code was not in the list; keeping the loaded value stops
  // apply from changing it unasked.
  if (visibility_) v.visibility = visibility_->currentIndex() < 0 ? v.visibility : visibility_->currentData().toInt();
  if (parameters_) v.parameters = parameters_->text();
  if (returnType_) v.returnType = returnType_->text();
  return v;
}

void InlineForm::apply() {
  // The edit is worked out while the fields still exist and kept in a local, since close_ may
  // destroy this form.
  const InlineRules::Edit edit = InlineRules::edit(form_, values());
  if (edit.refused) {
    message_->setText(*edit.refused);
    message_->show();
    // Only a column's length can be refused, so the focus goes there with the text selected, ready
    // to be retyped.
    if (length_) {
      length_->setFocus();
      length_->selectAll();
    }
    // The message makes the form taller, so the surrounding window is resized to fit; when the
    // form is itself the window there is no frame to adjust.
    if (QWidget* frame = window(); frame != this) frame->adjustSize();
    return;
  }
  // Closed first, so the editor is gone before the edit reaches the window's queue.
  const QPointer<AppModel> model = model_;
  // From here on no member may be touched, as the form may be gone; model and edit are locals for
  // that reason. An empty op means nothing changed, and the form closes without sending.
  if (close_) close_();
  if (!edit.op.isEmpty()) send(model, edit);
}

// In the text editor Return makes a new line: Ctrl+Return applies there.
bool InlineForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != text_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
    apply();
    // Returning true keeps the key from the text editor, which would otherwise handle it as input.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void InlineForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Focus goes to the kind's main field on every show, so typing can start without a click.
  if (first_) first_->setFocus(Qt::PopupFocusReason);
}
