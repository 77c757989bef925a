#pragma once
// The core's operations behind one door: the script facade calls them through the WebAssembly
// bindings, the server and the tests call them natively. Answers are JSON text.
#include "Session.h"

#include <string>

namespace kestrova {

class CoreApi {
public:
  std::string open(SqlDb& db, const std::string& fileName);
  void exportTo(SqlDb& db) const;
  // Compares the open model with a past project file (none: with the state last marked saved).
  std::string compare(SqlDb* past, const std::string& argsJson);
  // Runs the named JSON operation with its positional arguments (a JSON array as text).
  std::string call(const std::string& method, const std::string& argsJson);

  Session& session() { return session_; }

private:
  Session session_;
};

} // namespace kestrova
