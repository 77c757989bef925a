#pragma once
// The update window's content: what the updater is doing, the release it found with its notes,
// the download's progress and the check's result, and the buttons that fit the phase. It keeps
// nothing of its own and is rebuilt from the updater on every change.
#include <QPointer>
#include <QWidget>

#include <functional>

class Updater;
class QVBoxLayout;

class UpdateView : public QWidget {
  Q_OBJECT
public:
  // dismiss closes the window.
  UpdateView(Updater& updater, std::function<void()> dismiss, QWidget* parent = nullptr);

private:
  void rebuild();

  QPointer<Updater> updater_;
  std::function<void()> dismiss_;
  QWidget* body_ = nullptr;
  QVBoxLayout* column_;
};
