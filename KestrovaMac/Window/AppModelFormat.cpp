// Applying the format sheet's choices, switching edit mode and renaming a diagram.
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"

#include "KestrovaServer/Words.h"

// Connectors among the targets are also listed in `lines`, because FormatApply::edits takes them
// apart from the full target list. Without a drawn scene that list stays empty, and when no edits
// result nothing is sent.
QCoro::Task<void> AppModel::applyFormat(QStringList targets, std::optional<FormatApply::Fill> fill,
                                        std::optional<FormatApply::Line> line, std::optional<FormatApply::Font> font) {
  if (!engine_ || !diagramId_) co_return;
  QStringList lines;
  if (scene_)
    for (const auto& s : scene_->shapes)
      if (s.isConnector && targets.contains(s.id)) lines.append(s.id);
  auto parts = FormatApply::edits(*diagramId_, targets, lines, fill, line, font);
  if (parts.empty()) co_return;
  // Kept in a named local because a coroutine lambda reads its captures from the closure object,
  // which must live until the awaited task ends.
  std::function<QCoro::Task<bool>()> runAll = [this, parts]() -> QCoro::Task<bool> {
    QPointer<AppModel> self(this);
    for (const auto& part : parts) {
      co_await runForDialog(part.op, part.args);
      if (!self) co_return false;
    }
    co_return true;
  };
  // One part runs as a plain edit, several run inside one group. The label counts targets, not
  // parts: two parts over three shapes read as 3.
  if (parts.size() == 1) co_await runAll();
  else co_await grouped(L(QStringLiteral("형식 바꾸기 {0}개"), targets.size()), std::move(runAll));
}

void AppModel::toggleEditing() {
  if (!canEdit()) {
    setError(notEditable());
    return;
  }
  setEditing(!editing_);
  // Edit mode stays on without this right; only the message differs.
  if (editing_ && opened_ && opened_->revision && !opened_->access.contains(QStringLiteral("saveOwner"))) {
    say(L(QStringLiteral("이 공유에는 「공유자 저장소에 저장」 권한이 없어, 편집은 이 화면(작업 사본)에만 남고 주인 화면에는 보이지 않습니다 — 함께 편집하려면 주인에게 그 권한을 받으세요")));
    return;
  }
  say(editing_ ? L(QStringLiteral("편집 모드 — 노테이션 패널 · 끌어 옮기기 · ⌫ · 두 번 눌러 이름")) : L(QStringLiteral("보기 모드")));
}

QCoro::Task<bool> AppModel::renameDiagram(QString diagram, QString name) {
  CoreEngine::EditArgs args{diagram.toStdString(), name.toStdString()};
  const auto applied = co_await runForDialog(QStringLiteral("renameDiagram"), std::move(args));
  co_return applied.has_value();
}
