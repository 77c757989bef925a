#pragma once
// The parameters of a class operation or a stored procedure as one line of text, and back:
//   operation  "id : String, out total : BigDecimal"   rows {id, name, type, direction}
//   procedure  "in p_id : integer, out p_total numeric" rows {id, name, kind, type}
// The rows are the forms' own: codes for the direction and the kind. A text that does not read
// is refused with a message for the user, never cut down to what did read.
#include "Json.h"

#include <string>

namespace kestrova::params {

enum class Family { Operation, Procedure };

// Direction codes of an operation's parameters, and their words: 0 in, 1 out, 2 inout, 3 return.
inline constexpr const char* kDirections[] = {"in", "out", "inout", "return"};
// Kind codes of a procedure's parameters: 0 none given, 1 in, 2 out, 3 inout.
inline constexpr const char* kProcedureKinds[] = {"", "in", "out", "inout"};

// The direction code of a stored direction: a word of kDirections or a code; 0 (in) for anything else.
int directionCode(const Json& stored);

// The stored parameter rows as the forms show them, in order. Older files keep an operation's
// parameters as one text; it is read with `parse`, and a text that does not read gives no rows.
Json formRows(Family family, const Json& stored);

// The one-line text of stored (or form) rows.
std::string toText(Family family, const Json& stored);

// The rows of a text. A row whose name is the name of one of `current` (the stored rows) keeps
// that row's id; a new row has no id. Empty or blank text gives no rows. Throws CoreError.
Json parse(Family family, const std::string& text, const Json& current = Json::array());

} // namespace kestrova::params
