/*
 * Holds the values an edit writes to fixed size bounds. checkLimits walks the single table from
 * limits(), keeps the rows for the record's table whose field the caller reports as changed, and
 * passes each value found to checkValue. That function picks the measure from the row's Bound, and
 * the first value over its bound ends the check through refuse. Values whose JSON type does not
 * fit the bound are passed over here, so this code limits size and does not check types.
 */
#include "EditLimits.h"

#include "Tx.h"
#include "Words.h"

#include <string>

namespace kestrova {
namespace {

// Line counts characters and Body counts bytes. List is an array of objects whose string members
// are lines, TextList an array of lines, and Cells an array of rows of lines.
enum class Bound { Line, Body, List, TextList, Cells };

struct FieldLimit {
  TableId table;
  const char* field;
  Bound bound;
};

// Every bounded field. Fields not named here are bounded by the body size and nesting of the edit.
const std::vector<FieldLimit>& limits() {
  static const std::vector<FieldLimit> table = {
      {TableId::Elements, "name", Bound::Line},
      {TableId::Elements, "dataType", Bound::Line},
      {TableId::Elements, "multiplicity", Bound::Line},
      {TableId::Elements, "returnType", Bound::Line},
      {TableId::Elements, "technology", Bound::Line},
      {TableId::Elements, "c4Type", Bound::Line},
      {TableId::Elements, "guard", Bound::Line},
      {TableId::Elements, "method", Bound::Line},
      {TableId::Elements, "uri", Bound::Line},
      {TableId::Elements, "summary", Bound::Line},
      {TableId::Elements, "fromPhrase", Bound::Line},
      {TableId::Elements, "toPhrase", Bound::Line},
      {TableId::Elements, "fromMultiplicity", Bound::Line},
      {TableId::Elements, "toMultiplicity", Bound::Line},
      {TableId::Elements, "doc", Bound::Body},
      {TableId::Elements, "text", Bound::Body},
      {TableId::Elements, "expression", Bound::Body},
      {TableId::Elements, "createStatement", Bound::Body},
      {TableId::Elements, "comment", Bound::Body},
      {TableId::Elements, "query", Bound::Body},
      {TableId::Elements, "description", Bound::Body},
      {TableId::Elements, "parameters", Bound::List},
      {TableId::Elements, "columns", Bound::List},
      {TableId::Elements, "mapping", Bound::List},
      {TableId::Elements, "conditions", Bound::TextList},
      {TableId::Elements, "actions", Bound::TextList},
      {TableId::Elements, "rules", Bound::TextList},
      {TableId::Elements, "cells", Bound::Cells},
      {TableId::Diagrams, "name", Bound::Line},
      {TableId::Shapes, "text", Bound::Body},
  };
  return table;
}

// Counts UTF-8 code points by skipping continuation bytes, which have the form 10xxxxxx: "가" is
// the bytes EA B0 80, of which only EA counts, giving 1.
size_t characters(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

[[noreturn]] void tooLong(const char* field, size_t most) {
  refuse(L("'{0}' 이(가) 너무 깁니다: {1}자까지 넣을 수 있습니다", {field, std::to_string(most)}));
}

[[noreturn]] void tooMany(const char* field) {
  refuse(L("'{0}' 의 항목이 너무 많습니다: {1}개까지 넣을 수 있습니다", {field, std::to_string(kMaxListItems)}));
}

void checkLine(const char* field, const Json& v) {
  if (v.is_string() && characters(v.get_ref<const std::string&>()) > kMaxLineChars) tooLong(field, kMaxLineChars);
}

void checkValue(const FieldLimit& limit, const Json& v) {
  switch (limit.bound) {
  case Bound::Line: checkLine(limit.field, v); break;
  case Bound::Body:
    if (v.is_string() && v.get_ref<const std::string&>().size() > kMaxBodyBytes) tooLong(limit.field, kMaxBodyBytes);
    break;
  case Bound::List:
    if (v.is_array() && v.size() > kMaxListItems) tooMany(limit.field);
    // Only the direct string members of each object are measured; numbers and nested values pass
    // checkLine untouched.
    if (v.is_array())
      for (const Json& item : v)
        if (item.is_object())
          for (const auto& [key, value] : item.items()) checkLine(limit.field, value);
    break;
  case Bound::TextList:
    if (v.is_array() && v.size() > kMaxListItems) tooMany(limit.field);
    if (v.is_array())
      for (const Json& item : v) checkLine(limit.field, item);
    break;
  case Bound::Cells:
    // The outer array may hold 2 * 1000 = 2000 rows, while each row keeps to the ordinary 1000
    // entries.
    if (v.is_array() && v.size() > 2 * kMaxListItems) tooMany(limit.field);
    if (v.is_array())
      for (const Json& row : v) {
        if (row.is_array() && row.size() > kMaxListItems) tooMany(limit.field);
        if (row.is_array())
          for (const Json& cell : row) checkLine(limit.field, cell);
      }
    break;
  }
}

} // namespace

void checkLimits(TableId table, const Json& record, const std::function<bool(const char*)>& changed) {
  for (const FieldLimit& limit : limits()) {
    // An unchanged field is skipped even if its stored value is over the bound, so such a record
    // can still be edited elsewhere.
    if (limit.table != table || !changed(limit.field)) continue;
    const auto it = record.find(limit.field);
    // A changed field that is absent from the record, as after a removal, has nothing to measure.
    if (it != record.end()) checkValue(limit, *it);
  }
}

} // namespace kestrova
