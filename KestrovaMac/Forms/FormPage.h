#pragma once
// The fields a form kind is built from, laid out in the rows of one form layout: each carries its
// "form.*" identifier and its label (as its accessible name), and each commit becomes one edit.
#include "Bridge/JSONValue.h"
#include "Views/FormChoice.h"

#include <QString>

#include <functional>

class CommitField;
class CommitText;
class ElementFormView;
class QFormLayout;
class QAbstractButton;
class QPushButton;
class QWidget;
class SuggestField;

// A button that deletes: its title in the warning red.
void markDestructive(QAbstractButton* button);

struct FormPage {
  ElementFormView& view;
  QFormLayout& layout;
  const JSONValue::Object& form; // the element's form, or one member's row of it

  using Text = std::function<void(const QString&)>;
  using Value = std::function<void(const nlohmann::json&)>;

  std::string node() const;
  QWidget* parent() const;
  const JSONValue::Object& lists() const;

  // A one-line field; a blank text only where allowed.
  CommitField* line(const QString& label, const QString& id, const char* key, bool allowEmpty, Text commit,
                    const QString& prompt = {});
  // A one-line field offering the texts of `listKey` in the window's form lists.
  SuggestField* suggest(const QString& label, const QString& id, const char* key, const char* listKey, Text commit);
  // A text of several lines with its own label above it.
  CommitText* area(const QString& label, const QString& id, const char* key, Text commit);
  // A pop-up of choices; the current one is `current` (null: the choice without a value).
  FormChoice* choice(const QString& label, const QString& id, QList<FormChoice::Option> options, const nlohmann::json& current,
                     Value commit);
  QPushButton* button(const QString& text, const QString& id, std::function<void()> clicked, bool destructive = false);

  // The value under `key` as the core reads it back; null when there is none.
  nlohmann::json current(const char* key) const;

  // `op` [member, {key: text}] and [member, {key: value}]; `op` [member, text].
  Text update(const char* op, const char* key, const std::string& member) const;
  Value updateValue(const char* op, const char* key, const std::string& member) const;
  Text set(const char* op) const;
  Text update(const char* op, const char* key) const { return update(op, key, node()); }
  Value updateValue(const char* op, const char* key) const { return updateValue(op, key, node()); }
};
