#pragma once
// The general page: theme, interface language (with a restart when the choice would change the
// running language) and the default SQL dialect; the update pane, when given, sits below.
#include <QPointer>
#include <QWidget>

#include <functional>

class AppModel;
class DialectStrip;
class QComboBox;
class QLabel;
class QPushButton;
class SegStrip;

class GeneralSettings : public QWidget {
  Q_OBJECT
public:
  GeneralSettings(AppModel& model, std::function<void()> relaunch, QWidget* updatePane, QWidget* parent = nullptr);

  // The language choice shown in the menu: an id of a supported language, or "system".
  QString lang() const { return lang_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  // Reads the language and the dialect again (either may have changed elsewhere).
  void reload();
  void followLang();

  QPointer<AppModel> model_;
  std::function<void()> relaunch_;
  QString lang_;
  SegStrip* theme_;
  QComboBox* langMenu_;
  QPushButton* restart_;
  QLabel* noTable_;
  DialectStrip* dialect_;
};
