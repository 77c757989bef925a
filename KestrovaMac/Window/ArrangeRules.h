#pragma once
// The automatic arrangement's rules as plain functions: which diagrams may be arranged, the edit's
// arguments, the busy and result texts, and which failures the user can act on.
#include "Bridge/JSONValue.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace ArrangeRules {

// Whether a diagram of the type can be arranged in the mode ("lines" or "tables"): never a
// sequence diagram; lines on any other; tables on ER, class and C4 diagrams.
bool canArrange(const std::optional<QString>& diagramType, const QString& mode);
bool isC4(const std::optional<QString>& diagramType);

// One arrangement as the window sends it and talks about it.
struct Call {
  bool c4 = false;
  std::vector<nlohmann::json> args; // the "tidy" edit's arguments
  QString title;                    // what the failure alert names
  QString busy;                     // the busy cover's text
};
// `centreName` is the centre's shown name (see shapeName).
Call call(const QString& diagram, const std::optional<QString>& diagramType, const QString& mode,
          const std::optional<QString>& centre, const QString& centreName, const QString& layout);

// A count of the answer's rest: `tables` (else `moved`) or `routed`; 0 when missing or no number.
long long count(const std::optional<JSONValue>& rest, const char* key);
// The notice after an applied arrangement.
QString notice(const Call& call, const std::optional<QString>& centre, const QString& centreName, const QString& mode,
               bool labelled, long long placed, long long routed);

// A shape's name for messages: the text after the label's first ": ", or the whole label.
QString nameOf(const QString& label);

// nil for no error or an ordinary one, false when the server was unreachable, true when it asked
// for a new sign-in.
std::optional<bool> serverTrouble(std::exception_ptr error);

} // namespace ArrangeRules
