#pragma once
// How model elements are named to the user in the inspector, the model tree and find: labels,
// kind names, owner paths and small value texts. All user-visible words go through L().
#include "DataTypes.h"
#include "Model.h"

#include <set>
#include <string>
#include <vector>

namespace kestrova::browse {

// The kind's Korean name ("테이블"), or the type name itself for kinds the core does not know.
std::string kindName(const std::string& type);
// Where a kind's folder stands among the folders of one model or package (known kinds first).
int kindRank(const std::string& type);
// A finer description of the element for the inspector's caption ("식별 관계", "기본 키 컬럼").
std::string storedText(const Json& element);

// The element's name; for unnamed elements a stand-in: a note's first line, "A → B" for a
// relationship, or "(이름 없음)".
std::string elementName(const Model& model, const Json& element);
// The name as the tree and child lists show it, with a column's or member's type
// ("email : VARCHAR(255)", "placeOrder() : Order") and a relationship's ends.
std::string elementLabel(const Model& model, const Json& element);
// The names of the element's owners, outermost first, joined by "/"; empty at the top level.
std::string ownerPath(const Model& model, const Json& element);

// Whether the element has a name of its own that may be edited in place (notes have text instead).
bool hasOwnName(const Json& element);

// The SQL type of a column ("VARCHAR(255)"); empty when it has none.
std::string columnType(const Json& column);
// A column's type code; none when it has none.
std::optional<int> columnCode(const Json& column);
// A column's size as its type takes it (sizeFor): what every view of the column shows.
TypeSize columnSize(const Json& column);
// Puts the column's size into an answer as "length" and "scale", each only when there is one.
void putColumnSize(Json& out, const Json& column);
// 12 → "12", 12.5 → "12.5", 1/3 → "0.33".
std::string numberText(double value);
std::string yesNo(bool value);

// A text field without a copy; the empty text when it is absent or not text. For loops over
// every element, where copies and allocations add up on large projects.
const std::string& textRef(const Json& record, const char* field);

// Sorts records by "ord", keeping the given order among equals.
void sortByOrd(std::vector<const Json*>& records);
// Records of `ids` in the table, by "ord" then id; ids without a record are left out.
std::vector<const Json*> orderedRecords(const Table& table, const std::set<std::string>& ids);

// The relationships (foreign keys) that reference the table or that the table holds.
std::vector<const Json*> relationshipsOf(const Model& model, const std::string& tableId);

} // namespace kestrova::browse
