#pragma once
// Reading a form answer of the core key by key: whatever is missing or of another shape reads as
// empty, so that a form shows what it can.
#include "Bridge/JSONValue.h"
#include "Views/FormChoice.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace FormObject {

QString text(const JSONValue::Object& form, const char* key);
std::optional<double> number(const JSONValue::Object& form, const char* key);
JSONValue::Array list(const JSONValue::Object& form, const char* key);
JSONValue::Object object(const JSONValue::Object& form, const char* key);
// The texts of a list; anything that is no text reads as empty text.
QStringList texts(const JSONValue::Object& form, const char* key);
// A value as the core reads it back: whole numbers as integers (codes are refused as fractions).
nlohmann::json plain(const JSONValue& value);
// A coded choice list ({code, label} rows) or a list of words, as pop-up options.
QList<FormChoice::Option> choices(const JSONValue::Object& lists, const char* key);

} // namespace FormObject
