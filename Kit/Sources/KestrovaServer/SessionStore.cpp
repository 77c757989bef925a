#include "KestrovaServer/SessionStore.h"

#include <qt6keychain/keychain.h>

#include <algorithm>

#include <QDateTime>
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
bool run(QKeychain::Job& job) {
  job.setAutoDelete(false);
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  loop.exec();
  return job.error() == QKeychain::NoError;
}

// The same for the session's item, whose answer is told.
bool finish(QKeychain::Job& job) {
  const bool ok = run(job);
  answered = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
  return ok;
}

// The device tokens: one item of their own, a JSON object keyed by server and address, that
// outlives sign-outs (a token is worth something only at the next sign-in).
constexpr const char* devicesKey = "devices";
constexpr int devicesMost = 16;
std::optional<QByteArray> devicesMemory;

QString deviceKey(const QString& server, const QString& email) { return server + u'\n' + email.trimmed().toLower(); }

// Drops an item from memory and, in the keychain mode, from the secret service; `told`: whether
// the service's answer is the session's.
void erase(std::optional<QByteArray>& held, const char* key, bool told) {
  {
    QMutexLocker lock(&memoryMutex);
    held.reset();
  }
  if (current != Mode::keychain) return;
  QKeychain::DeletePasswordJob job(QString::fromLatin1(service));
  job.setKey(QString::fromLatin1(key));
  if (told) finish(job);
  else run(job);
}

nlohmann::json loadDevices() {
  std::optional<QByteArray> bytes;
  if (current == Mode::keychain) {
    QKeychain::ReadPasswordJob job(QString::fromLatin1(service));
    job.setKey(QString::fromLatin1(devicesKey));
    if (run(job)) bytes = job.binaryData();
  }
  if (!bytes) {
    QMutexLocker lock(&memoryMutex);
    bytes = devicesMemory;
  }
  if (!bytes) return nlohmann::json::object();
  nlohmann::json value = nlohmann::json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
  return value.is_object() ? value : nlohmann::json::object();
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

void remove() { erase(memory, itemKey, true); }

std::optional<QString> device(const QString& server, const QString& email) {
  const nlohmann::json devices = loadDevices();
  const auto it = devices.find(deviceKey(server, email).toStdString());
  if (it == devices.end() || !it->is_object() || !it->contains("token") || !(*it)["token"].is_string()) return std::nullopt;
  return QString::fromStdString((*it)["token"].get<std::string>());
}

void keepDevice(const QString& server, const QString& email, const QString& token) {
  nlohmann::json devices = loadDevices();
  // The newest few only: each entry holds when it was kept, later than any before it.
  const auto at = [](const nlohmann::json& entry) { return entry.is_object() ? entry.value("at", std::int64_t(0)) : 0; };
  std::int64_t latest = QDateTime::currentMSecsSinceEpoch();
  for (const auto& entry : devices) latest = std::max(latest, at(entry) + 1);
  devices[deviceKey(server, email).toStdString()] = {{"token", token.toStdString()}, {"at", latest}};
  while (devices.size() > std::size_t(devicesMost)) {
    auto oldest = devices.begin();
    for (auto it = devices.begin(); it != devices.end(); ++it)
      if (at(*it) < at(*oldest)) oldest = it;
    devices.erase(oldest);
  }
  const std::string text = devices.dump();
  const QByteArray bytes(text.data(), qsizetype(text.size()));
  if (current == Mode::keychain) {
    QKeychain::WritePasswordJob job(QString::fromLatin1(service));
    job.setKey(QString::fromLatin1(devicesKey));
    job.setBinaryData(bytes);
    if (run(job)) return;
  }
  QMutexLocker lock(&memoryMutex);
  devicesMemory = bytes;
}

void forgetDevices() { erase(devicesMemory, devicesKey, false); }

} // namespace SessionStore
