/*
 * Turns call arguments into request paths and JSON bodies, and an Answer into bytes, ids or header
 * values. Each function works from its arguments alone, so no order of calls is needed. The
 * readers fail in two ways: those for headers fall back to 0, an empty list or no value, while
 * those for bodies throw. The body readers hand body and status to Envelope, whose constructor
 * throws for an error reply before any data is looked at.
 */
#include "KestrovaServer/ProjectCalls.h"

#include "KestrovaServer/Envelope.h"
#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/ServerError.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace ProjectCalls {
namespace {

// Passes the length along, so a zero byte inside the text does not cut the copy short.
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

QString segment(const QString& text) { return KestrovaClient::segment(text); }

} // namespace

QString pathEscaped(const QString& text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  // "%" is not among the kept characters, so text that is already escaped gets escaped again:
  // "%20" becomes "%2520".
  static const QByteArray kept = "-._~!$&'()*+,;=:@/";
  QByteArray out;
  for (const char ch : text.toUtf8()) {
    // Where char is signed, a UTF-8 byte above 0x7F is negative, and shifting it would index
    // before the start of digits.
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kept.contains(char(c))) {
      out += char(c);
    } else {
      out += '%';
      // High half first, then low half: "é" is the bytes C3 A9 in UTF-8 and comes out as "%C3%A9".
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return QString::fromLatin1(out);
}

QString historyPath(const QString& projectId, std::optional<qint64> before, qint64 limit,
                    const std::optional<QString>& diagram) {
  QString path = QStringLiteral("/projects/") + segment(projectId) + QStringLiteral("/history?limit=") + QString::number(limit);
  if (before) path += QStringLiteral("&before=") + QString::number(*before);
  if (diagram) path += QStringLiteral("&diagram=") + segment(*diagram);
  return path;
}

QString uploadPath(const QString& fileName, const std::optional<QString>& name) {
  QString path = QStringLiteral("/projects?fileName=") + segment(fileName);
  if (name) path += QStringLiteral("&name=") + segment(*name);
  return path;
}

QByteArray versionBody(qint64 revision, const QString& name, const std::optional<QString>& note) {
  nlohmann::json body = {{"revision", revision}, {"name", name.toStdString()}};
  if (note && !note->isEmpty()) body["note"] = note->toStdString();
  return bytes(body.dump());
}

QByteArray settingsBody(std::optional<qint64> trashDays, std::optional<bool> notifyMail,
                        const std::optional<QString>& lang) {
  // ordered_json keeps the order of insertion, where the plain json type sorts its keys. Starting
  // from object() makes the empty case "{}" instead of "null".
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  if (trashDays) body["trashDays"] = *trashDays;
  if (notifyMail) body["notifyMail"] = *notifyMail;
  if (lang) body["lang"] = lang->toStdString();
  return bytes(body.dump());
}

qint64 revisionOf(const std::optional<QString>& header) {
  if (!header) return 0;
  const QString& text = *header;
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  if (i == text.size()) return 0;
  // Gathered as a negative number, which reaches one further than the positive range.
  qint64 value = 0;
  constexpr qint64 lowest = std::numeric_limits<qint64>::min();
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return 0;
    const int digit = int(c - u'0');
    // Tests before multiplying, since signed overflow is undefined. With value at
    // -922337203685477580, the digit 8 gives the limit -922337203685477580 and passes, landing
    // exactly on lowest; the digit 9 gives the limit -922337203685477579 and returns 0.
    if (value < (lowest + digit) / 10) return 0;
    value = value * 10 - digit;
  }
  if (negative) return value;
  // The lowest value has no positive counterpart, so 9223372036854775808 without a minus is out of
  // range and gives 0.
  return value == lowest ? 0 : -value;
}

QStringList accessOf(const std::optional<QString>& header) {
  if (!header) return {};
  return header->split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// readReply stores the header names in lower case, so a name given here with capitals would not be
// found.
std::optional<QString> header(const Answer& answer, const QString& lowerName) {
  const auto it = answer.headers.constFind(lowerName);
  if (it == answer.headers.constEnd()) return std::nullopt;
  return *it;
}

QByteArray readFile(const Answer& answer) {
  if (answer.status == 200) return answer.body;
  // Built for its constructor alone, which throws for anything but a success envelope; only that
  // case goes on to the next line.
  const Envelope envelope(answer.body, answer.status);
  throw ServerError::badAnswer(answer.status);
}

QByteArray readData(const Answer& answer) {
  Envelope envelope(answer.body, answer.status);
  return bytes(envelope.take().dump());
}

UploadedProject readId(const Answer& answer, int failStatus, const QString& fileName) {
  Envelope envelope(answer.body, answer.status);
  const nlohmann::json& data = envelope.data();
  const auto id = data.is_object() ? data.find("projectId") : data.end();
  // The order of the tests matters: id may be dereferenced only once it is known not to be the
  // end.
  if (!data.is_object() || id == data.end() || !id->is_string()) throw ServerError::badAnswer(failStatus);
  UploadedProject out{QString::fromStdString(id->get<std::string>()), fileName};
  // Unlike the id, name and revision are optional, and a value of the wrong type counts as absent.
  // A revision written as 5.0 is not an integer to the parser, so the 0 stays.
  const auto name = data.find("name");
  if (name != data.end() && name->is_string()) out.name = QString::fromStdString(name->get<std::string>());
  const auto revision = data.find("revision");
  if (revision != data.end() && revision->is_number_integer()) out.revision = revision->get<std::int64_t>();
  return out;
}

} // namespace ProjectCalls
