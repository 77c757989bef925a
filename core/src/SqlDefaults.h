#pragma once
// A column's default, as read from one database's DDL, written in the words of the database the
// SQL is generated for: PostgreSQL's casts and now() where the target has none, MariaDB's
// current_timestamp() and 0/1 booleans where PostgreSQL refuses them. A default the target has no
// words for is left out, with the reason, rather than written as SQL the database refuses.
#include "SqlDialect.h"

#include <functional>
#include <optional>
#include <string>

namespace kestrova {

struct WrittenDefault {
  std::optional<std::string> text; // none: left out
  std::string why;                 // for a default left out: what the target lacks
};

// `code` is the column's type as written (DataTypes.h); `hasSequence` tells whether a sequence of
// that name is written with the schema.
WrittenDefault defaultFor(const SqlDialect& d, int code, const std::string& value,
                          const std::function<bool(const std::string&)>& hasSequence);

// The sequence a nextval('…') default draws from (its own name, without schema or quotes), or none.
std::optional<std::string> nextvalSequence(const std::string& value);

} // namespace kestrova
