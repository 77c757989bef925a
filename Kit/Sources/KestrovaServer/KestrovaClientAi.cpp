// The assistant's chat job of KestrovaClient: one create request, then long polls until the
// server has the whole answer.
#include "KestrovaServer/KestrovaClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using json = nlohmann::json;

// Consecutive failed polls sent again before the last failure is thrown.
constexpr int maxRetries = 5;

// A JSON number as a whole number (fraction dropped, held within 64 bits); 0 for anything else.
qint64 wholeNumber(const json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return 0;
  if (it->is_number_unsigned()) {
    return qint64(std::min<std::uint64_t>(it->get<std::uint64_t>(), std::numeric_limits<qint64>::max()));
  }
  if (it->is_number_integer()) return it->get<qint64>();
  const double d = std::trunc(it->get<double>());
  if (d >= 9.2233720368547758e18) return std::numeric_limits<qint64>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
  return qint64(d);
}

QString stringOf(const json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return {};
  const auto& s = it->get_ref<const std::string&>();
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The JSON text with every escape of a lone surrogate written as U+FFFD, so that the strict
// parser takes it; everything else stays byte for byte.
QByteArray withoutLoneSurrogates(const QByteArray& text) {
  auto unit = [&](qsizetype at) -> int { // the code unit of a \uXXXX escape starting at `at`, or -1
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    bool ok = false;
    const int value = text.mid(at + 2, 4).toInt(&ok, 16);
    return ok ? value : -1;
  };
  auto high = [](int u) { return u >= 0xD800 && u <= 0xDBFF; };
  auto low = [](int u) { return u >= 0xDC00 && u <= 0xDFFF; };
  QByteArray out;
  out.reserve(text.size());
  bool inString = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!inString || c != '\\') {
      if (c == '"') inString = !inString;
      out += c;
      continue;
    }
    const int u = unit(i);
    if (u < 0) { // any other escape: two characters, copied
      out += text.mid(i, 2);
      ++i;
      continue;
    }
    if (high(u) && low(unit(i + 6))) {
      out += text.mid(i, 12);
      i += 11;
    } else if (high(u) || low(u)) {
      out += "\\ufffd";
      i += 5;
    } else {
      out += text.mid(i, 6);
      i += 5;
    }
  }
  return out;
}

struct Poll {
  json data;
  // data's "reply" exactly as sent, lone surrogates included.
  QString reply;
};

// The envelope of one poll. A fragment that starts or ends inside a surrogate pair carries a lone
// surrogate escape, which the strict parser refuses: such a reply is read with the lone units
// replaced, and its "reply" is taken from Qt's parser, which keeps them as the code units they are.
Poll readPoll(const Answer& answer) {
  try {
    json data = Envelope(answer.body, answer.status).take();
    if (!data.is_object()) data = json::object();
    QString reply = stringOf(data, "reply");
    return {std::move(data), std::move(reply)};
  } catch (const ServerError& e) {
    if (e.kind() != ServerError::Kind::badAnswer) throw;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
    if (!doc.isObject()) throw;
    const QByteArray mended = withoutLoneSurrogates(answer.body);
    if (mended == answer.body) throw;
    json data = Envelope(mended, answer.status).take();
    if (!data.is_object()) data = json::object();
    const QJsonValue reply = doc.object().value(QLatin1String("data")).toObject().value(QLatin1String("reply"));
    return {std::move(data), reply.isString() ? reply.toString() : QString()};
  }
}

// UTF-16 code units as text, every unpaired surrogate shown as U+FFFD.
QString shown(const QString& units) {
  QString out = units;
  for (qsizetype i = 0; i < out.size(); ++i) {
    const QChar c = out[i];
    if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
      ++i;
    } else if (c.isSurrogate()) {
      out[i] = QChar::ReplacementCharacter;
    }
  }
  return out;
}

void throwIfStopped(const std::stop_token& stop) {
  if (stop.stop_requested()) throw KestrovaClient::Cancelled();
}

// Waits `pause`, or less when stop is requested meanwhile.
QCoro::Task<void> pauseFor(std::chrono::milliseconds pause, std::stop_token stop) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(pause);
  // A stop may be requested from any thread: the timer is made due at once on its own.
  std::stop_callback wake(stop, [&timer] {
    QMetaObject::invokeMethod(&timer, [&timer] { timer.start(0); }, Qt::QueuedConnection);
  });
  co_await timer;
}

} // namespace

QCoro::Task<nlohmann::json> KestrovaClient::aiChat(nlohmann::json body, AiProgressHandler progress, std::stop_token stop,
                                                   std::chrono::milliseconds retryPause) const {
  const json created = co_await call(QStringLiteral("POST"), QStringLiteral("/ai/chat/jobs"), std::move(body));
  const auto jobId = created.is_object() ? created.find("jobId") : created.end();
  if (!created.is_object() || jobId == created.end() || !jobId->is_string()) throw ServerError::badAnswer(200);
  const QString path =
      QStringLiteral("/ai/chat/jobs/") + escaped(QString::fromStdString(jobId->get<std::string>()), {});
  throwIfStopped(stop);

  QString reply; // UTF-16 code units, as the server counts them
  int retries = 0;
  for (;;) {
    const qsizetype have = reply.size();
    const QString target = path + QStringLiteral("?have=%1&wait=1500").arg(have);
    std::optional<Poll> poll;
    try {
      const Answer answer = co_await request(QStringLiteral("GET"), target);
      poll = readPoll(answer);
    } catch (const ServerError& e) {
      if (!e.passing() || retries == maxRetries) throw;
    }
    if (!poll) {
      co_await pauseFor(retryPause, stop);
      throwIfStopped(stop);
      ++retries;
      continue;
    }

    const json& data = poll->data;
    const auto status = data.find("status");
    if (status != data.end() && *status == "done") {
      const auto found = data.find("answer");
      json result = found != data.end() && found->is_object() ? *found : json::object();
      co_return result;
    }
    const qint64 keep = std::clamp<qint64>(wholeNumber(data, "replyFrom"), 0, have);
    reply.truncate(keep);
    reply += poll->reply;

    const auto phase = data.find("phase");
    AiProgress report;
    report.writing = phase != data.end() && *phase == "writing";
    report.seconds = wholeNumber(data, "seconds");
    report.chars = wholeNumber(data, "chars");
    report.reply = shown(reply);
    if (progress) co_await progress(std::move(report));
    throwIfStopped(stop);
    retries = 0;
  }
}
