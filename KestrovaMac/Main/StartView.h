#pragma once
// The page a project window shows while no project is open: open from the server, open a file,
// and the favourite and recent projects (pinned first, at most eight).
#include <QWidget>

class AppModel;
class QVBoxLayout;
class QPushButton;

class StartView : public QWidget {
  Q_OBJECT
public:
  explicit StartView(AppModel& model, QWidget* parent = nullptr);

private:
  void rebuild();

  AppModel& model_;
  QPushButton* server_ = nullptr;
  QWidget* box_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
};
