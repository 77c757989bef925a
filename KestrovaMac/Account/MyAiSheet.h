#pragma once
// The sheet in which a member sees the AI providers the assistant may use for them: those an
// administrator granted (to look at) and their own (to add, edit and delete, a delete taking two
// presses). Everything lives on the server and is read afresh each time the sheet opens.
#include "Account/ProviderDraft.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class AppModel;
class Card;
class KestrovaClient;
class ProviderForm;
class QPushButton;
class QVBoxLayout;
class SheetBand;
class SheetFoot;

class MyAiSheet : public QDialog {
  Q_OBJECT
public:
  explicit MyAiSheet(AppModel& model, QWidget* parent = nullptr);

  const std::vector<nlohmann::json>& granted() const { return granted_; }
  const std::vector<nlohmann::json>& mine() const { return mine_; }
  const std::optional<QString>& error() const { return error_; }
  bool busy() const { return busy_; }

private:
  // The signed-in client; throws the not-signed-in network error without one.
  std::shared_ptr<KestrovaClient> client() const;
  void setBusy(bool busy);
  QCoro::Task<void> load();
  QCoro::Task<void> save(ProviderDraft draft);
  QCoro::Task<void> remove(QString id);
  void openForm(ProviderDraft draft);
  void closeForm();
  void refresh();
  QWidget* row(const nlohmann::json& record, bool own);
  void setError(std::optional<QString> error);

  QPointer<AppModel> model_;
  std::vector<nlohmann::json> granted_, mine_;
  std::optional<QString> error_;
  std::optional<QString> deleting_; // the own provider armed for deletion
  bool busy_ = false;
  SheetBand* band_ = nullptr;
  Card* grantedCard_ = nullptr;
  Card* mineCard_ = nullptr;
  QVBoxLayout* grantedList_ = nullptr;
  QVBoxLayout* mineList_ = nullptr;
  QVBoxLayout* formSlot_ = nullptr;
  QPushButton* add_ = nullptr;
  QPointer<ProviderForm> form_;
  SheetFoot* foot_ = nullptr;
};
