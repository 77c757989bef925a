#pragma once
// The hosts of the description pane: the column beside the diagram (shown while the window model's
// docShown is set, as wide as docWidth) and the content of the separate description window, which
// shows the pinned diagram or else the current one, and closes when the project closes.
#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
#include "Docs/DocPane.h"
class QStackedWidget;
class QLabel;

class DocColumn : public QWidget {
  Q_OBJECT
public:
  DocColumn(AppModel& model, bool inWindow, QWidget* parent = nullptr);
  DocPane* pane() const { return pane_; }
  // The description window's content for a model (made by AppModel::openDocWindow).
  static QWidget* makeWindow(AppModel& model);
  // The column's width in a narrow window: at most `cap` points (none: the chosen width), never
  // less than its least width. The chosen width stays as it is.
  void setCap(std::optional<int> cap);
  static constexpr int least = 280;

private:
  void follow();
  void fitWidth();
  std::optional<int> cap_;
  AppModel& model_;
  bool inWindow_;
  QPointer<DocPane> pane_;
  QStackedWidget* pages_;
  QLabel* emptyText_;
  std::optional<QString> projectId_;
};
