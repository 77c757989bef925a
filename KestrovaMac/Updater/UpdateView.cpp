/*
 * Draws the update window's content from the updater's state. The constructor lays out the icon
 * and an empty column; rebuild() then runs once directly and again on each changed() signal,
 * replacing the body in that column. UpdateRules::window() decides what appears, and the code here
 * turns its flags, texts and button ids into widgets. A click calls the updater or the dismiss
 * function, and a change in the updater comes back through the same signal.
 */
#include "Updater/UpdateView.h"

#include "Updater/UpdateRules.h"
#include "Updater/Updater.h"
#include "Views/Glyph.h"
#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Plain text is forced because QLabel otherwise guesses the format and could read tags in a
// release's or failure's text as markup. Without a valid color the label keeps its own palette.
QLabel* text(const QString& value, const QColor& color = QColor(), bool wrap = true) {
  auto* label = new QLabel(value);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrap);
  if (color.isValid()) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
  }
  return label;
}

// A symbol and a text side by side.
QWidget* labelRow(const QString& symbolName, const QString& value, const QColor& color, const char* name) {
  auto* row = new QWidget;
  if (name) row->setObjectName(QLatin1String(name));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(6);
  auto* icon = new QLabel;
  icon->setPixmap(symbol(symbolName).pixmap(16, 16));
  line->addWidget(icon, 0, Qt::AlignTop);
  QLabel* words = text(value, color);
  words->setFont(Look::font(Look::Text::callout));
  line->addWidget(words, 1);
  return row;
}

} // namespace

UpdateView::UpdateView(Updater& updater, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), updater_(&updater), dismiss_(std::move(dismiss)) {
  setObjectName(QStringLiteral("update.view"));
  // Leaves 386 pixels for the column: 520 less 44 of margins, 72 of icon and 18 of spacing.
  setFixedWidth(520);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(22, 22, 22, 22);
  outer->setSpacing(18);
  auto* icon = new QLabel;
  icon->setPixmap(QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(72, 72)
                                                      : QApplication::windowIcon().pixmap(72, 72));
  icon->setFixedSize(72, 72);
  outer->addWidget(icon, 0, Qt::AlignTop);
  column_ = new QVBoxLayout;
  column_->setSpacing(10);
  outer->addLayout(column_, 1);
  connect(&updater, &Updater::changed, this, &UpdateView::rebuild);
  // The signal reports later changes only, so the state at opening is drawn here; column_ must
  // exist by now.
  rebuild();
}

