#pragma once
// Change rows: the ordered inserts, updates and deletes that make up one change of a model.
#include "Model.h"

namespace kestrova {

namespace row {
Json insert(const std::string& table, const Json& record);
Json update(const std::string& table, const std::string& id, const Json& set, const Json& unset = Json::array());
Json remove(const std::string& table, const std::string& id);
} // namespace row

// Checks that `rows` is a list of well-formed rows; throws CoreError otherwise.
void checkRows(const Json& rows);

// Applies the rows in order. Updates and deletes of records that do not exist are skipped. When
// `inverse` is given, it receives the rows that undo what was applied, in the order to apply them.
void applyRows(Model& model, const Json& rows, Json* inverse = nullptr);

} // namespace kestrova
