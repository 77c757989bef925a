/*
 * Runs one panel's assistant conversation: it sends questions, applies proposals, follows undo,
 * and loads, lists and deletes saved chats on the server. Turns live in the state and, by project
 * and diagram, in process-wide maps that let a closed or moved panel find them again. A question
 * goes through send, ask and the coroutine asking, which builds the context, reports progress,
 * then stores the decorated reply. Because the shown diagram can change during an await, late
 * results are matched by conversation key or turn id. Changes are announced through changed().
 */
#include "Assistant/AiChatState.h"

#include "Assistant/ReplyPacer.h"

#include "Window/AppModel.h"
#include "Assistant/AppModelAi.h"

#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

#include <QLocale>
#include <QSettings>
#include <QUndoStack>
#include <QTimeZone>

namespace {

// Read when a state is made and written when a question is sent, so a provider that was picked but
// never asked is not remembered.
const char* providerSetting = "kestrova.ai.provider";

// A missing key, a value that is not a string and a non-object all give an empty string, so
// callers test for emptiness and need no checks of their own.
QString textIn(const nlohmann::json& o, const char* key) {
  const auto it = o.is_object() ? o.find(key) : o.end();
  return it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// A number stored as a fraction is cut toward zero, so 3.0 and 3.7 both give 3. Anything that is
// not a number gives nullopt.
std::optional<std::int64_t> numberIn(const nlohmann::json& o, const char* key) {
  const auto it = o.is_object() ? o.find(key) : o.end();
  if (it == o.end() || !it->is_number()) return std::nullopt;
  return it->is_number_integer() ? it->get<std::int64_t>() : std::int64_t(it->get<double>());
}

// Entries of "items" that are not objects are skipped, so the result can be shorter than the array
// received.
QList<nlohmann::json> itemsOf(const nlohmann::json& data) {
  QList<nlohmann::json> out;
  const auto items = data.is_object() ? data.find("items") : data.end();
  if (items == data.end() || !items->is_array()) return out;
  for (const auto& i : *items)
    if (i.is_object()) out << i;
  return out;
}

std::shared_ptr<KestrovaClient> clientOf(const QPointer<AppModel>& model) {
  return model ? model->account().client() : nullptr;
}

// Throws where clientOf returns null, so a missing login reaches the same catch blocks as a failed
// call. Call it inside a try.
std::shared_ptr<KestrovaClient> needClient(const QPointer<AppModel>& model) {
  auto client = clientOf(model);
  if (!client) throw ServerError::network(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
  return client;
}

QString wordsOf(std::exception_ptr e) { return AppModel::words(e); }

// The type behind an exception_ptr can only be seen by throwing it again. Anything but a
// ServerError counts as a different failure.
bool authRequired(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const ServerError& s) {
    return s.code() == QStringLiteral("AUTH_REQUIRED");
  } catch (...) {
    return false;
  }
}

} // namespace

// The coroutines call shared_from_this, which works only while a shared_ptr owns the object, so a
// state has to be created here and not on the stack or as a plain child.
std::shared_ptr<AiChatState> AiChatState::make(AppModel& model) {
  return std::shared_ptr<AiChatState>(new AiChatState(model));
}

AiChatState::AiChatState(AppModel& m) : model(&m) {
  providerId = QSettings().value(QLatin1String(providerSetting)).toString();
  connect(&m.undoStack(), &QUndoStack::indexChanged, this, &AiChatState::followUndo);
}

// A QUndoStack's index is the number of commands in effect: with three commands and index 2,
// commands 0 and 1 are done and 2 is undone. The entry is only compared by address and never
// dereferenced, so a pointer to a deleted command does no harm here.
bool AiChatState::entryDone(const QUndoStack& stack, const void* entry) {
  for (int i = 0; i < stack.index(); ++i)
    if (stack.command(i) == entry) return true;
  return false;
}

// Moves a turn's result text between applied and undone as its undo entry is undone or redone; the
// text itself is preserved, so redo brings back the same words. Turns whose application made no
// entry are left alone. Storing and signalling happen only if something moved, since the index
// changes with every edit of the diagram.
void AiChatState::followUndo() {
  if (!model) return;
  bool moved = false;
  for (ChatTurn& t : turns) {
    if (!t.undoEntry) continue;
    const bool done = entryDone(model->undoStack(), t.undoEntry);
    if (!done && t.applied && !t.undone) {
      t.undone = std::exchange(t.applied, std::nullopt);
      moved = true;
    } else if (done && !t.applied && t.undone) {
      t.applied = std::exchange(t.undone, std::nullopt);
      moved = true;
    }
  }
  if (!moved) return;
  keep();
  emit changed();
}

// Shared by all states in the process and keyed by key(). An entry with an empty list means a
// conversation deliberately left empty, which arrive() treats differently from no entry.
QHash<QString, QList<ChatTurn>>& AiChatState::kept() {
  static QHash<QString, QList<ChatTurn>> all;
  return all;
}

// The server's chat id for a key in kept(). A key without one has a conversation whose chat id is
// not known, and arrive() then leaves chatId unset.
QHash<QString, QString>& AiChatState::keptChat() {
  static QHash<QString, QString> all;
  return all;
}

namespace {

// The keys of `kept`, the one stored last at the end.
QStringList& keptOrder() {
  static QStringList all;
  return all;
}

} // namespace

// Stores a conversation as the most recent one and drops the oldest beyond keysKept, together with
// their chat ids. The list is a copy, so dropping file data here leaves the caller's turns as they
// were.
void AiChatState::store(const QString& k, QList<ChatTurn> list) {
  // history() sends only the last turnsSent turns, so the file data of earlier ones would take
  // memory without ever being sent.
  for (qsizetype i = 0; i < list.size() - turnsSent; ++i)
    for (ChatFile& f : list[i].files) f.data.reset();
  auto& order = keptOrder();
  // Removing before appending keeps each key in the order once. A duplicate would let the loop
  // below evict a conversation that had just been stored again.
  order.removeOne(k);
  order << k;
  kept().insert(k, std::move(list));
  while (order.size() > keysKept) {
    const QString oldest = order.takeFirst();
    kept().remove(oldest);
    keptChat().remove(oldest);
  }
}

// Tries the opened project's id, then projectInfoId, then the project's name. A project that gains
// an id later therefore gets a different key from the one built on its name.
QString AiChatState::projectKey() const {
  if (!model) return QStringLiteral("project");
  if (model->opened() && !model->opened()->id.isEmpty()) return model->opened()->id;
  if (model->projectInfoId && !model->projectInfoId->isEmpty()) return *model->projectInfoId;
  if (model->opened()) return model->opened()->name;
  return QStringLiteral("project");
}

// Project p1 with diagram d2 gives "p1|d2"; with no diagram open it gives "p1|", which is a
// conversation slot of its own.
QString AiChatState::key() const {
  return projectKey() + QLatin1Char('|') + (model ? model->diagramId().value_or(QString()) : QString());
}

void AiChatState::keep() { store(key(), turns); }

// Fetches the providers and keeps the chosen one if it is still offered. On failure the list is
// emptied but providerId stays, so a later successful load can still match the earlier choice.
QCoro::Task<void> AiChatState::load() {
  auto self = shared_from_this();
  try {
    const auto client = needClient(model);
    const nlohmann::json data = co_await client->call(QStringLiteral("GET"), QStringLiteral("/ai/providers"));
    QList<Provider> found;
    // The order matters: when the choice is no longer offered, the first entry is taken, so a
    // granted provider goes before one of the user's own.
    for (const char* list : {"granted", "mine"}) {
      const auto it = data.is_object() ? data.find(list) : data.end();
      if (it == data.end() || !it->is_array()) continue;
      for (const auto& p : *it)
        if (p.is_object()) found << Provider{textIn(p, "providerId"), textIn(p, "name"), textIn(p, "model")};
    }
    providers = found;
    const bool offered = std::any_of(found.begin(), found.end(), [this](const Provider& p) { return p.id == providerId; });
    if (!offered) providerId = found.isEmpty() ? QString() : found.first().id;
  } catch (...) {
    providers.clear();
    const auto e = std::current_exception();
    error = authRequired(e) ? L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")) : L(QStringLiteral("AI 목록을 받지 못했습니다: {0}"), wordsOf(e));
  }
  emit changed();
}

// Shows the conversation of the project and diagram now open: the kept one if there is one, even
// if empty, otherwise the first chat the server lists.
QCoro::Task<void> AiChatState::arrive() {
  auto self = shared_from_this();
  error.reset();
  failed.reset();
  listOpen = false;
  const QString k = key();
  if (kept().contains(k)) {
    turns = kept().value(k);
    chatId = keptChat().contains(k) ? std::optional(keptChat().value(k)) : std::nullopt;
    emit changed();
    co_return;
  }
  turns.clear();
  chatId.reset();
  emit changed();
  if (!clientOf(model)) co_return;
  const auto found = co_await list();
  if (found && !found->isEmpty()) {
    const QString id = textIn(found->first(), "chatId");
    // The list call may take a while. If another diagram was opened meanwhile, the key differs and
    // this chat must not replace what is shown there.
    if (!id.isEmpty() && key() == k) co_await open(id);
  }
}

// Storing an empty list, rather than removing the key, is what makes the new chat last: without an
// entry, the next arrive() would load a saved chat from the server again.
void AiChatState::fresh() {
  turns.clear();
  chatId.reset();
  store(key(), {});
  keptChat().remove(key());
  error.reset();
  failed.reset();
  listOpen = false;
  emit changed();
}

// Needs text or at least one file; blank text alone is ignored. The files are moved into the turn,
// which empties the composer's attachments for the next question.
void AiChatState::send(const QString& given) {
  const QString text = given.trimmed();
  if (!ready() || (text.isEmpty() && files.isEmpty())) return;
  QSettings().setValue(QLatin1String(providerSetting), providerId);
  notice.reset();
  ChatTurn turn;
  turn.role = QStringLiteral("user");
  turn.content = text;
  turn.files = std::exchange(files, {});
  turns << turn;
  ask(turns);
}

// Builds the messages of a request from the last turnsSent turns in two passes: the first picks
// pictures from the newest turn back, the second writes the turns in their original order.
QList<nlohmann::json> AiChatState::history(const QList<ChatTurn>& all) {
  const qsizetype first = std::max<qsizetype>(0, all.size() - turnsSent);
  // The pictures sent with their data: the newest first, each while a place and the budget last;
  // a picture passed over leaves room for an older, smaller one.
  QSet<QUuid> chosen;
  int places = picturesSent;
  qint64 budget = pictureBudget;
  for (qsizetype i = all.size() - 1; i >= first; --i)
    for (const ChatFile& f : all[i].files) {
      if (f.kind != QLatin1String("image")) continue;
      // Three quarters of the length is the ratio of base64, where 4 characters carry 3 bytes:
      // 4000 characters count as 3000. Multiplying first keeps the division from losing more than
      // a fraction.
      const qint64 estimate = f.data ? 3 * qint64(f.data->size()) / 4 : 0;
      // With a budget of 10 and pictures of 6, 7 and 3 from the newest, 6 is taken and leaves 4, 7
      // is passed over, and 3 still fits and leaves 1.
      if (places == 0 || estimate > budget) continue;
      chosen.insert(f.id);
      --places;
      budget -= estimate;
    }
  QList<nlohmann::json> out;
  for (qsizetype i = first; i < all.size(); ++i) {
    const ChatTurn& t = all[i];
    nlohmann::json attachments = nlohmann::json::array();
    QStringList lines;
    for (const ChatFile& f : t.files) {
      const bool sent = chosen.contains(f.id);
      if (auto part = f.wire(sent)) attachments.push_back(std::move(*part));
      // A picture left out is named in the text instead, so the model still learns that one was
      // attached at this point.
      if (f.kind == QLatin1String("image") && !sent) lines << L(QStringLiteral("[첨부 그림: {0} — 앞에서 보냄]"), f.name);
    }
    if (!t.content.isEmpty()) lines << t.content;
    QString content = lines.join(u'\n');
    // An assistant turn may hold a proposal and no text; it gets a placeholder so its message is
    // not empty. A user turn with only files keeps empty content beside its attachments.
    if (content.isEmpty() && !t.user()) content = L(QStringLiteral("(제안만)"));
    nlohmann::json message{{"role", t.user() ? "user" : "assistant"}, {"content", content.toStdString()}};
    if (!attachments.empty()) message["attachments"] = std::move(attachments);
    out << message;
  }
  return out;
}

// Prepares everything that depends on what is shown now, then starts the coroutine. Key, diagram
// and provider are passed as values because the panel may show something else by the time they are
// used.
void AiChatState::ask(QList<ChatTurn> asked) {
  if (!model || !model->diagramId()) {
    error = L(QStringLiteral("다이어그램을 연 뒤 보낼 수 있습니다."));
    failed = asked;
    emit changed();
    return;
  }
  busy = true;
  error.reset();
  failed.reset();
  nlohmann::json messages = nlohmann::json::array();
  for (const auto& m : history(asked)) messages.push_back(m);
  const nlohmann::json chat = {{"chatId", chatId ? nlohmann::json(chatId->toStdString()) : nlohmann::json(nullptr)},
                               {"projectKey", projectKey().toStdString()},
                               {"diagramId", model->diagramId()->toStdString()}};
  progress.reset();
  progressBlocks.clear();
  // The start time also identifies the question: progress reports compare it to tell whether they
  // still belong to the one running.
  askedAt = QDateTime::currentDateTime();
  emit changed();
  asking(shared_from_this(), std::move(asked), std::move(messages), providerId, chat, key(), *model->diagramId());
}

// Static, with its parameters held by value in the coroutine frame. The shared pointer among them
// keeps the state alive until the answer is stored, even if the panel is gone.
QCoro::Task<void> AiChatState::asking(std::shared_ptr<AiChatState> self, QList<ChatTurn> asked, nlohmann::json messages,
                                      QString provider, nlohmann::json chat, QString askingKey, QString diagram) {
  // Every failing exit goes through here, because busy must be cleared and the partial reply
  // removed. The whole asked list, question included, is left in failed.
  const auto failWith = [&](const QString& text) {
    self->error = text;
    self->failed = asked;
    self->busy = false;
    self->progress.reset();
    self->progressBlocks.clear();
    emit self->changed();
  };
  nlohmann::json context;
  try {
    if (!self->model) throw CoreEngine::Failure::script(L(QStringLiteral("엔진이 아직 준비되지 않았습니다.")));
    context = co_await AppModelAi::aiContext(*self->model, diagram);
  } catch (const CoreEngine::Failure& f) {
    failWith(L(QStringLiteral("다이어그램 내용을 AI 에 보낼 꼴로 만들지 못했습니다 — {0}"), f.description()));
    co_return;
  } catch (const std::exception& e) {
    failWith(L(QStringLiteral("다이어그램 내용을 AI 에 보낼 꼴로 만들지 못했습니다 — {0}"), QString::fromUtf8(e.what())));
    co_return;
  }
  const nlohmann::json body = {{"providerId", provider.toStdString()}, {"messages", messages}, {"context", context}, {"chat", chat}};
  // The progress callbacks hold the state weakly, so they do not extend its life themselves; each
  // locks it again before use.
  std::weak_ptr<AiChatState> weak = self;
  const QDateTime askedAt = self->askedAt;
  // Reports of this question only, and only while its conversation is on show: the partial
  // reply is read as markdown at most four times a second, however long it grows.
  const auto current = [askedAt, askingKey](const std::shared_ptr<AiChatState>& s) {
    return s && s->busy && s->askedAt == askedAt && s->key() == askingKey;
  };
  auto pacer = ReplyPacer::make([weak, current](QString text) -> QCoro::Task<void> {
    auto s = weak.lock();
    if (!current(s) || !s->model) co_return;
    const auto blocks = co_await AppModelAi::markdown(*s->model, text);
    // Checked again because the answer may have arrived, or the panel moved on, while the markdown
    // was being read. Late blocks would otherwise show as progress of something else.
    if (!current(s)) co_return;
    s->progressBlocks = MdBlock::of(blocks);
    emit s->changed();
  });
  KestrovaClient::AiProgressHandler onProgress = [weak, current, pacer](KestrovaClient::AiProgress report) -> QCoro::Task<void> {
    auto s = weak.lock();
    if (!current(s)) co_return;
    // Counters are updated with every report, while the text goes through the pacer because
    // reading it as markdown costs more as it grows.
    s->progress = report;
    emit s->changed();
    if (!report.reply.isEmpty()) pacer->offer(report.reply);
  };
  nlohmann::json answer;
  try {
    if (!self->model) throw ServerError::network(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
    answer = co_await AppModelAi::aiChat(*self->model, body, std::move(onProgress));
  } catch (...) {
    failWith(wordsOf(std::current_exception()));
    co_return;
  }
  ChatTurn reply;
  reply.role = QStringLiteral("assistant");
  reply.content = textIn(answer, "reply");
  reply.proposal = answer;
  if (const QString m = textIn(answer, "model"); !m.isEmpty()) reply.model = m;
  // The role has to be set before this, since decorate() returns at once for a user turn.
  co_await decorate(self->model, reply);
  const auto chatRecord = answer.is_object() ? answer.find("chat") : answer.end();
  if (chatRecord != answer.end() && chatRecord->is_object()) {
    // The server's turn numbers go to the question and the reply. applying() needs the reply's
    // number to record a result, and skips the server when there is none.
    if (!asked.isEmpty()) asked.last().n = numberIn(*chatRecord, "userTurn");
    reply.n = numberIn(*chatRecord, "answerTurn");
  }
  asked << reply;
  // Taken after the last await before storing, so it tells what is on show now and not what was
  // when the question was asked.
  const bool here = self->key() == askingKey;
  // An answer that comes back after the panel moved on belongs to the conversation it was asked in.
  if (here) self->turns = asked;
  if (chatRecord != answer.end() && chatRecord->is_object()) {
    if (const QString id = textIn(*chatRecord, "chatId"); !id.isEmpty()) {
      if (here) self->chatId = id;
      keptChat().insert(askingKey, id);
    }
  }
  store(askingKey, asked);
  self->busy = false;
  self->progress.reset();
  self->progressBlocks.clear();
  emit self->changed();
  // The answer may have created or changed a chat, so a list that is open is fetched again.
  if (self->listOpen) co_await self->list();
}

// Fills in the parts a turn needs for display: markdown blocks and, with a proposal, its card. The
// turn is a reference, so the caller must await this while the turn lives. The model is tested
// again after the first await because the window may have closed.
QCoro::Task<void> AiChatState::decorate(QPointer<AppModel> model, ChatTurn& turn) {
  if (!model || turn.user()) co_return;
  const auto blocks = co_await AppModelAi::markdown(*model, turn.content);
  turn.blocks = MdBlock::of(blocks);
  if (turn.proposal && model) turn.card = co_await AppModelAi::proposalCard(*model, *turn.proposal);
}

// The project key can be a plain project name, so both values are escaped before they are joined
// into the query.
QString AiChatState::listPath(const QString& project, const QString& diagram) {
  return QStringLiteral("/ai/chats?project=") + KestrovaClient::escaped(project, {}) + QStringLiteral("&diagram=") +
         KestrovaClient::escaped(diagram, {});
}

// Returns nullopt without a diagram and an empty list when the call fails. Neither sets an error,
// and arrive() treats both as having no saved chat to open.
QCoro::Task<std::optional<QList<nlohmann::json>>> AiChatState::list() {
  auto self = shared_from_this();
  if (!model || !model->diagramId()) co_return std::nullopt;
  QList<nlohmann::json> found;
  try {
    const auto client = needClient(model);
    found = itemsOf(co_await client->call(QStringLiteral("GET"), listPath(projectKey(), *model->diagramId())));
  } catch (...) {
    found.clear();
  }
  chats = found;
  emit changed();
  co_return found;
}

QCoro::Task<void> AiChatState::open(QString id) {
  auto self = shared_from_this();
  QList<ChatTurn> opened;
  try {
    const auto client = needClient(model);
    const auto items = itemsOf(co_await client->call(QStringLiteral("GET"), QStringLiteral("/ai/chats/") + KestrovaClient::segment(id)));
    for (const auto& item : items) {
      // Turns are collected and decorated in a separate list, so a failure at any one of them
      // leaves the conversation on show unchanged.
      ChatTurn t = turnOf(item);
      co_await decorate(model, t);
      opened << t;
    }
  } catch (...) {
    error = L(QStringLiteral("대화를 불러오지 못했습니다: {0}"), wordsOf(std::current_exception()));
    emit changed();
    co_return;
  }
  chatId = id;
  turns = opened;
  store(key(), opened);
  keptChat().insert(key(), id);
  error.reset();
  failed.reset();
  listOpen = false;
  emit changed();
}

// Deletes in two steps: the first call only marks the id, and a second call with the same id
// deletes it. Calling with another id moves the mark there.
QCoro::Task<void> AiChatState::remove(QString id) {
  auto self = shared_from_this();
  if (deleting != id) {
    deleting = id;
    emit changed();
    co_return;
  }
  deleting.reset();
  try {
    const auto client = needClient(model);
    co_await client->call(QStringLiteral("DELETE"), QStringLiteral("/ai/chats/") + KestrovaClient::segment(id));
  } catch (...) {
    error = L(QStringLiteral("지우지 못했습니다: {0}"), wordsOf(std::current_exception()));
    emit changed();
    co_return;
  }
  if (chatId == id) {
    chatId.reset();
    turns.clear();
    // As in fresh(), the empty entry stops arrive() from opening another saved chat in place of
    // the deleted one.
    store(key(), {});
    keptChat().remove(key());
  }
  emit changed();
  co_await list();
}

void AiChatState::toggleList() {
  listOpen = !listOpen;
  deleting.reset();
  if (listOpen) {
    // Unset means not loaded yet, as opposed to the empty list that list() leaves when nothing was
    // found.
    chats.reset();
    // The lambda captures nothing and takes the state as a parameter, because the parameter is
    // copied into the coroutine frame while captures would die with the temporary lambda.
    [](std::shared_ptr<AiChatState> s) -> QCoro::Task<void> { co_await s->list(); }(shared_from_this());
  }
  emit changed();
}

// Does nothing for an unknown id or a turn without a proposal. The turn is copied before changed()
// is emitted, since a handler may alter turns and invalidate the iterator.
void AiChatState::apply(QUuid id) {
  const auto it = std::find_if(turns.begin(), turns.end(), [&](const ChatTurn& t) { return t.id == id; });
  if (it == turns.end() || !it->proposal) return;
  it->applied = L(QStringLiteral("적용하는 중…"));
  const ChatTurn copy = *it;
  keep();
  emit changed();
  applying(shared_from_this(), copy, chatId, key());
}

QCoro::Task<void> AiChatState::applying(std::shared_ptr<AiChatState> self, ChatTurn turn, std::optional<QString> chat,
                                        QString turnKey) {
  QString result;
  // The application's undo entry, when it made one: the command on top of the stack afterwards
  // that was not there before.
  const auto top = [&]() -> const void* {
    if (!self->model) return nullptr;
    const QUndoStack& stack = self->model->undoStack();
    return stack.index() > 0 ? stack.command(stack.index() - 1) : nullptr;
  };
  const void* before = top();
  if (self->model) result = co_await AppModelAi::applyProposal(*self->model, *turn.proposal);
  // If the application pushed a command, the top differs and becomes the turn's undo entry. If the
  // top is the same, the entry is null and followUndo() skips this turn.
  const void* entry = top() != before ? top() : nullptr;
  // The result goes to the turn that was applied, in the conversation it belongs to, whatever
  // the panel shows by now.
  const auto mark = [&](QList<ChatTurn>& list) {
    for (ChatTurn& t : list)
      if (t.id == turn.id) {
        t.applied = result;
        t.undoEntry = entry;
        t.undone.reset();
        return true;
      }
    return false;
  };
  if (mark(self->turns)) self->keep();
  // Only a conversation still kept is marked: a made-up empty one would hide the saved chat.
  if (const auto held = kept().find(turnKey); held != kept().end()) mark(*held);
  emit self->changed();
  // Without a chat id or turn number there is no server record to address, so the result stays
  // local.
  if (!chat || !turn.n) co_return;
  try {
    const auto client = needClient(self->model);
    nlohmann::json body = {{"applied", result.toStdString()}};
    const QString path = QStringLiteral("/ai/chats/") + KestrovaClient::segment(*chat) + QStringLiteral("/turns/") + QString::number(*turn.n);
    // A failure here is ignored: the proposal has already been handled and the local turn holds
    // its result, so no error is shown for it.
    co_await client->call(QStringLiteral("PUT"), path, std::move(body));
  } catch (...) {
  }
}

// Turns a saved record into a ChatTurn. Any role but "user", a missing one included, becomes the
// assistant, and a record without a body still yields its text.
ChatTurn AiChatState::turnOf(const nlohmann::json& saved) {
  ChatTurn t;
  t.role = textIn(saved, "role") == QStringLiteral("user") ? QStringLiteral("user") : QStringLiteral("assistant");
  t.content = textIn(saved, "content");
  const QDateTime at = QDateTime::fromString(textIn(saved, "at"), Qt::ISODateWithMs);
  // Only a time with a fraction is taken: one ending in 10:00:00.123Z sets it, one ending in
  // 10:00:00Z leaves the default.
  if (at.isValid() && textIn(saved, "at").contains(QLatin1Char('.'))) t.at = at;
  t.n = numberIn(saved, "turn");
  const auto body = saved.is_object() ? saved.find("body") : saved.end();
  if (body == saved.end() || !body->is_object()) return t;
  if (t.user()) {
    if (const auto a = body->find("attachments"); a != body->end() && a->is_array())
      for (const auto& file : *a)
        if (file.is_object()) t.files << ChatFile::fromHistory(file);
    return t;
  }
  if (const QString m = textIn(*body, "model"); !m.isEmpty()) t.model = m;
  if (const auto a = body->find("applied"); a != body->end() && a->is_string()) t.applied = QString::fromStdString(a->get<std::string>());
  const auto p = body->find("proposal");
  if (p != body->end() && p->is_object()) {
    nlohmann::json ops = nlohmann::json::array();
    if (const auto o = p->find("operations"); o != p->end() && o->is_array())
      for (const auto& op : *o)
        if (op.is_object()) ops.push_back(op);
    // Rebuilt with the field names that asking() reads from a live answer, so decorate() and
    // apply() handle saved and new proposals alike. Operations that are not objects are gone by
    // now, and a missing "dropped" counts as 0.
    t.proposal = nlohmann::json{{"reply", t.content.toStdString()},
                                {"ddl", textIn(*p, "ddl").toStdString()},
                                {"operations", ops},
                                {"dropped", p->contains("dropped") ? (*p)["dropped"] : nlohmann::json(0)},
                                {"model", t.model ? nlohmann::json(t.model->toStdString()) : nlohmann::json()}};
  }
  return t;
}

// Gives the time of day for today and month and day otherwise. Both moments are converted to local
// time first, so "today" follows the user's midnight and not that of UTC. Missing or unreadable
// text gives an empty string.
QString AiChatState::when(const std::optional<QString>& text, const QDateTime& now) {
  if (!text || text->isEmpty()) return {};
  QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
  if (!at.isValid()) at = QDateTime::fromString(*text, Qt::ISODate);
  if (!at.isValid()) return {};
  const QDateTime local = at.toLocalTime();
  if (local.date() == now.toLocalTime().date()) return Words::locale().toString(local.time(), QLocale::ShortFormat);
  return L(QStringLiteral("{0}월 {1}일"), local.date().month(), local.date().day());
}

QString AiChatState::progressWords(const std::optional<KestrovaClient::AiProgress>& progress, const QDateTime& askedAt,
                                   const QDateTime& at) {
  // Whole seconds, cut down: 2999 ms shows 2. The lower bound of 0 covers a clock that was set
  // back after the question was asked.
  const qint64 seconds = std::max<qint64>(0, askedAt.msecsTo(at) / 1000);
  const QLocale locale;
  if (progress && progress->writing)
    return L(QStringLiteral("답을 쓰는 중 · {0}자 · {1}초"), locale.toString(progress->chars), locale.toString(seconds));
  return L(QStringLiteral("생각하는 중 · {0}초"), locale.toString(seconds));
}

QString AiChatState::progressWords(const QDateTime& at) const { return progressWords(progress, askedAt, at); }
