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
  // Holds a past project file beside the open model for comparisons (none lets it go).
  std::string compare(SqlDb* past, const std::string& argsJson);
  // Runs the named JSON operation with its positional arguments (a JSON array as text).
  std::string call(const std::string& method, const std::string& argsJson);

  Session& session() { return session_; }

private:
  std::string run(const std::string& method, const std::string& argsJson);
  Session session_;
};

} // namespace kestrova
