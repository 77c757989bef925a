/*
 * Builds one form row per call: the helper reads the present value from `form`, creates the widget
 * under parent(), names it and appends it to the layout. The commit it is given usually comes from
 * update(), updateValue() or set(), which wrap the edited value in the arguments of an operation
 * and pass it to the view's send(). Pages are short-lived, so these closures hold the view's
 * address and copied ids, never the page.
 */
#include "Forms/FormPage.h"

#include "Forms/ElementFormView.h"
#include "Bridge/FormObject.h"
#include "Forms/SuggestField.h"
#include "Views/CommitField.h"
#include "Views/CommitText.h"
#include "Window/AppModel.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using nlohmann::json;

void markDestructive(QAbstractButton* button) {
  QPalette red = button->palette();
  red.setColor(QPalette::ButtonText, QColor(0xD7, 0x3A, 0x3A));
  button->setPalette(red);
}

std::string FormPage::node() const { return view.node().toStdString(); }

// Null as long as the layout is not set on a widget, so set it before adding fields.
QWidget* FormPage::parent() const { return layout.parentWidget(); }

// Taken from the window's model, so a page over a single member's row sees the same lists as the
// element's page.
const JSONValue::Object& FormPage::lists() const { return view.model().formLists; }

CommitField* FormPage::line(const QString& label, const QString& id, const char* key, bool allowEmpty, Text commit,
                            const QString& prompt) {
  auto* field = new CommitField(QString(), FormObject::text(form, key), id, allowEmpty, prompt, std::move(commit), parent());
  field->field()->setAccessibleName(label);
  layout.addRow(label, field);
  return field;
}

SuggestField* FormPage::suggest(const QString& label, const QString& id, const char* key, const char* listKey, Text commit) {
  auto* field = new SuggestField(label, FormObject::text(form, key), FormObject::texts(lists(), listKey), id, std::move(commit), parent());
  layout.addRow(label, field);
  return field;
}

CommitText* FormPage::area(const QString& label, const QString& id, const char* key, Text commit) {
  // The label goes to the widget, and addRow() with one argument lets it span both columns.
  auto* text = new CommitText(label, FormObject::text(form, key), id, std::move(commit), parent());
  layout.addRow(text);
  return text;
}

FormChoice* FormPage::choice(const QString& label, const QString& id, QList<FormChoice::Option> options, const json& now,
                             Value commit) {
  auto* box = new FormChoice(options, now, parent());
  box->setObjectName(id);
  box->setAccessibleName(label);
  // Set after construction, so showing the current value cannot commit an edit.
  box->chosen = std::move(commit);
  layout.addRow(label, box);
  return box;
}

QPushButton* FormPage::button(const QString& text, const QString& id, std::function<void()> clicked, bool destructive) {
  auto* b = new QPushButton(text, parent());
  b->setObjectName(id);
  b->setAccessibleName(text);
  if (destructive) markDestructive(b);
  // With the button as context the connection ends when the button does.
  QObject::connect(b, &QPushButton::clicked, b, std::move(clicked));
  layout.addRow(b);
  return b;
}

json FormPage::current(const char* key) const {
  const auto it = form.find(QString::fromLatin1(key));
  return it == form.end() ? json() : FormObject::plain(it->second);
}

FormPage::Text FormPage::update(const char* op, const char* key, const std::string& member) const {
  ElementFormView* v = &view;
  // `op` and `key` are kept as bare pointers, so callers must pass string literals or other text
  // that outlives the field.
  return [v, op, key, member](const QString& value) { v->send(QString::fromLatin1(op), {member, json{{key, value.toStdString()}}}); };
}

FormPage::Value FormPage::updateValue(const char* op, const char* key, const std::string& member) const {
  ElementFormView* v = &view;
  return [v, op, key, member](const json& value) { v->send(QString::fromLatin1(op), {member, json{{key, value}}}); };
}

FormPage::Text FormPage::set(const char* op) const {
  ElementFormView* v = &view;
  // Read now, while the page exists; the closure keeps its own copy.
  const std::string id = node();
  return [v, op, id](const QString& value) { v->send(QString::fromLatin1(op), {id, value.toStdString()}); };
}
