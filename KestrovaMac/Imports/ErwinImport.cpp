/*
 * Reads an ERwin file into the core, then builds a new server project from what the core holds of
 * it. read() leaves a summary for the sheet, and run() takes the user's answer from there. run()
 * alternates queries, which go to the engine, with edits, which go through the window's own
 * pipeline one at a time. The window can close during each wait, so guarded pointers are tested
 * again afterwards. importing_ and stepping_ together let the import's edits pass while others are
 * refused.
 */
#include "Imports/ErwinImport.h"

#include "Bridge/CoreErwin.h"
#include "Canvas/DiagramCanvas.h"
#include "Window/AppModel.h"
#include "KestrovaServer/Words.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <QCoro/QCoroTimer>

namespace {

constexpr qint64 kMostBytes = 64LL * 1024 * 1024;

// A finished message that ends the import.
struct Stop {
  QString words;
};

nlohmann::json list(const nlohmann::json& answer) { return answer.is_array() ? answer : nlohmann::json::array(); }

// The file's name without its last extension, trimmed of spaces and tabs; "ERwin" when none is left.
QString projectName(const QString& fileName) {
  // Only a dot past the first character cuts: "shop.v2.erwin" becomes "shop.v2", while ".erwin"
  // stays whole.
  QString base = fileName;
  const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) base.truncate(dot);
  qsizetype from = 0, to = base.size();
  while (from < to && (base[from] == u' ' || base[from] == u'\t')) ++from;
  while (to > from && (base[to - 1] == u' ' || base[to - 1] == u'\t')) --to;
  base = base.mid(from, to - from);
  return base.isEmpty() ? QStringLiteral("ERwin") : base;
}

} // namespace

ErwinImport::ErwinImport(AppModel& model) : QObject(&model), model_(&model) {}

// The import is a direct child of the model and is found by its type, so the model needs no member
// for it and deletes it with its other children.
ErwinImport& ErwinImport::of(AppModel& model) {
  if (auto* found = model.findChild<ErwinImport*>(QString(), Qt::FindDirectChildrenOnly)) return *found;
  return *new ErwinImport(model);
}

// Only looks for an import and does not create one: a window that has never imported refuses
// nothing.
bool ErwinImport::refuses(const AppModel& model) {
  const auto* found = model.findChild<ErwinImport*>(QString(), Qt::FindDirectChildrenOnly);
  return found && found->importing_ && !found->stepping_;
}

void ErwinImport::setAsk(std::optional<ErwinAsk> value) {
  // Equality includes the id, which is new for each summary, so reading the same file twice still
  // counts as a change and emits the signal.
  if (ask_ == value) return;
  ask_ = std::move(value);
  emit askChanged();
}

