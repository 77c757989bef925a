#pragma once
// A member's signed-in session for the in-process benches: the bearer token and the sealing key,
// made as the client makes them.
#include "App.h"
#include "AuthRoutes.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/KeyAgreement.h"

#include <string>

struct BenchCaller {
  std::string token;
  std::string key;
};

inline BenchCaller benchSession(server::App& app, const server::Member& member) {
  const Wire::KeyPair pair = Wire::KeyPair::generate();
  const auto reply = server::openSession(app, member, {{"clientKey", Wire::base64(pair.publicKey())}});
  return {reply["token"], Wire::sessionKey(pair.agree(*Wire::unbase64(reply["seal"]["serverKey"].get<std::string>())),
                                           *Wire::unbase64(reply["seal"]["salt"].get<std::string>()))};
}
