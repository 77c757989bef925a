#pragma once
// The administrators' sheet: the server's members (search, status filter, lock, password reset),
// the invite codes (issue one, shown once; the issued ones page by page) and the shared AI
// providers with the members they are granted to. Every change goes through perform(), which
// clears the error, counts itself busy and reloads the lists after success. The server checks
// every right again; the sheet only offers.
//
// Spread by concern: AdminSheet.cpp (frame, loads, perform), AdminMembers.cpp, AdminInvites.cpp,
// AdminProviders.cpp (the three tabs).
#include "Account/ProviderDraft.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class AppModel;
class Card;
class KestrovaClient;
class Pager;
class ProviderForm;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SearchBox;
class SegStrip;
class SheetBand;
class SheetFoot;

class AdminSheet : public QDialog {
  Q_OBJECT
public:
  struct Shown {
    int tab = 0;
    QString label;
    QString value;
    QString note;
  };

  explicit AdminSheet(AppModel& model, QWidget* parent = nullptr);

  int tab() const { return tab_; }
  const std::vector<nlohmann::json>& members() const { return members_; }
  const std::vector<nlohmann::json>& invites() const { return invites_; }
  const std::vector<nlohmann::json>& providers() const { return providers_; }
  int total() const { return total_; }
  int offset() const { return offset_; }
  int inviteTotal() const { return inviteTotal_; }
  const QMap<QString, int>& counts() const { return counts_; }
  QString summary() const;
  const std::optional<Shown>& shown() const { return shown_; }
  const std::optional<QString>& error() const { return error_; }
  bool busy() const { return busy_ > 0; }
  // Member loads under way, superseded ones included.
  int membersLoading() const { return membersLoading_; }
  // Server requests the sheet has sent, by path (for the loads' counts).
  int asked(const QString& prefix) const;
  // How long typing in the search must pause before the members are asked for.
  static inline int pause = 250;

private:
  using Action = std::function<QCoro::Task<void>(KestrovaClient&)>;

  // ---- Frame, loads, perform (AdminSheet.cpp) ----
  void build();
  void setTab(int tab);
  QCoro::Task<void> loadMembers();
  QCoro::Task<void> loadInvites();
  QCoro::Task<void> loadProviders();
  QCoro::Task<void> perform(Action action);
  QCoro::Task<nlohmann::json> get(QString path);
  void setError(std::optional<QString> error);
  void setBusy(bool on);
  void setShown(std::optional<Shown> shown);
  void updateBand();
  void updateSecrets();

  // ---- Members (AdminMembers.cpp) ----
  QWidget* membersTab();
  void membersKeyChanged();
  void updateMembers();
  QWidget* memberRow(const nlohmann::json& member);
  void memberMenu(const nlohmann::json& member, QWidget* under);

  // ---- Invites (AdminInvites.cpp) ----
  QWidget* invitesTab();
  QCoro::Task<void> issue();
  void updateInvites();
  QWidget* inviteRow(const nlohmann::json& invite);

  // ---- Providers (AdminProviders.cpp) ----
  QWidget* aiTab();
  void updateProviders();
  QWidget* providerRow(const nlohmann::json& provider);
  void openForm(ProviderDraft draft);
  void closeForm();
  QCoro::Task<void> saveProvider(ProviderDraft draft);
  void openPicker(const QString& providerId, const QSet<QString>& exclude, QWidget* under);
  QStringList granted(const QString& providerId) const;
  QCoro::Task<void> grant(QString providerId, QStringList memberIds);

  QPointer<AppModel> model_;
  int tab_ = 0;
  std::optional<Shown> shown_;
  std::optional<QString> error_;
  int busy_ = 0;
  std::vector<nlohmann::json> members_;
  QString query_;
  QString status_;
  int offset_ = 0;
  int total_ = 0;
  QMap<QString, int> counts_;
  QMap<QString, int> overall_;
  std::vector<nlohmann::json> invites_;
  int inviteOffset_ = 0;
  int inviteTotal_ = 0;
  std::vector<nlohmann::json> providers_;
  // The provider open in the form; none while it is closed.
  std::optional<ProviderDraft> form_;
  // Newest wins per list: a reply stores only while no later load of its list has started.
  int memberTicket_ = 0;
  int membersLoading_ = 0;
  int inviteTicket_ = 0;
  int providerTicket_ = 0;
  QTimer searchWait_;
  QMap<QString, int> asked_;
  // Grants to one provider run one after the other, each from the newest set asked for.
  struct GrantQueue {
    std::optional<QStringList> next;
    std::optional<QStringList> latest;
    bool running = false;
  };
  std::map<QString, GrantQueue> grants_;

  SheetBand* band_ = nullptr;
  QWidget* spinner_ = nullptr;
  SegStrip* tabs_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  SheetFoot* foot_ = nullptr;
  // Members.
  QVBoxLayout* memberSecret_ = nullptr;
  Card* membersCard_ = nullptr;
  SearchBox* search_ = nullptr;
  SegStrip* status_strip_ = nullptr;
  QVBoxLayout* memberRows_ = nullptr;
  Pager* memberPager_ = nullptr;
  // Invites.
  QLineEdit* inviteEmail_ = nullptr;
  QComboBox* days_ = nullptr;
  QPushButton* issue_ = nullptr;
  QVBoxLayout* inviteSecret_ = nullptr;
  Card* invitesCard_ = nullptr;
  QVBoxLayout* inviteRows_ = nullptr;
  Pager* invitePager_ = nullptr;
  // Providers.
  Card* providersCard_ = nullptr;
  QVBoxLayout* formSlot_ = nullptr;
  QPointer<ProviderForm> formView_;
  QPushButton* addProvider_ = nullptr;
  QVBoxLayout* providerRows_ = nullptr;
};