QCoro::Task<void> ErwinImport::read(QString path) {
  if (!model_) co_return;
  AppModel& m = *model_;
  if (!m.account().client()) {
    m.setError(L(QStringLiteral("로그인한 뒤 ERwin 파일을 가져올 수 있습니다 — 서버에 새 프로젝트로 만듭니다.")));
    co_return;
  }
  QPointer<ErwinImport> self(this);
  const QString fileName = QFileInfo(path).fileName();
  nlohmann::json answer;
  try {
    const auto engine = co_await m.readyEngine();
    if (!self) co_return;
    // Refused before anything is read: the whole file goes through the core in one piece.
    if (QFileInfo(path).size() > kMostBytes) {
      m.setError(fileName + QStringLiteral(": ") + L(QStringLiteral("ERwin 파일이 64 MiB 를 넘어 읽지 않습니다.")));
      co_return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw CoreEngine::Failure::script(file.errorString());
    // Asks for one byte more than the limit, so that a file that grew after the size test above is
    // noticed and not silently cut at 64 MiB.
    QByteArray bytes = file.read(kMostBytes + 1);
    if (bytes.size() > kMostBytes) {
      m.setError(fileName + QStringLiteral(": ") + L(QStringLiteral("ERwin 파일이 64 MiB 를 넘어 읽지 않습니다.")));
      co_return;
    }
    answer = co_await CoreErwin::read(engine, std::move(bytes));
  } catch (...) {
    if (self && model_) model_->setError(fileName + QStringLiteral(": ") + AppModel::words(std::current_exception()));
    co_return;
  }
  if (!self || !model_) co_return;
  // The core can also report a failure inside a normal answer; it is shown with the file's name
  // and no summary is kept.
  if (answer.contains("error") && answer["error"].is_string()) {
    model_->setError(fileName + QStringLiteral(": ") + QString::fromStdString(answer["error"].get<std::string>()));
    co_return;
  }
  // Set before the dialog is asked for, because the sheet's constructor copies the summary that is
  // waiting at that moment.
  setAsk(ErwinAsk(fileName, answer));
  // The sheet is the window's dialog; a summary that replaces a shown one closes that sheet first.
  model_->setDialog(QStringLiteral("erwin"));
}

QCoro::Task<void> ErwinImport::run(ErwinAsk ask, bool udps) {
  // The summary is answered now; the rest of the work uses the copy passed in as ask.
  setAsk(std::nullopt);
  if (!model_ || !model_->engine()) co_return;
  QPointer<AppModel> self = model_;
  QPointer<ErwinImport> me(this);
  const QString name = projectName(ask.fileName);
  // newProject opens the server project it made in the window; anything else (cancelled, failed,
  // superseded) leaves the window as it was and the import ends.
  const QString before = self->opened() ? self->opened()->id : QString();
  // Named outside the co_await: g++ 12 destroys a conditional's temporary in one twice.
  const QString firstDiagram = ask.areas.isEmpty() ? QStringLiteral("ERD") : ask.areas.front();
  co_await self->newProject(name, 256, name, firstDiagram);
  // A new project shows by an id different from the one before, together with a server revision.
  // At least one diagram is needed too, as the first one receives the whole import.
  if (!self || !me || !self->opened() || !self->opened()->revision || self->opened()->id == before ||
      self->opened()->diagrams.isEmpty() || !self->engine())
    co_return;
  const auto engine = self->engine();
  const QString first = self->opened()->diagrams.front().id;
  // diagrams[k] belongs to ask.areas[k]: the first diagram stands for area 0, and the loop below
  // adds the others from 1 in order or stops the import. Without areas there is still this one
  // diagram.
  QStringList diagrams{first};
  // Taken once, so that each new busy text carries the start of the whole import and not of its
  // own step.
  const QDateTime since = QDateTime::currentDateTimeUtc();
  const auto busy = [&](const QString& text) { self->setTidying(AppModel::Busy{text, since}); };

  // A query of the core: its answer as JSON (a bare value allowed); none throws a Stop.
  const auto value = [engine](QString op, CoreArgs args) -> QCoro::Task<nlohmann::json> {
    const auto text = co_await engine->group(QStringLiteral("imports"), op, std::move(args));
    if (!text) throw Stop{L(QStringLiteral("{0} — 답이 없습니다"), op)};
    co_return nlohmann::json::parse(text->toStdString());
  };
  // An edit through the window's pipeline, past the refusal of other edits; none throws a Stop with
  // the pipeline's own text.
  const auto step = [self, me](QString op, CoreEngine::EditArgs args) -> QCoro::Task<CoreEngine::Applied> {
    // The words may stay empty: with the window or the import gone, run() returns before it would
    // show them.
    if (!self || !me) throw Stop{};
    if (!self->editing()) self->setEditing(true);
    // The window's run() checks the refusal before its first wait: only this edit passes.
    me->stepping_ = true;
    // A QCoro task starts running at the call, so the refusal check is already behind it when the
    // flag drops on the next line. Keeping the flag up across the co_await would let foreign edits
    // through as well.
    auto pending = self->run(op, std::move(args));
    me->stepping_ = false;
    auto applied = co_await pending;
    if (!self) throw Stop{};
    if (!applied) throw Stop{self->error().value_or(L(QStringLiteral("{0} 을(를) 하지 못했습니다"), op))};
    co_return std::move(*applied);
  };

  // Raised only once the new project is open, and lowered after the try block whether the steps
  // succeeded or threw.
  importing_ = true;
  std::optional<QString> failed;
  try {
    busy(L(QStringLiteral("ERwin — 테이블 {0}개 · 관계 {1}개를 넣는 중…"), QString::number(ask.tables), QString::number(ask.foreignKeys)));
    CoreArgs parsedArgs{nlohmann::json(udps)};
    // The user's choice about the user-defined attributes enters here and is part of the parsed
    // content that the next edit imports.
    const nlohmann::json parsed = co_await value(QStringLiteral("erwinParsed"), std::move(parsedArgs));
    CoreEngine::EditArgs importArgs{first.toStdString(), parsed};
    co_await step(QStringLiteral("importParsed"), std::move(importArgs));

    for (qsizetype i = 1; i < ask.areas.size(); ++i) {
      const QString& area = ask.areas[i];
      if (!self || !me) co_return;
      busy(L(QStringLiteral("ERwin — 주제 영역 {0} / {1} 「{2}」…"), QString::number(i + 1), QString::number(ask.areas.size()), area));
      CoreArgs newArgs{first, nlohmann::json(i)};
      const nlohmann::json request = co_await value(QStringLiteral("erwinNewDiagram"), std::move(newArgs));
      CoreEngine::EditArgs addArgs{request};
      const auto made = co_await step(QStringLiteral("addDiagram"), std::move(addArgs));
      const auto* rest = made.rest ? made.rest->object() : nullptr;
      // The default iterator is only a filler for a missing object; the next line tests rest
      // before it compares.
      const auto found = rest ? rest->find(QStringLiteral("diagramId")) : JSONValue::Object::const_iterator();
      const QString* id = rest && found != rest->end() ? found->second.string() : nullptr;
      if (!id) throw Stop{L(QStringLiteral("「{0}」 다이어그램을 만들지 못했습니다"), area)};
      diagrams << *id;
      CoreArgs areaArgs{first, nlohmann::json(i)};
      const nlohmann::json ids = list(co_await value(QStringLiteral("erwinAreaShapes"), std::move(areaArgs)));
      // An area without shapes keeps its empty diagram, which is already in the list, so the
      // indexes still match.
      if (ids.empty()) continue;
      CoreEngine::EditArgs copyArgs{first.toStdString(), ids};
      const auto copied = co_await step(QStringLiteral("copyTables"), std::move(copyArgs));
      if (!copied.rest) continue;
      CoreEngine::EditArgs pasteArgs{id->toStdString(), copied.rest->any(), nullptr};
      co_await step(QStringLiteral("pasteViews"), std::move(pasteArgs));
    }

    // Views leave the first diagram only after the last copy, because each copyTables above takes
    // its tables from there.
    CoreArgs leavingArgs{first};
    const nlohmann::json leaving = list(co_await value(QStringLiteral("erwinLeaving"), std::move(leavingArgs)));
    CoreEngine::EditArgs removeArgs{first.toStdString(), leaving};
    if (!leaving.empty()) co_await step(QStringLiteral("removeViews"), std::move(removeArgs));

    for (qsizetype k = 0; k < diagrams.size(); ++k) {
      const QString& diagram = diagrams[k];
      busy(L(QStringLiteral("ERwin — 「{0}」 테이블을 ERwin 자리로 옮기고 관계선을 정리하는 중…"),
             k < ask.areas.size() ? ask.areas[k] : QStringLiteral("ERD")));
      CoreArgs movesArgs{diagram, nlohmann::json(k)};
      const nlohmann::json moves = list(co_await value(QStringLiteral("erwinMoves"), std::move(movesArgs)));
      // k is also the area's index for the core. Tables move first, then the generalization lines
      // are added, and the tidying of lines comes last so that it meets the final places and
      // lines.
      CoreEngine::EditArgs arrangeArgs{diagram.toStdString(), moves, nlohmann::json::array(), true};
      if (!moves.empty()) co_await step(QStringLiteral("arrange"), std::move(arrangeArgs));
      CoreArgs pairsArgs{diagram};
      const nlohmann::json pairs = list(co_await value(QStringLiteral("erwinGeneralizations"), std::move(pairsArgs)));
      for (const auto& pair : pairs) {
        // An entry that is not a pair of two strings is skipped and does not end the import.
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) continue;
        CoreEngine::EditArgs lineArgs{diagram.toStdString(), "Generalization", pair[0], pair[1]};
        co_await step(QStringLiteral("addSimpleRelationship"), std::move(lineArgs));
      }
      CoreArgs tidyAsk{diagram};
      // Only a JSON true allows the tidying; null or another kind of answer counts as no.
      const bool tidy = co_await value(QStringLiteral("erwinCanTidy"), std::move(tidyAsk)) == true;
      CoreEngine::EditArgs tidyArgs{diagram.toStdString(), "lines"};
      if (tidy) co_await step(QStringLiteral("tidy"), std::move(tidyArgs));
    }
  } catch (const Stop& stop) {
    failed = stop.words;
  } catch (...) {
    failed = AppModel::words(std::current_exception());
  }
  if (me) importing_ = false;
  if (!self || !me) co_return;
  // Steps already applied are not taken back here: the new project stays open with what it has
  // received, and the error says that the import is incomplete.
  if (failed) {
    self->setError(L(QStringLiteral("ERwin 파일을 다 넣지 못했습니다: {0}"), *failed));
    self->setTidying(std::nullopt);
    co_return;
  }

  self->setDiagramId(first);
  co_await QCoro::sleepFor(std::chrono::milliseconds(300));
  if (!self) co_return;
  if (self->canvas) self->canvas->fit();
  QString summary = L(QStringLiteral("ERwin 파일을 가져왔습니다."));
  // The content is already in place, so a failure of this query is ignored and the plain sentence
  // above is shown.
  try {
    CoreArgs doneArgs{nlohmann::json(diagrams.size())};
    const nlohmann::json done = co_await value(QStringLiteral("erwinDone"), std::move(doneArgs));
    if (done.is_string()) summary = QString::fromStdString(done.get<std::string>());
  } catch (...) {
  }
  if (!self) co_return;
  self->say(L(QStringLiteral("{0} .kest 로 저장할 곳을 고르세요."), summary));
  // The busy cover goes before saveCopy(), which the message has just told the user to answer.
  self->setTidying(std::nullopt);
  co_await self->saveCopy();
}
