#pragma once
// A refusal that ends one request: HTTP status and a stable code. The message shown to the member
// comes from Messages by code and language, unless a handler gives its own (the core's text of a
// refused edit).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace server {

class ApiError : public std::runtime_error {
public:
  ApiError(int status, std::string code, std::string detail = {})
      : std::runtime_error(code), status(status), code(std::move(code)), detail(std::move(detail)) {}
  int status;
  std::string code;
  std::string detail;
  // Seconds the caller should wait before trying again, sent as Retry-After; 0: not said.
  std::int64_t retryAfter = 0;
  // Further members of the error object the reply carries (Wire::errorEnvelope); null for none.
  nlohmann::json facts;
};

} // namespace server
