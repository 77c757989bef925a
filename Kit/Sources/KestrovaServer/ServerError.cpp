/*
 * Gives every failure of a server call one exception type with four kinds. The factories go
 * through the private constructor and leave what their kind does not use empty or 0. The other
 * functions then switch on the kind, so a new kind needs a branch in each of them.
 */
#include "KestrovaServer/ServerError.h"

#include "KestrovaServer/Words.h"

ServerError::ServerError(Kind kind, QString code, QString message, int status)
    : kind_(kind), code_(std::move(code)), message_(std::move(message)), status_(status) {
  // Stored because what() hands out a pointer into it and must not throw. The call needs "this->",
  // as the parameter hides the method and has been moved from; it also relies on kind_ and code_
  // being set already.
  what_ = this->code().toStdString();
}

ServerError ServerError::network(const QString& message) { return {Kind::network, {}, message, 0}; }

ServerError ServerError::server(const QString& code, const QString& message, int status) {
  return {Kind::server, code, message, status};
}

ServerError ServerError::badAnswer(int status) { return {Kind::badAnswer, {}, {}, status}; }

ServerError ServerError::tampered() { return {Kind::tampered, {}, {}, 0}; }

QString ServerError::code() const {
  switch (kind_) {
  case Kind::network:
    return QStringLiteral("NETWORK");
  case Kind::server:
    return code_;
  case Kind::badAnswer:
    return QStringLiteral("BAD_ANSWER");
  case Kind::tampered:
    return QStringLiteral("TAMPERED");
  }
  return {};
}

QString ServerError::description() const {
  switch (kind_) {
  case Kind::network:
    return L("서버에 닿지 못했습니다: {0}", message_);
  case Kind::server:
    // The server runs the core without a word table: a text of the core arrives in Korean and is
    // shown in this run's language; a text the server already translated passes unchanged.
    return Words::translate(message_);
  case Kind::badAnswer:
    return L("서버가 알 수 없는 응답을 보냈습니다({0}).", status_);
  case Kind::tampered:
    return L("서버의 응답이 위변조되었습니다(열리지 않음).");
  }
  return {};
}

bool ServerError::passing() const {
  switch (kind_) {
  case Kind::network:
    return true;
  case Kind::badAnswer:
    // A 502 may pass, a 404 will not; status 0, a reply that was not HTTP, counts as lasting too.
    return status_ >= 500;
  case Kind::server:
  // An error told by the server itself counts as lasting whatever its status, even a 503.
  case Kind::tampered:
    return false;
  }
  return false;
}

// Compares only the fields the kind uses, so two tampered errors are equal.
bool operator==(const ServerError& a, const ServerError& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
  case ServerError::Kind::network:
    return a.message_ == b.message_;
  case ServerError::Kind::server:
    return a.code_ == b.code_ && a.message_ == b.message_ && a.status_ == b.status_;
  case ServerError::Kind::badAnswer:
    return a.status_ == b.status_;
  case ServerError::Kind::tampered:
    return true;
  }
  return false;
}
