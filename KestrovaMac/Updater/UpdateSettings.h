#pragma once
// The updater's pane of the settings window: automatic checks and fetches, the running version
// with the updater's status, and a button that checks at once. The only place a quietly failed
// automatic check is reported.
#include <QGroupBox>
#include <QPointer>

class Updater;
class QCheckBox;
class QLabel;
class QPushButton;

class UpdateSettings : public QGroupBox {
  Q_OBJECT
public:
  explicit UpdateSettings(Updater& updater, QWidget* parent = nullptr);

protected:
  void showEvent(QShowEvent* event) override;

private:
  void follow();

  QPointer<Updater> updater_;
  QCheckBox* auto_;
  QCheckBox* download_;
  QLabel* status_;
  QPushButton* check_;
};
