#pragma once
// The core's operations behind one door: the script facade calls them through the WebAssembly
// bindings, the server and the tests call them natively. Answers are JSON text.
#include "Session.h"

#include <cstddef>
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
  // As call, with the "doc" of argument `at` (an object) handed beside the arguments as its own
  // text: a large document (an API reading) then crosses once, never escaped into the arguments
  // and parsed out of them again.
  std::string callWithDoc(const std::string& method, const std::string& argsJson, std::size_t at, std::string doc);

  Session& session() { return session_; }

private:
  std::string run(const std::string& method, const std::string& argsJson);
  std::string runParsed(const std::string& method, const Json& args);
  Session session_;
};

} // namespace kestrova
