#pragma once
// JSON text for arguments that cross to the core as text (edit arguments, shape lists): compact,
// fragments allowed at the top level, and slashes escaped as "\/" as the platform writer does, so
// that bodies look the same whichever side wrote them.
#include <nlohmann/json.hpp>

#include <QByteArray>

#include <stdexcept>

namespace JSONWriter {

// A value the writer refuses: a number that is not finite, or a text that is not UTF-8.
class Error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

QByteArray write(const nlohmann::json& value);

} // namespace JSONWriter
