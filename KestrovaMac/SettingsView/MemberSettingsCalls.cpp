/*
 * Loads and saves the member's settings as coroutines that may outlive the window that started
 * them. Both take the client from the account, wait for the server, turn an exception into words
 * for the model's error, and otherwise write the answer to the account.
 */
#include "SettingsView/MemberSettingsCalls.h"

#include "Window/AppModel.h"
#include "Window/ServerAccount.h"

#include "KestrovaServer/KestrovaClient.h"

namespace MemberSettingsCalls {

QCoro::Task<void> load(QPointer<AppModel> model) {
  if (!model) co_return;
  ServerAccount& account = ServerAccount::of(*model);
  const std::shared_ptr<KestrovaClient> client = account.client();
  if (!client) co_return;
  // The model and the account may be destroyed during the wait, so both are checked again
  // afterwards; the shared pointer keeps the client alive meanwhile.
  QPointer<ServerAccount> keep(&account);
  std::optional<MemberSettings> loaded;
  std::optional<QString> failure;
  try {
    loaded = co_await client->settings();
  } catch (...) {
    failure = AppModel::words(std::current_exception());
  }
  if (failure) {
    if (model) model->setError(failure);
    co_return;
  }
  if (keep) keep->setMemberSettings(loaded);
}

QCoro::Task<bool> save(QPointer<AppModel> model, std::optional<qint64> trashDays, std::optional<bool> notifyMail) {
  if (!model) co_return false;
  ServerAccount& account = ServerAccount::of(*model);
  const std::shared_ptr<KestrovaClient> client = account.client();
  if (!client) co_return false;
  QPointer<ServerAccount> keep(&account);
  std::optional<MemberSettings> saved;
  std::optional<QString> failure;
  try {
    saved = co_await client->putSettings(trashDays, notifyMail, std::nullopt);
  } catch (...) {
    failure = AppModel::words(std::current_exception());
  }
  if (failure) {
    if (model) model->setError(failure);
    co_return false;
  }
  if (keep) {
    keep->setMemberSettings(saved);
    // saved holds a value here, since a failed call has already returned.
    keep->setNoticeMail(saved->notifyMail);
    if (trashDays) keep->setTrashDays(saved->trashDays);
  }
  if (model) model->setError(std::nullopt);
  co_return true;
}

} // namespace MemberSettingsCalls
