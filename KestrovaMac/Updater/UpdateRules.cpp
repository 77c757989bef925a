/*
 * Turns the updater's state into texts, switches and button ids, without widgets and without
 * changing the updater. The update window's contents come from two passes over the phase, first
 * for the texts and then for the buttons, with the extra rows decided in between. The settings
 * line is worked out separately and puts trouble and a found release before the time of the last
 * check. Nothing is kept between calls, so callers ask again after a change.
 */
#include "Updater/UpdateRules.h"

#include "KestrovaServer/Words.h"

#include <QLocale>

namespace UpdateRules {

using Phase = Updater::Phase;

// Divides by 1,000,000 and not by 1,048,576, so 5,000,000 bytes read "5.0 MB".
QString megabytes(qint64 bytes) { return QString::asprintf("%.1f MB", double(bytes) / 1000000.0); }

Window window(const Updater& u, bool unsavedChanges) {
  Window w;
  const QString current = u.version() + QStringLiteral(" (") + u.build() + QLatin1Char(')');
  const auto& r = u.release();
  // Stays empty while no release is known, so phases that show it then get an empty subtitle.
  const QString found = r ? L(QStringLiteral("Kestrova {0} ({1}) — 지금 쓰는 판은 {2} 입니다."), r->version, r->build, current) : QString();
  switch (u.phase()) {
  case Phase::idle:
  case Phase::checking:
    w.title = L(QStringLiteral("업데이트 확인 중…"));
    w.subtitle = L(QStringLiteral("연결한 서버에 새 판이 있는지 묻고 있습니다."));
    break;
  case Phase::upToDate:
    w.title = L(QStringLiteral("최신 판입니다"));
    w.subtitle = L(QStringLiteral("지금 쓰는 Kestrova {0} 이 이 서버의 최신 판입니다."), current);
    break;
  case Phase::available:
  case Phase::downloading:
  case Phase::ready:
    w.title = L(QStringLiteral("새 Kestrova 이 나왔습니다"));
    w.subtitle = found;
    break;
  case Phase::installing:
    w.title = L(QStringLiteral("설치하는 중…"));
    w.subtitle = found;
    break;
  case Phase::failed:
    w.title = L(QStringLiteral("업데이트하지 못했습니다"));
    w.subtitle = u.failure();
    break;
  }
  // Notes made only of white space count as none, which avoids an empty box.
  w.notes = r && r->notes && !r->notes->trimmed().isEmpty();
  w.progress = u.phase() == Phase::downloading;
  w.spinner = u.phase() == Phase::checking || u.phase() == Phase::installing;
  // At most one of the warning and the clock is shown. A block comes first because saving wouldn't
  // lift it, then unsaved changes; the install-on-quit line appears only when neither applies.
  if (u.phase() == Phase::ready) {
    w.verified = true;
    if (u.blocked()) {
      w.warning = *u.blocked();
    } else if (unsavedChanges) {
      w.warning = L(QStringLiteral("저장하지 않은 변경이 있습니다 — 저장한 뒤 다시 시작하거나 「종료할 때 설치」를 고르세요."));
    } else {
      w.clock = u.installOnQuit();
    }
  }
  // checking and installing get the gap alone, so there is nothing to press while they run.
  switch (u.phase()) {
  case Phase::idle:
  case Phase::upToDate: w.buttons = {QString(), QStringLiteral("ok")}; break;
  case Phase::checking:
  case Phase::installing: w.buttons = {QString()}; break;
  case Phase::available:
    w.buttons = {QStringLiteral("skip"), QString(), QStringLiteral("later"), QStringLiteral("download")};
    break;
  case Phase::downloading: w.buttons = {QString(), QStringLiteral("cancel")}; break;
  case Phase::ready:
    // When installing is blocked, "atQuit" and "install" give way to "later" and "openImage", so
    // neither way of installing is offered.
    w.buttons = u.blocked() ? QStringList{QStringLiteral("skip"), QString(), QStringLiteral("later"), QStringLiteral("openImage")}
                            : QStringList{QStringLiteral("skip"), QString(), QStringLiteral("atQuit"), QStringLiteral("install")};
    break;
  case Phase::failed: w.buttons = {QString(), QStringLiteral("close"), QStringLiteral("retry")}; break;
  }
  return w;
}

// The order of the tests is the priority: a build that doesn't update, then a failed quiet check,
// then a release in hand. The other phases, a failed one among them, fall through to the time of
// the last check.
QString status(const Updater& u, const QDateTime& now) {
  if (!u.enabled()) return L(QStringLiteral("개발 빌드는 업데이트하지 않습니다."));
  if (u.quietTrouble()) return L(QStringLiteral("마지막 확인 실패 — {0}"), *u.quietTrouble());
  const auto& r = u.release();
  switch (u.phase()) {
  case Phase::available: return L(QStringLiteral("새 판 {0} ({1}) 이 있습니다."), r->version, r->build);
  case Phase::downloading: return L(QStringLiteral("새 판을 내려받는 중…"));
  case Phase::ready: return L(QStringLiteral("새 판 {0} ({1}) 을 설치할 준비가 됐습니다."), r->version, r->build);
  default: break;
  }
  if (!u.lastCheck()) return L(QStringLiteral("아직 확인하지 않았습니다."));
  // A last check later than now, as after the clock was set back, counts as 0 seconds. The
  // divisions below cut off: 90 seconds show as 1 minute and 3,599 as 59.
  const qint64 seconds = std::max<qint64>(0, u.lastCheck()->secsTo(now));
  QString ago;
  if (seconds < 60) ago = L(QStringLiteral("{0}초 전"), seconds);
  else if (seconds < 3600) ago = L(QStringLiteral("{0}분 전"), seconds / 60);
  else if (seconds < 86400) ago = L(QStringLiteral("{0}시간 전"), seconds / 3600);
  else ago = L(QStringLiteral("{0}일 전"), seconds / 86400);
  return L(QStringLiteral("마지막 확인 {0}"), ago);
}

} // namespace UpdateRules
