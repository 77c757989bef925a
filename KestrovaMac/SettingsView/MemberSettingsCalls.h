#pragma once
// The member's server-side settings as the settings window loads and saves them, through the
// window model (whose error line shows a failure) into the shared account.
#include <QCoro/QCoroTask>

#include <QPointer>

#include <optional>

class AppModel;

namespace MemberSettingsCalls {

// Signed in: asks the server and keeps the answer in the account; a failure becomes the model's
// error and keeps what was loaded. Signed out: nothing.
QCoro::Task<void> load(QPointer<AppModel> model);
// Sends only the given fields. True on success: the answer replaces the loaded settings, the
// account's notice e-mail follows it (and its trash days, when sent), the model's error clears.
// False signed out, or on failure with the model's error set.
QCoro::Task<bool> save(QPointer<AppModel> model, std::optional<qint64> trashDays, std::optional<bool> notifyMail);

} // namespace MemberSettingsCalls
