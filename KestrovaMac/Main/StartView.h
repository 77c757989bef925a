#pragma once
// The page a project window shows while no project is open: open from the server, open a file,
// and the favourite and recent projects (pinned first, at most eight).
#include <QWidget>

class AppModel;
struct MainHooks;
class QVBoxLayout;
class QPushButton;

class StartView : public QWidget {
  Q_OBJECT
public:
  StartView(AppModel& model, const MainHooks& hooks, QWidget* parent = nullptr);
  // The recent box's width in a page of that width.
  static int boxWidth(int room);

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  void rebuild();

  AppModel& model_;
  const MainHooks& hooks_;
  QPushButton* server_ = nullptr;
  QWidget* box_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
};
