// The descriptions of the open project's diagrams: which diagrams have one, reading, parsing,
// comparing and storing them, the pane beside the diagram and the separate description window.
#include "Window/AppModel.h"

#include "Bridge/Gzip.h"
#include "Docs/MdBlock.h"

#include "KestrovaServer/Words.h"

#include <QScreen>

QCoro::Task<void> AppModel::refreshDocs() {
  QPointer<AppModel> self(this);
  QSet<QString> ids;
  if (opened_ && engine_) {
    const auto engine = engine_;
    try {
      auto listing = engine->group(QStringLiteral("docs"), QStringLiteral("list"));
      const auto text = co_await listing;
      const auto parsed = text ? nlohmann::json::parse(text->toStdString(), nullptr, false) : nlohmann::json();
      if (parsed.is_array() && std::all_of(parsed.begin(), parsed.end(), [](const auto& v) { return v.is_string(); }))
        for (const auto& v : parsed) ids.insert(QString::fromStdString(v.template get<std::string>()));
    } catch (...) {
    }
    if (!self) co_return;
  }
  if (ids != docIds_) {
    docIds_ = std::move(ids);
    emit docIdsChanged();
  }
  ++docTick_;
  emit docTickChanged();
}

void AppModel::setDocShown(bool value) {
  if (docShown_ == value) return;
  docShown_ = value;
  emit docShownChanged();
}

void AppModel::setDocWindowPin(std::optional<QString> value) {
  if (docWindowPin_ == value) return;
  docWindowPin_ = std::move(value);
  emit docWindowPinChanged();
}

void AppModel::setDocWindowShown(bool value) {
  if (docWindowShown_ == value) return;
  docWindowShown_ = value;
  emit docWindowShownChanged();
}

void AppModel::toggleDoc(std::optional<QString> id) {
  const std::optional<QString> target = id ? id : diagramId_;
  const bool moves = target && target != diagramId_;
  if (docWindowShown_) {
    if (moves) setDiagramId(target);
    setDocWindowPin(std::nullopt);
    return;
  }
  if (docShown_) {
    if (moves) setDiagramId(target);
    else setDocShown(false);
    return;
  }
  if (moves) setDiagramId(target);
  setDocShown(true);
}

void AppModel::openDocWindow() {
  if (docWindow_) {
    docWindow_->show();
    docWindow_->raise();
    docWindow_->activateWindow();
    return;
  }
  if (!docWindowMaker) return;
  QWidget* w = docWindowMaker(*this);
  if (!w) return;
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setWindowTitle(L(QStringLiteral("설명서")));
  w->resize(560, 820);
  // Beside the project window, sharing its top edge and pulled back inside the screen. A Wayland
  // compositor places top-level windows itself and ignores this.
  if (window && window->screen()) {
    const QRect frame = window->frameGeometry();
    const QRect screen = window->screen()->availableGeometry();
    w->move(std::min(frame.right() + 1 + 12, screen.right() + 1 - 560), frame.top());
  }
  QPointer<AppModel> self(this);
  connect(w, &QObject::destroyed, this, [self] {
    if (self) self->docWindowClosed();
  });
  docWindow_ = w;
  setDocWindowShown(true);
  setDocShown(false);
  w->show();
  w->raise();
  w->activateWindow();
}

void AppModel::docWindowClosed() {
  docWindow_.clear();
  setDocWindowShown(false);
  setDocWindowPin(std::nullopt);
}

