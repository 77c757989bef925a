#pragma once
// A request sealed as the client seals it, for tests and benches that hand requests to an App.
#include "Routes.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/SealHeader.h"
#include "KestrovaWire/Wire.h"

#include <optional>
#include <string>

struct SealedRequest {
  server::HttpRequest http;
  std::string nonce; // the reply's seal names it
};

// target: the path under /api/v1 with its query; at: the client's clock in milliseconds.
inline SealedRequest sealedRequest(const std::string& token, const std::string& key, boost::beast::http::verb method,
                                   const std::string& target, std::int64_t at,
                                   const std::optional<std::string>& body = std::nullopt,
                                   const std::string& type = "application/json") {
  namespace http = boost::beast::http;
  const std::string full = "/api/v1" + target;
  Wire::SealFields f{std::to_string(at), Wire::makeNonce(), body ? type : "", std::nullopt};
  const std::string aad = Wire::requestAad(std::string(http::to_string(method)), full, f.t, f.n, f.c);
  SealedRequest out{server::HttpRequest{method, full, 11}, f.n};
  out.http.set(http::field::authorization, "Bearer " + token);
  if (body) {
    out.http.set(http::field::content_type, std::string(Wire::sealedType));
    out.http.body() = Wire::seal(key, *body, aad);
  } else {
    f.m = Wire::base64(Wire::seal(key, "", aad));
  }
  out.http.set("x-kestrova-seal", Wire::formatSeal(f));
  out.http.prepare_payload();
  return out;
}
