/*
 * Turns a request to tidy a diagram into the edit's arguments and the texts shown around it, then
 * reads the answer back into a notice. call() builds a Call whose c4 flag notice() reads again to
 * pick its wording, and count() supplies numbers of the kind notice() prints. Nothing is
 * remembered between calls, so the same centre, centre name and mode must go to both call() and
 * notice() for their texts to agree.
 */
#include "Window/ArrangeRules.h"

#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

namespace ArrangeRules {

bool isC4(const std::optional<QString>& type) { return type && type->startsWith(QLatin1String("C4model")); }

bool canArrange(const std::optional<QString>& type, const QString& mode) {
  // A missing type is refused before the mode is looked at, even for lines. Past this, any mode
  // text other than "lines" meets the stricter test below.
  if (!type || *type == QLatin1String("InteractionDiagram")) return false;
  if (mode == QLatin1String("lines")) return true;
  return *type == QLatin1String("ERDiagram") || *type == QLatin1String("ClassDiagram") || isC4(type);
}

Call call(const QString& diagram, const std::optional<QString>& type, const QString& mode,
          const std::optional<QString>& centre, const QString& centreName, const QString& layout) {
  Call c;
  // Tidying only the lines of a C4 diagram leaves this false, so it takes the general wording and
  // arguments.
  c.c4 = mode == QLatin1String("tables") && isC4(type);
  const bool c4Layout = layout == QLatin1String("right") || layout == QLatin1String("grid") || layout == QLatin1String("radial");
  // An unknown layout becomes "down" for C4 only; the centre branch below passes the layout on
  // unchanged.
  const QString c4As = c4Layout ? layout : QStringLiteral("down");
  if (c.c4) {
    // The hub stays JSON null unless the layout is radial and a centre is given, which keeps the
    // layout in fourth place: a centre with "grid" sends diagram, "tables", null, "grid".
    nlohmann::json hub = nullptr;
    if (c4As == QLatin1String("radial") && centre) hub = centre->toStdString();
    c.args = {diagram.toStdString(), "tables", hub, c4As.toStdString()};
  } else if (centre) {
    // A centre implies moving tables, so "tables" is sent here whatever the mode says.
    c.args = {diagram.toStdString(), "tables", centre->toStdString(), layout.toStdString()};
  } else {
    c.args = {diagram.toStdString(), mode.toStdString()};
  }
  if (c.c4) {
    c.title = L(QStringLiteral("요소까지 정리"));
    c.busy = L(QStringLiteral("요소 배치와 관계선을 정리하는 중…"));
  } else if (centre) {
    c.title = L(QStringLiteral("「{0}」 중심으로 정리"), centreName);
    c.busy = L(QStringLiteral("「{0}」 둘레로 테이블 배치와 관계선을 정리하는 중…"), centreName);
  } else if (mode == QLatin1String("tables")) {
    c.title = L(QStringLiteral("테이블 배치까지 정리"));
    c.busy = L(QStringLiteral("테이블 배치와 관계선을 정리하는 중…"));
  } else {
    c.title = L(QStringLiteral("관계선 정리"));
    c.busy = L(QStringLiteral("관계선을 정리하는 중…"));
  }
  return c;
}

long long count(const std::optional<JSONValue>& rest, const char* key) {
  if (!rest || !rest->object()) return 0;
  const auto& o = *rest->object();
  const auto read = [&](const char* k) -> std::optional<long long> {
    const auto it = o.find(QString::fromLatin1(k));
    if (it == o.end() || !it->second.number()) return std::nullopt;
    return static_cast<long long>(*it->second.number());
  };
  // A present zero counts as an answer: tables 0 with moved 7 gives 0, while moved 7 alone gives
  // 7.
  if (QLatin1String(key) == QLatin1String("tables")) return read("tables").value_or(read("moved").value_or(0));
  return read(key).value_or(0);
}

QString notice(const Call& c, const std::optional<QString>& centre, const QString& centreName, const QString& mode,
               bool labelled, long long placed, long long routed) {
  const QString already = L(QStringLiteral("이미 정리돼 있습니다 — 바뀐 것이 없습니다."));
  if (c.c4) {
    if (!labelled) return already;
    return L(QStringLiteral("요소 배치와 관계선을 정리했습니다 — 요소 {0}개 · 선 {1}개. ⌘Z 로 되돌립니다."), placed, routed);
  }
  // No label means nothing was changed. The routed count then tells the two cases apart: 0 lines
  // reads as nothing to tidy, 3 lines as already tidy.
  if (!labelled) return routed <= 0 ? L(QStringLiteral("정리할 관계선이 없습니다.")) : already;
  const QString what = centre ? L(QStringLiteral("「{0}」 중심으로 테이블 배치와 관계선을"), centreName)
                       : mode == QLatin1String("tables") ? L(QStringLiteral("테이블 배치와 관계선을"))
                                                         : L(QStringLiteral("관계선을"));
  return L(QStringLiteral("{0} 정리했습니다 — 테이블 {1}개 · 선 {2}개. ⌘Z 로 되돌립니다."), what, placed, routed);
}

QString nameOf(const QString& label) {
  const int at = label.indexOf(QLatin1String(": "));
  // Skips the colon and the space. "Table: orders" has its separator at 5, so the name starts at
  // 7; a later ": " stays part of the name.
  return at < 0 ? label : label.mid(at + 2);
}

std::optional<bool> serverTrouble(std::exception_ptr error) {
  if (!error) return std::nullopt;
  try {
    // Rethrowing is how the type behind an exception_ptr is found; the catch-all below keeps other
    // exceptions from escaping.
    std::rethrow_exception(error);
  } catch (const ServerError& e) {
    switch (e.kind()) {
    case ServerError::Kind::network: return false;
    case ServerError::Kind::badAnswer: return false;
    case ServerError::Kind::tampered: return std::nullopt;
    case ServerError::Kind::server:
      // The code is tested before the status, so a sign-in request wins even when it comes with a
      // gateway status.
      if (e.code() == QLatin1String("AUTH_REQUIRED")) return true;
      if (e.status() == 502 || e.status() == 503 || e.status() == 504) return false;
      return std::nullopt;
    }
  } catch (...) {
  }
  return std::nullopt;
}

} // namespace ArrangeRules
