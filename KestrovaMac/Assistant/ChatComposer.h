#pragma once
// The bottom of the assistant panel: the notice line, the text field and the send button. What it
// sends goes through the panel's state, so it needs nothing of the panel itself.
#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <memory>

class AiChatState;
class QLabel;
class QToolButton;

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
  ChatComposerArea(std::shared_ptr<AiChatState> state, QWidget* panel);

  ChatComposer* input() const { return input_; }
  // Sends the text as a new question when the panel is ready and there is something to send.
  void send();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void refresh();

  std::shared_ptr<AiChatState> state_;
  ChatComposer* input_ = nullptr;
  QToolButton* sendButton_ = nullptr;
  QLabel* noticeLine_ = nullptr;
};
