#include "KestrovaServer/SessionStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>

namespace SessionStore {
namespace {

// One item whatever the member: the secret service is asked by service and this fixed key, so
// saving another member's session replaces the previous one.
constexpr const char* itemKey = "session";

QMutex memoryMutex;
std::optional<QByteArray> memory;
Mode current = Mode::keychain;
std::optional<bool> answered;

std::optional<Session> decode(const QByteArray& bytes) {
  const nlohmann::json value = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  try {
    return Session::fromJson(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Runs a keychain job to its end; true when it succeeded.
bool finish(QKeychain::Job& job) {
  job.setAutoDelete(false);
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  loop.exec();
  answered = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
  return job.error() == QKeychain::NoError;
}

} // namespace

void setMode(Mode mode) { current = mode; }
Mode mode() { return current; }
std::optional<bool> serviceAnswered() { return current == Mode::keychain ? answered : std::nullopt; }

std::optional<Session> load() {
  if (current == Mode::keychain) {
    QKeychain::ReadPasswordJob job(QString::fromLatin1(service));
    job.setKey(QString::fromLatin1(itemKey));
    if (finish(job)) return decode(job.binaryData());
  }
  QMutexLocker lock(&memoryMutex);
  return memory ? decode(*memory) : std::nullopt;
}

bool save(const Session& session) {
  std::string text;
  try {
    text = session.toJson().dump();
  } catch (const std::exception&) {
    return false;
  }
  const QByteArray bytes(text.data(), qsizetype(text.size()));
  remove();
  if (current == Mode::keychain) {
    QKeychain::WritePasswordJob job(QString::fromLatin1(service));
    job.setKey(QString::fromLatin1(itemKey));
    job.setBinaryData(bytes);
    if (finish(job)) return true;
  }
  QMutexLocker lock(&memoryMutex);
  memory = bytes;
  // The memory mode is the store itself (tests); in keychain mode memory is only the fallback.
  return current == Mode::memory;
}

void remove() {
  {
    QMutexLocker lock(&memoryMutex);
    memory.reset();
  }
  if (current == Mode::keychain) {
    QKeychain::DeletePasswordJob job(QString::fromLatin1(service));
    job.setKey(QString::fromLatin1(itemKey));
    finish(job);
  }
}

} // namespace SessionStore
