#pragma once
// The sheet in which a member keeps personal API keys: the list with each key's scope, project
// limit, expiry, state and last use; renaming and a two-step revoke; the new-key form; and the
// one-time box of a key just made, with the command-line set-up when the server serves the client.
//
// Spread by concern: ApiKeysSheet.cpp (the sheet, list and rows), ApiKeysDraft.cpp (the form and
// making a key), ApiKeysMade.cpp (the one-time box, the set-up steps and the client probe).
#include "Account/ApiKeyRules.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QSet>

#include <optional>
#include <vector>

class AppModel;
class Card;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QVBoxLayout;
class SegStrip;
class SheetBand;
class SheetFoot;

class ApiKeysSheet : public QDialog {
  Q_OBJECT
public:
  struct Made {
    QString name;
    QString secret;
    QString keyId;
  };

  explicit ApiKeysSheet(AppModel& model, QWidget* parent = nullptr);

  // The server's client feed, when it serves the command-line client over a trusted transport;
  // none on any failure (never reported).
  static QCoro::Task<std::optional<ApiKeyRules::CliFeed>> servesCli(QString server, QNetworkAccessManager* network);

  const std::vector<nlohmann::json>& keys() const { return keys_; }
  int max() const { return max_; }
  int live() const { return ApiKeyRules::live(keys_); }
  bool busy() const { return busy_ > 0; }
  const std::optional<Made>& made() const { return made_; }
  bool cliServed() const { return feed_.has_value(); }
  const std::optional<QString>& error() const { return error_; }

private:
  // ---- The sheet, list and rows (ApiKeysSheet.cpp) ----
  void build();
  QCoro::Task<void> opening();
  QCoro::Task<void> load();
  QCoro::Task<void> rename();
  // A rename or revoke of one key, then the list again; failures go to the foot.
  QCoro::Task<void> change(QString method, QString keyId, std::optional<nlohmann::json> body);
  void pressRevoke(const QString& keyId);
  void setError(std::optional<QString> error);
  void setBusy(bool on);
  void updateList();
  QWidget* row(const nlohmann::json& key);

  // ---- The form (ApiKeysDraft.cpp) ----
  QWidget* draftForm();
  QCoro::Task<void> startDraft();
  QCoro::Task<void> make();
  void setDrafting(bool on);
  void updateDraft();
  void updateProjects();

  // ---- The one-time box (ApiKeysMade.cpp) ----
  void updateMade();
  QWidget* madeBox(const Made& made);
  QWidget* cliSetup(const Made& made);

  QPointer<AppModel> model_;
  std::vector<nlohmann::json> keys_;
  int max_ = 20;
  std::optional<Made> made_;
  bool drafting_ = false;
  bool readOnly_ = false;
  bool allProjects_ = true;
  QSet<QString> chosen_;
  QList<std::pair<QString, QString>> projects_;
  std::optional<int> days_ = 90;
  std::optional<std::pair<QString, QString>> renaming_;
  std::optional<QString> revoking_;
  std::optional<QString> error_;
  int busy_ = 0;
  // Newest wins: a load stores its outcome only while no later load has started.
  int loadTicket_ = 0;
  int draftTicket_ = 0;
  std::optional<ApiKeyRules::CliFeed> feed_;

  SheetBand* band_ = nullptr;
  QWidget* spinner_ = nullptr;
  QVBoxLayout* madeSlot_ = nullptr;
  Card* draftCard_ = nullptr;
  Card* keysCard_ = nullptr;
  QPushButton* add_ = nullptr;
  QWidget* list_ = nullptr;
  SheetFoot* foot_ = nullptr;
  // The form's controls.
  QLineEdit* name_ = nullptr;
  SegStrip* scope_ = nullptr;
  SegStrip* reach_ = nullptr;
  QWidget* projectBox_ = nullptr;
  QVBoxLayout* projectList_ = nullptr;
  QComboBox* expiry_ = nullptr;
  QPushButton* create_ = nullptr;
};