void UpdateView::rebuild() {
  if (!updater_) return;
  Updater& u = *updater_;
  // A click in the old body can lead here before its handler returns, as when retry emits
  // changed() from checkNow(), so the body is handed to Look::retire() and not deleted on the
  // spot.
  if (body_) Look::retire(body_);
  body_ = new QWidget;
  auto* parts = new QVBoxLayout(body_);
  parts->setContentsMargins(0, 0, 0, 0);
  parts->setSpacing(10);
  const UpdateRules::Window w = UpdateRules::window(u, u.unsavedChanges());

  QLabel* title = text(w.title);
  title->setObjectName(QStringLiteral("update.title"));
  title->setFont(Look::font(Look::Text::title3, QFont::DemiBold));
  parts->addWidget(title);
  QLabel* subtitle = text(w.subtitle, Look::secondary(this));
  subtitle->setObjectName(QStringLiteral("update.subtitle"));
  parts->addWidget(subtitle);

  if (w.notes) {
    auto* notes = new QTextBrowser;
    notes->setObjectName(QStringLiteral("update.notes"));
    // The release and its notes are read unchecked, as is the release for progress and verified
    // below, so the rules may set these flags only when the values exist.
    notes->setPlainText(u.release()->notes->trimmed());
    notes->setFrameShape(QFrame::NoFrame);
    notes->document()->setDocumentMargin(10);
    QPalette p = notes->palette();
    p.setColor(QPalette::Base, Look::primary(this, 0.045));
    notes->setPalette(p);
    // The document needs a width before its wrapped height can be measured. The box takes that
    // height plus 24, at most 170: 100 gives 124, while 200 gives 170 and the notes scroll.
    notes->document()->setTextWidth(420);
    notes->setFixedHeight(std::min(170, int(notes->document()->size().height()) + 24));
    parts->addWidget(notes);
  }
  if (w.progress) {
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("update.progress"));
    bar->setRange(0, 1000);
    bar->setValue(int(u.fraction() * 1000));
    bar->setTextVisible(false);
    parts->addWidget(bar);
    // The updater keeps a fraction, not a byte count, so the bytes are worked back from it: 0.5 of
    // 80,000,000 is 40,000,000.
    QLabel* line = text(L(QStringLiteral("내려받는 중 {0} / {1}"), UpdateRules::megabytes(qint64(u.fraction() * u.release()->size)),
                          UpdateRules::megabytes(u.release()->size)),
                        Look::secondary(this));
    line->setFont(Look::font(Look::Text::caption));
    parts->addWidget(line);
  }
  if (w.verified)
    parts->addWidget(labelRow(QStringLiteral("checkmark.seal.fill"),
                              L(QStringLiteral("Tarnwick 서명 · 내용 검사합을 확인했습니다 · {0}"), UpdateRules::megabytes(u.release()->size)),
                              QColor(0x1f, 0x8a, 0x3b), "update.verified"));
  if (!w.warning.isEmpty())
    parts->addWidget(labelRow(QStringLiteral("exclamationmark.triangle.fill"), w.warning, QColor(0xd9, 0x7a, 0x00), "update.warning"));
  if (w.clock)
    parts->addWidget(labelRow(QStringLiteral("clock"), L(QStringLiteral("Kestrova 을 종료하면 설치합니다.")), Look::secondary(this), "update.clock"));
  if (w.spinner) {
    auto* spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("update.spinner"));
    // An empty range turns the bar into a busy indicator without a value.
    spinner->setRange(0, 0);
    spinner->setFixedSize(80, 8);
    spinner->setTextVisible(false);
    parts->addWidget(spinner);
  }

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 4, 0, 0);
  QPushButton* last = nullptr;
  // The click handlers hold a guarded pointer because the updater could be destroyed before the
  // view.
  QPointer<Updater> up(updater_);
  const auto close = [this] {
    if (dismiss_) dismiss_();
  };
  // The ids come in display order, and an empty one is a stretch: skip, empty, download would put
  // skip at the left edge and download at the right.
  for (const QString& id : w.buttons) {
    if (id.isEmpty()) {
      row->addStretch(1);
      continue;
    }
    auto* button = new QPushButton;
    // Auto-default would let a focused button take over Return in a dialog; the last button is
    // made the default after the loop instead.
    button->setAutoDefault(false);
    last = button;
    if (id == QLatin1String("ok") || id == QLatin1String("close") || id == QLatin1String("later")) {
      button->setText(id == QLatin1String("ok") ? L(QStringLiteral("확인")) : id == QLatin1String("close") ? L(QStringLiteral("닫기")) : L(QStringLiteral("나중에")));
      button->setObjectName(QStringLiteral("update.") + id);
      connect(button, &QPushButton::clicked, this, close);
    } else if (id == QLatin1String("skip")) {
      button->setText(L(QStringLiteral("이 판 건너뛰기")));
      button->setObjectName(QStringLiteral("update.skip"));
      connect(button, &QPushButton::clicked, this, [up, close] {
        if (up) up->skip();
        close();
      });
    } else if (id == QLatin1String("download")) {
      button->setText(L(QStringLiteral("내려받아 설치")));
      button->setObjectName(QStringLiteral("update.download"));
      // The window stays open here: the download changes the phase, and the rebuilds that follow
      // show its progress.
      connect(button, &QPushButton::clicked, this, [up] {
        if (up) up->download();
      });
    } else if (id == QLatin1String("cancel")) {
      button->setText(L(QStringLiteral("취소")));
      button->setObjectName(QStringLiteral("update.cancel"));
      connect(button, &QPushButton::clicked, this, [up, close] {
        if (up) up->cancel();
        close();
      });
    } else if (id == QLatin1String("openImage")) {
      button->setText(L(QStringLiteral("폴더 열기")));
      button->setObjectName(QStringLiteral("update.openImage"));
      connect(button, &QPushButton::clicked, this, [up] {
        if (up) up->openImage();
      });
    } else if (id == QLatin1String("atQuit")) {
      button->setText(L(QStringLiteral("종료할 때 설치")));
      button->setObjectName(QStringLiteral("update.atQuit"));
      button->setEnabled(!u.installOnQuit());
      // Only a flag is set; the installation itself happens in Updater::quitting().
      connect(button, &QPushButton::clicked, this, [up, close] {
        if (up) up->setInstallOnQuit(true);
        close();
      });
    } else if (id == QLatin1String("install")) {
      button->setText(L(QStringLiteral("다시 시작해 설치")));
      button->setObjectName(QStringLiteral("update.install"));
      button->setEnabled(!u.unsavedChanges());
      connect(button, &QPushButton::clicked, this, [up] {
        if (up) up->installNow();
      });
    } else if (id == QLatin1String("retry")) {
      button->setText(L(QStringLiteral("다시 시도")));
      button->setObjectName(QStringLiteral("update.retry"));
      connect(button, &QPushButton::clicked, this, [up] {
        if (up) up->checkNow();
      });
    }
    // An id without a branch above would add a button with no text and no action, so a new id in
    // the rules needs a branch here.
    row->addWidget(button);
  }
  if (last) last->setDefault(true);
  parts->addLayout(row);
  column_->addWidget(body_);
}
