/*
 * Stacks the rows of the about box in one vertical layout while the constructor runs; the version
 * text is set there once, so new values need a new view. The layout's own spacing is zero and the
 * gaps are added between rows one by one. Centred labels come from a shared helper, links from a
 * lambda that builds rich-text labels, and the icon is a small widget that paints itself. Qt
 * parents own the widgets, so nothing here is deleted by hand.
 */
#include "App/AboutView.h"

#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Settings of the build.
const char* tagline = "MODEL · DIAGRAM · SHARE";
const char* copyright = "© 2026 Kestrova";
// The domain is the link's visible text and the address below is where it leads, so the two have
// to change together.
const char* homeDomain = "kestrova.com";
const char* homeAddress = "https://kestrova.com";

QString orDash(const QString& value) { return value.isEmpty() ? QStringLiteral("-") : value; }

// The application icon, or a drawn mark when the build supplies none.
class AppIcon : public QWidget {
public:
  explicit AppIcon(QWidget* parent) : QWidget(parent) { setFixedSize(176, 176); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
      icon.paint(&p, rect());
      return;
    }
    // The 176-pixel square less 14 on each side leaves a 148-pixel tile, shaded from top to bottom
    // behind the letter.
    const QRectF tile = QRectF(rect()).adjusted(14, 14, -14, -14);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0, QColor::fromRgbF(0.33f, 0.56f, 0.98f));
    g.setColorAt(1, QColor::fromRgbF(0.16f, 0.38f, 0.86f));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(tile, 34, 34);
    QFont f;
    f.setPixelSize(84);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(tile, Qt::AlignCenter, QStringLiteral("K"));
  }
};

// Secondary text takes its colour by palette role, so it follows a change of palette instead of
// keeping a fixed colour.
QLabel* text(QWidget* parent, const QString& value, QFont font, bool secondary) {
  auto* label = new QLabel(value, parent);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}
} // namespace

// Version 1.2 with an empty build fills the placeholders as 1.2 (-), not with bare brackets.
QString AboutView::versionLine(const QString& version, const QString& build) {
  return L(QStringLiteral("버전 {0} ({1})"), orDash(version), orDash(build));
}

AboutView::AboutView(QString version, QString build, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("about"));
  setFixedWidth(380);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(44, 34, 44, 26);
  column->setSpacing(0);

  column->addWidget(new AppIcon(this), 0, Qt::AlignHCenter);

  column->addSpacing(6);
  QFont wordFont;
  wordFont.setPixelSize(38);
  wordFont.setWeight(QFont::DemiBold);
  auto* wordmark = text(this, QStringLiteral("Kestrova"), wordFont, false);
  wordmark->setObjectName(QStringLiteral("about.wordmark"));
  wordmark->setFixedHeight(50);
  wordmark->setAccessibleName(QStringLiteral("Kestrova"));
  column->addWidget(wordmark);

  column->addSpacing(8);
  QFont tagFont = Look::font(Look::Text::callout);
  tagFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
  column->addWidget(text(this, QString::fromUtf8(tagline), tagFont, true));

  column->addSpacing(20);
  auto* versionLabel = text(this, versionLine(version, build), Look::font(Look::Text::callout), false);
  versionLabel->setObjectName(QStringLiteral("about.version"));
  versionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(versionLabel);

  column->addSpacing(4);
  column->addWidget(text(this, QString::fromUtf8(copyright), Look::font(Look::Text::caption), true));

  column->addSpacing(12);
  auto link = [this](const QString& label, const QString& address, const QString& id) {
    // Both parts are escaped because the label reads them as HTML; a quote in the address would
    // otherwise end the href early.
    auto* l = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), label.toHtmlEscaped()), this);
    l->setObjectName(id);
    l->setFont(Look::font(Look::Text::caption));
    // KestrovaMacApp's event filter turns labels left at Qt::AutoText into plain text when they
    // are polished; without this line the anchor would show as raw markup.
    l->setTextFormat(Qt::RichText);
    l->setOpenExternalLinks(true);
    return l;
  };
  auto* links = new QHBoxLayout;
  links->setSpacing(14);
  // Equal stretches here and after the links keep the pair centred.
  links->addStretch(1);
  links->addWidget(link(QString::fromUtf8(homeDomain), QString::fromUtf8(homeAddress), QStringLiteral("about.home")));
  links->addWidget(link(L(QStringLiteral("개인정보 처리방침")), Words::privacyURL(), QStringLiteral("about.privacy")));
  links->addStretch(1);
  column->addLayout(links);
}
