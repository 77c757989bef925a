#pragma once
// What a window does with the account: asking the server whether it needs its first member,
// signing up with an invite code and the e-mailed number, signing in and out, loading the server
// lists and keeping the recent list in step with the server's, the server project actions, the
// member's settings and the server health. Each works on the window model (its busy flag, error
// line and notice) and the shared AccountState; all run on the main thread and hold the window
// through a QPointer across every co_await.
//
// Spread by concern: AccountSignIn.cpp, AccountLists.cpp, AccountProjects.cpp.
#include "Account/AccountState.h"

#include "Window/AppModel.h"

#include <QDateTime>

namespace AccountActions {

// ---- Sign-in, sign-up, sign-out (AccountSignIn.cpp) ----
// Whether the server still needs its first member; every problem answers false.
QCoro::Task<bool> setupNeeded(AccountState& account);
// The reply's data (verifyId, channel, email), or none with the error shown.
QCoro::Task<std::optional<nlohmann::json>> signupCode(AppModel& model, QString invite, QString email);
QCoro::Task<void> signIn(AppModel& model, QString email, QString password);
QCoro::Task<void> signUp(AppModel& model, QString verifyId, QString number, QString name, QString password);
// Never fails: the server is told when it can be, the local sign-out always completes.
QCoro::Task<void> signOut(AppModel& model);

// "address/api/v1/auth/status" with the address's trailing slashes cut.
QString statusAddress(const QString& server);
// The number as typed without spaces and tabs around it (line breaks stay).
QString trimmedNumber(const QString& number);

// ---- Server lists and recent sync (AccountLists.cpp) ----
QCoro::Task<void> refresh(AppModel& model);
QCoro::Task<void> syncRecent(AccountState& account);
// The server's time text (its first 19 characters, UTC); unreadable gives the start of 1970.
QDateTime serverTime(const QString& text);
// A server recent entry as a local one.
RecentFile recentEntry(const RecentProject& item);
// The merged list: entries opened here since `start` and unknown to the server, then the
// server's, then the local files, newest first (stable).
QList<RecentFile> mergeRecent(const QList<RecentFile>& local, const std::vector<RecentProject>& server,
                              const QDateTime& start);

// ---- Project actions, settings, health (AccountProjects.cpp) ----
QCoro::Task<void> checkHealth(AccountState& account);
AccountState::Health healthOf(const std::optional<KestrovaClient::Health>& answer, const QString& server);
QCoro::Task<void> deleteServerProject(AppModel& model, QString id, QString name);
QCoro::Task<std::optional<qint64>> trashServerProject(AppModel& model, ProjectItem item);
QCoro::Task<void> restoreServerProject(AppModel& model, QString id, QString name);
QCoro::Task<void> emptyServerTrash(AppModel& model);
// Throws the server's error; the lists get the tags as the server stored them.
QCoro::Task<void> setTags(AppModel& model, QString id, QStringList tags);
QCoro::Task<void> loadSettings(AppModel& model);
QCoro::Task<bool> saveSettings(AppModel& model, std::optional<qint64> trashDays, std::optional<bool> notifyMail);

} // namespace AccountActions
