#pragma once
// The quick editor's plain rules: what it loads from the core's inline form, its title and hint,
// the type-name suggestions, and the one edit that apply sends for the values as edited.
#include "Bridge/JSONValue.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <optional>

namespace InlineRules {

// The editor's copy of the form's values; -1 stands for no code.
struct Values {
  QString name;
  QString text;
  QString type;
  int typeCode = -1;
  QString length;
  QString comment;
  int visibility = -1;
  QString parameters;
  QString returnType;
  bool operator==(const Values&) const = default;
};

Values load(const JSONValue::Object& form);
QString title(const QString& kind);
// The hint beside the buttons; the text kinds apply with Ctrl+Return.
QString hint(const QString& kind);
bool textKind(const QString& kind);
bool multiline(const JSONValue::Object& form);

// A length as typed, blanks around it ignored: none for an empty text (no length), a whole number
// (with a scale after a comma: "10,2"), or a refusal with its message.
struct Length {
  std::optional<qint64> value;
  std::optional<QString> refused;
  std::optional<qint64> scale;
};
Length readLength(const QString& typed);

// What apply sends: nothing (empty op), or op with [first, value]. For an operation or a procedure
// whose parameter text changed, parametersOp names the core's parser of that text; its rows go
// under "parameters" before sending. A refusal sends nothing and keeps the editor open.
struct Edit {
  QString op;
  nlohmann::json first;
  nlohmann::json value;
  QString parametersOp;
  QString parameters;
  std::optional<QString> refused;
};
Edit edit(const JSONValue::Object& form, const Values& values);

// The first 15 names whose lower case contains the text's lower case, in list order.
QStringList suggestions(const QStringList& names, const QString& text);

} // namespace InlineRules
