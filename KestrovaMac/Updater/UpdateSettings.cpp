/*
 * Shows the updater's settings and status in a group box and passes clicks back to the updater.
 * The updater holds the truth: a click only calls it, and follow() reads everything back into the
 * widgets. That happens once at the end of construction, on each changed signal and whenever the
 * box is shown.
 */
#include "Updater/UpdateSettings.h"

#include "Updater/UpdateRules.h"
#include "Updater/Updater.h"
#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The owner only supplies the colour; the label gets its parent from the layout it is added to.
// Plain text keeps markup in a status or error message from being interpreted.
QLabel* caption(const QString& text, QWidget* owner) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(Look::font(Look::Text::caption));
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, Look::secondary(owner));
  label->setPalette(p);
  return label;
}

// A toggle whose label is a title over a caption.
QWidget* toggleRow(QCheckBox* box, const QString& title, const QString& hint, QWidget* owner) {
  // The title and the box are separate widgets, so only a click on the box itself toggles it. The
  // row has no parent until the caller adds it to a layout.
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 2, 0, 2);
  auto* words = new QVBoxLayout;
  words->setSpacing(2);
  words->addWidget(new QLabel(title));
  words->addWidget(caption(hint, owner));
  line->addLayout(words, 1);
  line->addWidget(box, 0, Qt::AlignRight | Qt::AlignVCenter);
  return row;
}
} // namespace

// Builds the rows, then connects, then fills them. follow() has to come last, since it uses both
// check boxes, the status label and the button.
UpdateSettings::UpdateSettings(Updater& updater, QWidget* parent)
    : QGroupBox(L(QStringLiteral("업데이트")), parent), updater_(&updater) {
  setObjectName(QStringLiteral("settings.update"));
  auto* rows = new QVBoxLayout(this);
  auto_ = new QCheckBox;
  auto_->setObjectName(QStringLiteral("settings.update.auto"));
  download_ = new QCheckBox;
  download_->setObjectName(QStringLiteral("settings.update.download"));
  rows->addWidget(toggleRow(auto_, L(QStringLiteral("새 판을 자동으로 확인")),
                            L(QStringLiteral("연결한 서버에 새 판이 있는지 켤 때와 6시간마다 묻습니다.")), this));
  rows->addWidget(toggleRow(download_, L(QStringLiteral("새 판을 미리 내려받기")),
                            L(QStringLiteral("내려받아 서명 · 검사합까지 확인해 두고, 설치는 묻습니다.")), this));
  auto* versionRow = new QWidget;
  auto* line = new QHBoxLayout(versionRow);
  line->setContentsMargins(0, 2, 0, 2);
  auto* words = new QVBoxLayout;
  words->setSpacing(2);
  auto* running = new QLabel(QStringLiteral("Kestrova ") + updater.version() + QStringLiteral(" (") + updater.build() + QLatin1Char(')'));
  running->setObjectName(QStringLiteral("settings.update.version"));
  words->addWidget(running);
  status_ = caption(QString(), this);
  status_->setObjectName(QStringLiteral("settings.update.status"));
  words->addWidget(status_);
  line->addLayout(words, 1);
  check_ = new QPushButton(L(QStringLiteral("지금 확인")));
  check_->setObjectName(QStringLiteral("settings.update.check"));
  line->addWidget(check_, 0, Qt::AlignRight | Qt::AlignVCenter);
  rows->addWidget(versionRow);

  // clicked and not toggled: setChecked() in follow() doesn't emit clicked, so showing the
  // updater's state never writes it back as if the user had chosen it.
  connect(auto_, &QCheckBox::clicked, this, [this](bool on) {
    if (updater_) updater_->setAutoCheck(on);
  });
  connect(download_, &QCheckBox::clicked, this, [this](bool on) {
    if (updater_) updater_->setAutoDownload(on);
  });
  connect(check_, &QPushButton::clicked, this, [this] {
    if (updater_) updater_->checkNow();
  });
  connect(&updater, &Updater::changed, this, &UpdateSettings::follow);
  follow();
}

void UpdateSettings::showEvent(QShowEvent* event) {
  follow(); // the relative time is worked out when drawn
  QGroupBox::showEvent(event);
}

// Overwrites every control from the updater, so it can be called at any time and as often as
// needed.
void UpdateSettings::follow() {
  if (!updater_) return;
  const Updater& u = *updater_;
  auto_->setChecked(u.autoCheck());
  download_->setChecked(u.autoDownload());
  // Downloading ahead depends on the automatic check, so its box is greyed without it but still
  // shows its own stored value.
  download_->setEnabled(u.autoCheck());
  // The time comes from the updater's clock(), not from the system here, so the "ago" text follows
  // whatever clock the updater uses.
  status_->setText(UpdateRules::status(u, u.clock()));
  using Phase = Updater::Phase;
  // A new check is held back while one runs and during a download or an installation. It stays
  // possible after a failure or with a release already found, but never in a build that doesn't
  // update.
  check_->setEnabled(u.enabled() && u.phase() != Phase::checking && u.phase() != Phase::downloading && u.phase() != Phase::installing);
}
