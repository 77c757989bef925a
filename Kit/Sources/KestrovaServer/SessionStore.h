#pragma once
// The one stored session: a secret-service item (QtKeychain over libsecret) of the service
// "com.kestrova.app.session" holding the session's JSON. There is no plain-text fallback: when
// no secret service answers, a saved session lives in this process's memory only. The memory
// mode (the memorySession launch switch, tests) never touches the secret service at all.
//
// The operations block the calling thread (they wait for the secret service in a local event
// loop) and run on the main thread with a QCoreApplication present.
#include "KestrovaServer/Session.h"

#include <optional>

namespace SessionStore {

inline constexpr const char* service = "com.kestrova.app.session";

enum class Mode { keychain, memory };

void setMode(Mode mode);
Mode mode();

// None when nothing is stored or what is stored is not a session. Never reports anything.
std::optional<Session> load();
// Whether the secret service answered the last load or save (an empty store counts as an
// answer); none before either ran, or in the memory mode.
std::optional<bool> serviceAnswered();
// Replaces whatever was stored. False when the secret service could not keep it: the session then
// lives in this process's memory only and is gone at the next start.
bool save(const Session& session);
// Deletes the stored session.
void remove();

// The device token the server gave at the last good sign-in of the address on the server (its
// base address): sent with the next sign-in, it tells the server the member's own device, which
// guessers elsewhere or behind the same network cannot slow down. Kept in an item of its own
// beside the session, through sign-outs; none when there is none.
std::optional<QString> device(const QString& server, const QString& email);
void keepDevice(const QString& server, const QString& email, const QString& token);
void forgetDevices();

} // namespace SessionStore
