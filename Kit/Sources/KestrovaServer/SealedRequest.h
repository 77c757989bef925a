#pragma once
// The two halves of one request of KestrovaClient as plain functions: building the HTTP request
// (the open test, the seal header, the sealed body) and reading the reply (opening a sealed one).
// The client runs them around the network; tests and the live socket call them directly.
#include "KestrovaServer/Answer.h"
#include "KestrovaServer/Session.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

struct PreparedRequest {
  QUrl url;
  QByteArray method;
  QList<QPair<QByteArray, QByteArray>> headers;
  std::optional<QByteArray> body;
  // The nonce the reply must be bound to; empty when the request goes unsealed.
  QByteArray nonce;
};

// The URL of text when it parses as an absolute http(s) address with a host; none otherwise.
std::optional<QUrl> parseServerUrl(const QString& text);
// Cleartext HTTP only reaches this computer; anything else needs TLS.
bool transportAllowed(const QUrl& url);
// Throws ServerError::network with the translated address failure, {0} being shown.
[[noreturn]] void throwBadAddress(const QString& shown);
// Throws ServerError::network when url may not be used in clear.
void requireSafeTransport(const QUrl& url);

// Builds one request at time nowMs (milliseconds since 1970 with fraction). Throws
// ServerError::network for an address that does not parse or may not be used, and Wire::CryptoError
// when the cipher fails (a key of the wrong length).
PreparedRequest prepareRequest(const Session& session, const QByteArray& key, const QString& method,
                               const QString& path, const std::optional<QByteArray>& body,
                               const QString& contentType, double nowMs);

// Reads a reply to a request sent with nonce. A sealed reply ("x-kestrova-seal: v1") that does
// not open throws ServerError::tampered, and so does an unsealed reply to a sealed request, but
// for the two that carry no data: a plain 401 AUTH_REQUIRED throws that server error, and a 5xx
// ServerError::badAnswer of its status.
Answer readReply(const QByteArray& key, const QByteArray& nonce, int status,
                 const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body);

// The server's clock (milliseconds since 1970) told beside a CLOCK_SKEW refusal of a sealed
// request; none for any other answer. The server did nothing with such a request, so it may be
// sealed again with a time taken from this clock and sent once more.
std::optional<double> skewRefusalTime(const Answer& answer);

// The clock as the seal reads it: milliseconds since 1970 with their fraction.
double clockMs();
