/*
 * Holds stateless helpers for editing: refusal texts, the upload name, a lenient reader of server
 * answers, and builders that turn tool events and ids into JSON. The request builders share one
 * start, the tool's kind, and add geometry or connection ends to it.
 */
#include "Edit/EditRules.h"

#include "Edit/RoundAway.h"

#include "Bridge/JSONWriter.h"

#include "KestrovaServer/Words.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace EditRules {

// Assumes the edit was already refused: with all rights in place it still gives a reason, that the
// view mode is on.
QString notEditable(const Admission& a) {
  if (!a.signedIn) return L(QStringLiteral("편집은 서버에 로그인해야 할 수 있습니다 — 편집 계산은 서버가 합니다"));
  if (a.readOnlyCopy)
    return L(QStringLiteral(
        "이 파일은 다른 창에도 열려 있어 이 창에서는 보기만 합니다 — 함께 고치려면 서버에 올려 두 창에서 여세요"));
  if (a.mayEdit) return L(QStringLiteral("보기 모드입니다 — 툴바의 「편집」(⌥⇧E)을 켜면 고칠 수 있습니다"));
  return L(QStringLiteral("이 프로젝트는 보기만 할 수 있습니다(공유 권한)"));
}

QString uploadingNotice() { return L(QStringLiteral("편집할 작업 사본을 서버에 올리는 중…")); }

QString scratchName(const OpenedProject& opened) {
  // Without a revision the id is read as a path and its last part is kept, extension included.
  // Otherwise each run of the listed characters becomes one underscore: "a/b:*c" gives
  // "a_b_c.vpp".
  if (!opened.revision) return QFileInfo(opened.id).fileName();
  static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|]+)"));
  return QString(opened.name).replace(unsafe, QStringLiteral("_")) + QStringLiteral(".vpp");
}

Answer Answer::of(const QByteArray& bytes) {
  Answer out;
  // Parsing without exceptions: malformed bytes give a discarded value, which is no object, and
  // the answer stays empty.
  const auto data = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (!data.is_object()) return out;
  if (const auto it = data.find("revision"); it != data.end() && it->is_number_integer())
    out.revision = it->get<std::int64_t>();
  // Only presence counts, so even a change of false sets the flag.
  if (const auto it = data.find("change"); it != data.end() && !it->is_null()) out.change = true;
  return out;
}

nlohmann::json point(const QPointF& p) { return {EditRules::roundAway(p.x()), EditRules::roundAway(p.y())}; }

namespace {
double hundredths(double v) { return std::round(v * 100) / 100; }
nlohmann::json kind(const ToolState& tool) { return {{"kind", tool.id.toStdString()}}; }
} // namespace

nlohmann::json connectRequest(const ToolState& tool, const QString& from, const QString& to, const QPointF& at) {
  nlohmann::json r = kind(tool);
  r["from"] = from.toStdString();
  r["to"] = to.toStdString();
  r["at"] = point(at);
  return r;
}

std::optional<nlohmann::json> createRequest(const ToolEvent& event, const ToolState& tool) {
  nlohmann::json r = kind(tool);
  switch (event.kind) {
  case ToolEvent::Place:
  case ToolEvent::Drop: r["at"] = point(event.point); return r;
  case ToolEvent::Area:
    r["at"] = point(event.point);
    r["size"] = {EditRules::roundAway(event.size.width()), EditRules::roundAway(event.size.height())};
    r["end"] = point(event.release);
    return r;
  case ToolEvent::Stroke: {
    // front and back need a point, so an empty stroke makes no request.
    if (event.points.isEmpty()) return std::nullopt;
    r["at"] = point(event.points.front());
    r["end"] = point(event.points.back());
    nlohmann::json path = nlohmann::json::array();
    // The path keeps two decimals where the ends go through roundAway: 12.346 becomes 12.35.
    for (const QPointF& p : event.points) path.push_back({hundredths(p.x()), hundredths(p.y())});
    r["path"] = std::move(path);
    return r;
  }
  case ToolEvent::Shape:
  case ToolEvent::Cancel: return std::nullopt;
  }
  return std::nullopt;
}

nlohmann::json idArray(const QStringList& ids) {
  // Made an array explicitly, so an empty list gives [] and not null.
  nlohmann::json out = nlohmann::json::array();
  for (const auto& id : ids) out.push_back(id.toStdString());
  return out;
}

std::optional<QString> idText(const QStringList& ids) {
  try {
    return QString::fromUtf8(JSONWriter::write(idArray(ids)));
  } catch (...) {
    return std::nullopt;
  }
}

} // namespace EditRules
