#pragma once
// The share sheet: the owner of the open server project shares it, whole or one diagram, with one
// member at a time, and takes shares back. Recipients are typed or picked from a member search
// that asks the server after a short pause in typing. The server decides what a share grants;
// the sheet states it and shows the list the server answers.
#include <QDialog>
#include <QMap>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <QCoro/QCoroTask>

#include <optional>

class AppModel;
class Card;
class IconBar;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;
class SearchBox;
class SheetFoot;

class ShareSheet : public QDialog {
  Q_OBJECT
public:
  explicit ShareSheet(AppModel& model, QWidget* parent = nullptr);

  // The pause in typing after which the member search asks the server.
  static constexpr int searchPauseMs = 250;

private:
  QCoro::Task<void> load();
  QCoro::Task<void> find(QString text, int ticket);
  QCoro::Task<void> share();
  QCoro::Task<void> revoke(QString shareId);
  void emailChanged();
  void setBusy(bool busy);
  void setError(std::optional<QString> error);
  void showPerms();
  void showFound();
  // The suggestions float under the address field, over the form, so nothing below it moves.
  void placeSuggestions();
  void resizeEvent(QResizeEvent* event) override;
  void showItems();
  QWidget* shareRow(const nlohmann::json& record);
  QString diagramName(const QString& id) const;

  QPointer<AppModel> model_;
  std::optional<QList<nlohmann::json>> items_;
  bool wholeProject_ = true;
  QString target_;
  QMap<QString, bool> perms_;
  bool busy_ = false;
  QList<nlohmann::json> found_;
  QString picked_;
  int ticket_ = 0;

  SearchBox* email_;
  QWidget* suggestions_;
  QVBoxLayout* suggestionRows_;
  IconBar* scope_;
  QComboBox* diagram_;
  QMap<QString, QCheckBox*> boxes_;
  QLabel* hint_;
  QPushButton* submit_;
  Card* listCard_;
  QVBoxLayout* listRows_;
  QProgressBar* progress_;
  SheetFoot* foot_;
  QTimer* pause_;
};
