#pragma once
// The saved chats of the project and diagram on show, under the panel's header while the list is
// open: one row per chat (title, time and exchanges), the chat on show marked, a click opening
// one, and a delete that takes a second press on the same row.
#include <nlohmann/json.hpp>

#include <QWidget>

#include <memory>

class AiChatState;
class QScrollArea;
class QVBoxLayout;

class ChatList : public QWidget {
  Q_OBJECT
public:
  explicit ChatList(std::shared_ptr<AiChatState> state, QWidget* parent = nullptr);

  static constexpr int tallest = 260;
  // Questions and answers paired: (turns + 1) / 2, turns 0 when missing.
  static int exchanges(const nlohmann::json& summary);
  // Shows the state's list; rows are made again only when what they show changed.
  void refresh();

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QWidget* row(const nlohmann::json& summary);

  std::shared_ptr<AiChatState> state_;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QString shown_;
};
