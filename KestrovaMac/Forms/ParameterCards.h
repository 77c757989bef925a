#pragma once
// The parameter editor of the operation and stored-procedure forms: a heading with the count, one
// card per parameter (its kind or direction, delete, name, type) and an add button. Every change
// sends the whole list, built on the list last sent while edits are still on their way, so that a
// second change made before the first one's answer keeps the first.
#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

struct FormPage;

namespace ParameterCards {

struct Setup {
  const char* op;         // the update sent: [node, {"parameters": list}]
  const char* pickKey;    // the entry's coded key: "direction" or "kind"
  const char* pickList;   // its choices in the window's form lists
  nlohmann::json noCode;  // what an entry without a code is sent with
  int pickWidth;          // width of the card's picker
  const char* stem;       // identifier stem of the card fields, before the position
  const char* types;      // the form list the type field offers
  const char* addId;      // identifier of the add button; empty for none
  nlohmann::json added;   // the fields of a new entry beside its name
};

const Setup& operation();
const Setup& procedure();

// A name not yet used (letter case aside): "param", else "param2", "param3", ...
QString newName(const QStringList& names);
// The form's parameters as sent back: each entry with exactly its four keys.
nlohmann::json rows(const nlohmann::json& parameters, const Setup& setup);

void build(FormPage& page, const Setup& setup);

} // namespace ParameterCards
