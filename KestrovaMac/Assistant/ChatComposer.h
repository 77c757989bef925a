#pragma once
// The bottom of the assistant panel: the notice line about refused attachments, and a rounded box
// with the chips of the waiting files, the text field and a row with the attach button, a key hint
// and the send button. It also takes the files and pictures dropped anywhere on the panel. What it
// gathers waits in the panel's state, so a drop still being read lands there when the panel is
// gone.
#include "Assistant/ChatFile.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <memory>

class AiChatState;
class QLabel;
class QMimeData;
class QToolButton;
class QVBoxLayout;

// The composer's text field: Return sends, Alt+Return (or Shift+Return) breaks the line; 1 to 8
// lines high.
class ChatComposer : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit ChatComposer(QWidget* parent = nullptr);
  std::function<void()> onSubmit;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The composer region under the conversation. It watches drags over the panel it is made in.
class ChatComposerArea : public QWidget {
  Q_OBJECT
public:
  static constexpr qsizetype maxFiles = 8;

  ChatComposerArea(std::shared_ptr<AiChatState> state, QWidget* panel);

  ChatComposer* input() const { return input_; }
  // Sends the text and the waiting files as a new question when the panel is ready and there is
  // something to send.
  void send();
  // The file chooser behind the attach button.
  void choose();
  // Takes what a drop carries: local files, else picture data. The reading runs after the drop
  // has returned, and its result lands in the state even when the panel is gone by then.
  void take(const QMimeData& dropped);

  // Adds the accepted files of one intake to `files` while fewer than 8 wait, and returns the
  // notice: every refusal, then the limit note once when a file had no room; none when nothing is
  // to be said.
  static std::optional<QString> intake(QList<ChatFile>& files, const QList<ChatFile::Result>& results);
  // Hands one intake to the state: its files and its notice.
  static void attach(AiChatState& state, const QList<ChatFile::Result>& results);
  // Whether a drag carries anything the panel takes.
  static bool acceptable(const QMimeData& dragged);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void refresh();
  void showDropping(bool on);

  std::shared_ptr<AiChatState> state_;
  QWidget* box_ = nullptr;
  QVBoxLayout* boxColumn_ = nullptr;
  QWidget* chips_ = nullptr;
  QString chipsFor_;
  ChatComposer* input_ = nullptr;
  QToolButton* attachButton_ = nullptr;
  QToolButton* sendButton_ = nullptr;
  QLabel* noticeLine_ = nullptr;
  QWidget* dropTarget_ = nullptr;
};
