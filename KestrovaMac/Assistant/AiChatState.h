#pragma once
// The state of a window's assistant panel: providers, the conversation on show, the running ask
// and its progress, the saved chats of the project and diagram. It is held by a shared pointer so
// that an ask or an application that outlives a hidden panel still lands somewhere; conversations
// are also kept application-wide by project and diagram while the application runs.
#include "Assistant/ChatTurn.h"

#include "KestrovaServer/KestrovaClient.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

class AppModel;
class QUndoStack;

class AiChatState : public QObject, public std::enable_shared_from_this<AiChatState> {
  Q_OBJECT
public:
  struct Provider {
    QString id, name, model;
  };

  static std::shared_ptr<AiChatState> make(AppModel& model);

  // Turns sent with a question; pictures sent with their data and their budget.
  static constexpr int turnsSent = 20;
  static constexpr int picturesSent = 8;
  static constexpr qint64 pictureBudget = 9437184;
  // Conversations of every panel by key, while the application runs.
  static QHash<QString, QList<ChatTurn>>& kept();
  static QHash<QString, QString>& keptChat();
  // Keeps a conversation under its key: the picture data of turns that are never sent again is
  // dropped, and only the conversations of the last 50 keys stored are kept.
  static constexpr int keysKept = 50;
  static void store(const QString& key, QList<ChatTurn> turns);

  QPointer<AppModel> model;
  QList<Provider> providers;
  QString providerId;
  QList<ChatTurn> turns;
  QList<ChatFile> files; // waiting for the next question
  std::optional<QString> notice; // about refused attachments
  bool busy = false;
  std::optional<KestrovaClient::AiProgress> progress;
  QList<MdBlock> progressBlocks;
  QDateTime askedAt = QDateTime::currentDateTime();
  std::optional<QString> error;
  std::optional<QList<ChatTurn>> failed;
  std::optional<QString> chatId;
  std::optional<QList<nlohmann::json>> chats;
  bool listOpen = false;
  std::optional<QString> deleting;
  QStringList suggestions;

  // The server project id first, then the core's identity, then the name: projects that only share
  // a name never share conversations.
  QString projectKey() const;
  QString key() const;
  bool ready() const { return !providerId.isEmpty() && !busy; }

  QCoro::Task<void> load();
  QCoro::Task<void> arrive();
  void fresh();
  // Sends the text and the waiting files as a new question with the turns before it.
  void send(const QString& text);
  void ask(QList<ChatTurn> asked);
  QCoro::Task<std::optional<QList<nlohmann::json>>> list();
  QCoro::Task<void> open(QString id);
  QCoro::Task<void> remove(QString id);
  void toggleList();
  // Applies the proposal of the answer with this id; the result goes to that turn wherever it is
  // by then, and to its own saved chat.
  void apply(QUuid turn);

  static QList<nlohmann::json> history(const QList<ChatTurn>& turns);
  static ChatTurn turnOf(const nlohmann::json& saved);
  static QString when(const std::optional<QString>& text, const QDateTime& now = QDateTime::currentDateTime());
  QString progressWords(const QDateTime& at) const;
  static QString progressWords(const std::optional<KestrovaClient::AiProgress>& progress, const QDateTime& askedAt,
                               const QDateTime& at);
  // The chat list's path for a project and diagram: both query values with only letters and
  // digits left as they are.
  static QString listPath(const QString& project, const QString& diagram);

  // Fills an answer's blocks and card through the window's core.
  static QCoro::Task<void> decorate(QPointer<AppModel> model, ChatTurn& turn);
  // Whether an undo entry stands done on the stack (below its index): not undone, not dropped.
  static bool entryDone(const QUndoStack& stack, const void* entry);

signals:
  void changed();

private:
  explicit AiChatState(AppModel& model);
  void keep();
  // An applied card follows the window's undo and redo of its application.
  void followUndo();
  static QCoro::Task<void> asking(std::shared_ptr<AiChatState> self, QList<ChatTurn> asked, nlohmann::json messages,
                                  QString provider, nlohmann::json chat, QString key, QString diagram);
  static QCoro::Task<void> applying(std::shared_ptr<AiChatState> self, ChatTurn turn, std::optional<QString> chat,
                                    QString key);
};
