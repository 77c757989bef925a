#pragma once
// Folder Assistant/: the assistant's panel, its chats, composer and proposals. It may include
// Views, Bridge, Canvas, Edit and Window (the window model AppModel), Kit and the core; no other
// subsystem (the markdown and code views it shows are in Views/).
//
// The assistant's side panel of a diagram window: header with the provider picker, the saved-chat
// list, the conversation with its progress row and error line, and the composer. Its state is an
// AiChatState held by a shared pointer, so a question or an application still running when the
// panel closes lands in the conversations kept for its project and diagram.
#include "Assistant/AiChatState.h"
#include "Assistant/ChatComposer.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppModel;
class QComboBox;
class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

// A speech bubble behind a turn: its small corner points at the speaker's side.
class ChatBubble : public QWidget {
public:
  ChatBubble(bool user, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  bool user_;
};

class AiChatPanel : public QWidget {
  Q_OBJECT
public:
  explicit AiChatPanel(AppModel& model, QWidget* parent = nullptr);
  ~AiChatPanel() override;

  // Puts a panel at the end of `row` while the window model shows the assistant and the account
  // has a server client, and takes it away (its state with it) otherwise.
  static void attach(AppModel& model, class QBoxLayout& row, QWidget& owner);

  static constexpr double narrowest = 320, standard = 420, room = 380, noWindow = 1020;
  // The shown width for a stored width in a window of the given width (none: no window).
  static double shownWidth(double stored, std::optional<double> window);
  double widest() const;
  const std::shared_ptr<AiChatState>& state() const { return state_; }

  QSize sizeHint() const override;

protected:
  void showEvent(QShowEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

private:
  void rebuild();
  void refreshHeader();
  void refreshProgress();
  void refreshList();
  void arriveHere();
  QWidget* turnRow(const ChatTurn& turn);
  QWidget* emptyState(const QString& text, bool suggestions);
  QWidget* meta(const QString& text, std::optional<QDateTime> at, QWidget* parent);
  void setWidth(double width);

  QPointer<AppModel> model_;
  std::shared_ptr<AiChatState> state_;
  QComboBox* picker_ = nullptr;
  QToolButton* historyButton_ = nullptr;
  QToolButton* newButton_ = nullptr;
  class ChatList* list_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QWidget* progressRow_ = nullptr;
  QLabel* progressMeta_ = nullptr;
  class MarkdownView* writing_ = nullptr;
  QWidget* dots_ = nullptr;
  ChatComposerArea* composer_ = nullptr;
  class ResizeBar* bar_ = nullptr;
  QTimer* tick_ = nullptr;
  QString shownKey_;
  QString builtFor_;
  QStringList pickerFor_; // the chosen provider and the choices the picker shows
  std::optional<double> resizing_;
  bool arrived_ = false;
  qsizetype turnsShown_ = 0; // kept under the key when the number of turns changes from this
};
