#pragma once
// The persisted login: server base address (no trailing "/"), bearer token, the 32-byte sealing
// key in standard base64, the server's clock minus ours at sign-in (milliseconds) and the member.
// Every key is required when read back.
#include "KestrovaServer/Member.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

struct Session {
  QString server;
  QString token;
  QString key;
  double offset = 0;
  Member member;

  static Session fromJson(const nlohmann::json& value);
  nlohmann::json toJson() const;
  bool operator==(const Session&) const = default;
};
