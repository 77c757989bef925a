#include "Assistant/AnswerActions.h"

#include "Views/CopiedMark.h"
#include "Views/Look.h"
#include "Window/AnswerFile.h"
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>

namespace {

// Borderless, small and in the secondary colour: tools, not actions of the conversation.
void quiet(QPushButton& b) {
  b.setFlat(true);
  b.setAutoDefault(false);
  b.setCursor(Qt::PointingHandCursor);
  b.setFont(Look::font(Look::Text::caption));
  QPalette p = b.palette();
  p.setColor(QPalette::ButtonText, Look::secondary(&b));
  b.setPalette(p);
}

} // namespace

CopyAnswer::CopyAnswer(QString text, QWidget* parent) : QPushButton(parent), text_(std::move(text)) {
  setObjectName(QStringLiteral("ai.copy"));
  setToolTip(L(QStringLiteral("답을 마크다운 그대로 복사")));
  quiet(*this);
  setCopied(false);
  connect(this, &QPushButton::clicked, this, [this] {
    put(text_);
    setCopied(true);
    // Each press waits on its own: the first wait to end takes the confirmation away.
    QTimer::singleShot(confirmMs, this, [this] { setCopied(false); });
  });
}

void CopyAnswer::put(const QString& text) {
  QClipboard* board = QApplication::clipboard();
  board->clear();
  board->setText(text);
}

void CopyAnswer::setCopied(bool copied) {
  copied_ = copied;
  showCopied(*this, copied);
}

DownloadAnswer::DownloadAnswer(AppModel& model, QString text, QDateTime at, QWidget* parent)
    : QPushButton(L(QStringLiteral("다운로드")), parent), model_(&model), text_(std::move(text)), at_(std::move(at)) {
  setObjectName(QStringLiteral("ai.download"));
  setAccessibleDescription(L(QStringLiteral("답을 마크다운 파일(.md)로 내려받기")));
  quiet(*this);
  connect(this, &QPushButton::clicked, this, &DownloadAnswer::download);
}

void DownloadAnswer::download() {
  if (!model_) return;
  // Named after the diagram on show and the time of the answer, not of the download.
  const QString diagram = model_->scene() ? model_->scene()->name : QString();
  const QPointer<AppModel> model = model_;
  const QString text = text_;
  const auto path = model->savePanel(AnswerFile::name(diagram, at_), AnswerFile::type());
  // The panel runs its own event loop: this button (rebuilt with the conversation) or the window
  // may have gone meanwhile, so nothing of `this` is used after it.
  if (!path || !model) return;
  model->write(AnswerFile::data(text), *path);
}