bool AppModel::openDiagramNamed(const QString& name) {
  // White space other than line breaks is trimmed from both ends.
  qsizetype from = 0, to = name.size();
  const auto blank = [&](QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'); };
  while (from < to && blank(name[from])) ++from;
  while (to > from && blank(name[to - 1])) --to;
  const QString wanted = name.mid(from, to - from);
  const QList<CoreEngine::DiagramInfo> none;
  const auto& diagrams = opened_ ? opened_->diagrams : none;
  for (const auto& d : diagrams)
    if (d.name == wanted) {
      setDiagramId(d.id);
      return true;
    }
  for (const auto& d : diagrams)
    if (d.name.compare(wanted, Qt::CaseInsensitive) == 0 || QString::localeAwareCompare(d.name.toLower(), wanted.toLower()) == 0) {
      setDiagramId(d.id);
      return true;
    }
  setError(L(QStringLiteral("이 프로젝트에 「{0}」 다이어그램이 없습니다"), wanted));
  return false;
}

std::optional<QString> AppModel::unpack(const QByteArray& data) {
  const auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
  // The core refuses members that claim more; a member that inflates further is not read.
  const auto inflated = Gzip::gunzip(decoded.decoded, qsizetype(16) * 1024 * 1024);
  if (!inflated) return std::nullopt;
  return QString::fromUtf8(*inflated);
}

std::optional<nlohmann::json> AppModel::packDoc(const QString& text, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  QString normal = text;
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (normal.trimmed().isEmpty()) return nlohmann::json();
  const auto packed = Gzip::compress(normal.toUtf8());
  if (!packed) return std::nullopt;
  if (packed->size() > 1048576) {
    if (tooLarge) *tooLarge = true;
    return std::nullopt;
  }
  return nlohmann::json{{"$bytes", packed->toBase64().toStdString()}};
}

QCoro::Task<std::optional<QString>> AppModel::docText(QString id) {
  const auto engine = engine_;
  if (!engine) co_return std::nullopt;
  std::optional<QByteArray> answer;
  try {
    CoreArgs args{CoreArg(id)};
    answer = co_await engine->group(QStringLiteral("docs"), QStringLiteral("gz"), std::move(args));
  } catch (...) {
  }
  if (!answer) co_return std::nullopt;
  co_return unpack(*answer);
}

QCoro::Task<QList<MdBlock>> AppModel::docBlocks(QString text) {
  const auto engine = engine_;
  if (engine) {
    try {
      CoreArgs args{CoreArg(text)};
      const auto answer = co_await engine->group(QStringLiteral("docs"), QStringLiteral("blocks"), std::move(args));
      if (answer) {
        const auto parsed = nlohmann::json::parse(answer->toStdString(), nullptr, false);
        if (parsed.is_array() && std::all_of(parsed.begin(), parsed.end(), [](const auto& v) { return v.is_object(); }))
          co_return MdBlock::of(parsed);
      }
    } catch (...) {
    }
  }
  co_return QList<MdBlock>{MdBlock::plain(text)};
}

QCoro::Task<std::optional<std::optional<QString>>> AppModel::comparedDoc(QString id) {
  const auto engine = engine_;
  if (!compared_ || !engine) co_return std::nullopt;
  std::optional<QByteArray> answer;
  try {
    CoreArgs args{CoreArg(id)};
    answer = co_await engine->group(QStringLiteral("docs"), QStringLiteral("comparedGz"), std::move(args));
  } catch (...) {
    co_return std::nullopt;
  }
  if (!answer) co_return std::nullopt;
  if (*answer == "none") co_return std::optional<QString>();
  co_return std::optional<QString>(unpack(*answer));
}

QCoro::Task<QList<std::pair<QString, QString>>> AppModel::docDiff(QString before, QString after) {
  QList<std::pair<QString, QString>> out;
  const auto engine = engine_;
  if (!engine) co_return out;
  try {
    CoreArgs args{CoreArg(before), CoreArg(after)};
    const auto answer = co_await engine->group(QStringLiteral("docs"), QStringLiteral("diff"), std::move(args));
    if (!answer) co_return out;
    const auto parsed = nlohmann::json::parse(answer->toStdString(), nullptr, false);
    if (!parsed.is_array() || !std::all_of(parsed.begin(), parsed.end(), [](const auto& v) { return v.is_object(); }))
      co_return out;
    for (const auto& o : parsed) {
      const auto t = o.find("t");
      const auto line = o.find("line");
      out.append({t != o.end() && t->is_string() ? QString::fromStdString(t->template get<std::string>()) : QStringLiteral("same"),
                  line != o.end() && line->is_string() ? QString::fromStdString(line->template get<std::string>()) : QString()});
    }
  } catch (...) {
  }
  co_return out;
}

QCoro::Task<bool> AppModel::saveDoc(QString id, QString text) {
  bool tooLarge = false;
  auto value = packDoc(text, &tooLarge);
  if (!value) {
    if (tooLarge) setError(L(QStringLiteral("설명서가 너무 큽니다 — 압축해서 1 MB 까지입니다.")));
    co_return false;
  }
  if (!edits.run) co_return false;
  CoreEngine::EditArgs args{nlohmann::json(id.toStdString()), std::move(*value)};
  const auto applied = co_await edits.run(QStringLiteral("setDiagramDoc"), std::move(args));
  co_return applied.has_value();
}
