#pragma once
#include <stdexcept>
#include <string>

namespace kestrova {

// An error whose message is the text the user should see; it becomes a script exception at the
// boundary of the script build and a failed answer on the server.
class CoreError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace kestrova
