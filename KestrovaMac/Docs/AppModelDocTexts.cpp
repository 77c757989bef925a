// The texts of diagram descriptions as the docs subsystem reads them through the window's core:
// packing them for the core and back, parsing markdown, comparing with the held revision, and
// storing one as an edit. They use only the window's core (engine, compared revision, edit road).
#include "Window/AppModel.h"

#include "Bridge/Gzip.h"
#include "Views/MdBlock.h"

#include "KestrovaServer/Words.h"

// The text of a description as it crosses from the core (base64 of one gzip member); none for
// anything that is not that, or that inflates past 16 MiB.
std::optional<QString> AppModel::unpack(const QByteArray& data) {
  const auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
  // The core refuses members that claim more; a member that inflates further is not read.
  const auto inflated = Gzip::gunzip(decoded.decoded, qsizetype(16) * 1024 * 1024);
  if (!inflated) return std::nullopt;
  return QString::fromUtf8(*inflated);
}

// A description's text as it crosses to the core: {"$bytes": base64 of one gzip member}, or null
// for a blank text; none when it is too large (the message is in `tooLarge`) or packing failed.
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

// The stored description of a diagram; none when it has none or it cannot be read.
QCoro::Task<std::optional<QString>> AppModel::docText(QString id) {
  const auto engine = this->engine();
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

// Markdown parsed by the core; a single plain paragraph when the core cannot parse it.
QCoro::Task<QList<MdBlock>> AppModel::docBlocks(QString text) {
  const auto engine = this->engine();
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

// The held revision's description of a diagram: none when nothing is compared (or the core
// fails); a value without text when that revision has no description.
QCoro::Task<std::optional<std::optional<QString>>> AppModel::comparedDoc(QString id) {
  const auto engine = this->engine();
  if (!compared() || !engine) co_return std::nullopt;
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

// The lines of `before` and `after` merged, each with its kind ("same", "add", "del").
QCoro::Task<QList<std::pair<QString, QString>>> AppModel::docDiff(QString before, QString after) {
  QList<std::pair<QString, QString>> out;
  const auto engine = this->engine();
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

// Stores (or, for blank text, removes) a description as one edit; true when it was applied.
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
