#pragma once
// The error of every server operation. code() carries the server's own code unchanged (callers
// compare it with "AUTH_REQUIRED", "NOT_FOUND", "TAMPERED", ...); description() is the translated
// text to show, worked out when asked so it follows the language in use then.
#include <QString>

#include <exception>
#include <string>

class ServerError : public std::exception {
public:
  enum class Kind { network, server, badAnswer, tampered };

  static ServerError network(const QString& message);
  static ServerError server(const QString& code, const QString& message, int status);
  // status 0 when the reply was not an HTTP reply.
  static ServerError badAnswer(int status);
  static ServerError tampered();

  Kind kind() const { return kind_; }
  // "NETWORK", the server's code, "BAD_ANSWER" or "TAMPERED".
  QString code() const;
  // The network failure's text or the server's message; empty otherwise.
  QString message() const { return message_; }
  // The HTTP status of server and badAnswer; 0 otherwise.
  int status() const { return status_; }
  QString description() const;
  // True for failures that may go away when the same call is tried again.
  bool passing() const;

  const char* what() const noexcept override { return what_.c_str(); }

  friend bool operator==(const ServerError& a, const ServerError& b);

private:
  ServerError(Kind kind, QString code, QString message, int status);
  Kind kind_;
  QString code_;
  QString message_;
  int status_;
  std::string what_;
};
