#pragma once
// The checked reply envelope of the server: its data, any JSON value, null included.
#include "KestrovaServer/ServerError.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

class Envelope {
public:
  // Throws ServerError::server for an error envelope and ServerError::badAnswer(status) for
  // anything that is neither {"ok": true, ...} nor an error object with a string code. The
  // status only goes into the errors; it decides nothing.
  Envelope(const QByteArray& body, int status);

  const nlohmann::json& data() const { return data_; }
  nlohmann::json take() { return std::move(data_); }

private:
  nlohmann::json data_;
};
