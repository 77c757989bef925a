/*
 * Looks up a symbol name in a table of resource paths and wraps the path in an icon engine that
 * draws on demand. The engine renders the SVG as a shape with alpha and then replaces its colour,
 * so the file's own colours do not matter. The palette is read at each render, not when the icon
 * is made. The table is built on the first call of map(), which also registers the resources the
 * paths point into.
 */
#include "Views/AppIcons.h"

#include <QApplication>
#include <algorithm>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

// Q_INIT_RESOURCE must be expanded outside any namespace, so this wrapper stays at file level.
static void initIcons() { Q_INIT_RESOURCE(icons); }

namespace {

// Breeze draws in one text colour; the engine paints the shape and fills it with the tint, so the
// icons follow the window's palette instead of Breeze's own light or dark variant.
class TintedEngine : public QIconEngine {
public:
  // An invalid tint is kept as it is and means that the palette decides at drawing time.
  TintedEngine(QString file, QColor tint) : file_(std::move(file)), tint_(tint) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // The pixmap is made in the device's own pixels to stay sharp: a 16 by 16 rect at ratio 2 is
    // rendered as 32 by 32 and drawn back into the same rect.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, render(rect.size(), dpr, mode));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override { return render(size, 1.0, mode); }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    // The scale goes into the size, so render() works at ratio 1, and the ratio is set afterwards:
    // 16 by 16 at scale 2 holds 32 by 32 pixels and still measures 16 by 16 in layouts.
    QPixmap p = render(size * scale, 1.0, mode);
    p.setDevicePixelRatio(scale);
    return p;
  }
  // QIcon calls this when a shared icon has to be detached; the caller owns the copy.
  QIconEngine* clone() const override { return new TintedEngine(file_, tint_); }
  QString key() const override { return QStringLiteral("kestrova-tinted"); }

private:
  QPixmap render(const QSize& size, qreal dpr, QIcon::Mode mode) const {
    QPixmap out(size * dpr);
    // A new pixmap has undefined contents, and the tinting below relies on alpha being zero
    // wherever nothing was drawn.
    out.fill(Qt::transparent);
    // An empty size makes a null pixmap, on which a painter cannot begin.
    if (size.isEmpty()) return out;
    QSvgRenderer svg(file_);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    if (svg.isValid()) {
      // Fits the drawing into the pixmap without distortion and centres it: a square SVG in 32 by
      // 16 pixels is drawn 16 by 16, starting 8 pixels from the left.
      QSizeF drawn = QSizeF(svg.defaultSize()).scaled(QSizeF(out.size()), Qt::KeepAspectRatio);
      svg.render(&p, QRectF(QPointF((out.width() - drawn.width()) / 2, (out.height() - drawn.height()) / 2), drawn));
    } else {
      // A file that does not load still leaves a mark in its place: a plain page.
      const qreal s = std::min(out.width(), out.height());
      // The measures follow the shorter side: at 24 pixels the pen is 2 wide and the page about 15
      // by 20. The pen's black is replaced by the tint below.
      p.setPen(QPen(Qt::black, std::max<qreal>(1, s / 12)));
      p.drawRoundedRect(QRectF(out.width() / 2.0 - s * 0.32, out.height() / 2.0 - s * 0.42, s * 0.64, s * 0.84), s / 12, s / 12);
    }
    // SourceIn keeps the alpha already drawn and takes the colour from the fill, so the smoothed
    // edges stay soft. It has to come after the shape, as it colours only what is there.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), colour(mode));
    p.end();
    // Set once the painting is done: with the ratio set earlier, the painter would take the
    // coordinates above as logical ones and draw too large.
    out.setDevicePixelRatio(dpr);
    return out;
  }
  QColor colour(QIcon::Mode mode) const {
    const QPalette pal = QApplication::palette();
    QColor c = tint_.isValid() ? tint_ : pal.color(QPalette::Active, QPalette::WindowText);
    // Dimming multiplies the alpha, so an opaque tint ends at 0.4 and an already translucent one
    // gets fainter still.
    if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.4);
    // A selected icon drops even a fixed tint, so that it stays readable on the highlight.
    if (mode == QIcon::Selected) c = pal.color(QPalette::HighlightedText);
    return c;
  }

  QString file_;
  QColor tint_;
};

} // namespace

namespace AppIcons {

const QHash<QString, QString>& map() {
  // Filled once, on first use. The resources are registered inside the same initialiser, so no
  // path is handed out before they are.
  static const QHash<QString, QString> table = [] {
    initIcons();
    // Several symbols may share one file, but a symbol should appear once: insert() replaces, so a
    // later row with the same symbol would win.
    const std::pair<const char*, const char*> rows[] = {
        {"folder", "document-open"},
        {"rectangle.connected.to.line.below", "distribute-graph-directed"},
        {"wrench.and.screwdriver", "tools"},
        {"sidebar.left", "sidebar-expand-left"},
        {"sidebar.right", "sidebar-expand-right"},
        {"pencil", "document-edit"},
        {"plus", "list-add"},
        {"arrow.uturn.backward", "edit-undo"},
        {"arrow.uturn.forward", "edit-redo"},
        {"bubble.left.and.text.bubble.right", "dialog-messages"},
        {"paintpalette", "color-fill"},
        {"sun.max", "brightness-high"},
        {"moon", "contrast"},
        {"desktopcomputer", "computer"},
        {"circle.fill", "media-record"},
        {"person.crop.circle", "user"},
        {"doc.badge.plus", "document-new"},
        {"icloud.and.arrow.down", "cloud-download"},
        {"square.and.arrow.down", "document-save"},
        {"checkmark.icloud", "checkmark"},
        {"icloud.and.arrow.up", "cloud-upload"},
        {"person.2", "system-users"},
        {"person.2.fill", "system-users"},
        {"paperplane.fill", "mail-forward"},
        {"xmark.square", "document-close"},
        {"printer", "document-print"},
        {"rectangle.badge.plus", "list-add"},
        {"doc.on.doc", "edit-copy"},
        {"doc.on.clipboard", "edit-paste"},
        {"photo.on.rectangle", "insert-image"},
        {"photo", "document-export"},
        {"square.grid.2x2", "view-list-icons"},
        {"clock.arrow.circlepath", "view-history"},
        {"cube", "draw-cuboid"},
        {"trash", "edit-delete"},
        {"cylinder", "table"},
        {"cylinder.split.1x2.fill", "table"},
        {"chevron.left.forwardslash.chevron.right", "code-context"},
        {"curlybraces", "code-context"},
        {"star.fill", "rating"},
        {"doc", "document-properties"},
        {"icloud", "globe"},
        {"chevron.down", "arrow-down"},
        {"arrow.clockwise", "view-refresh"},
        // The navigator, inspector and palette.
        {"clock", "clock"},
        {"list.bullet.indent", "view-list-tree"},
        {"magnifyingglass", "edit-find"},
        {"function", "code-function"},
        {"person", "im-user"},
        {"circle.dashed", "draw-circle"},
        {"chevron.right", "arrow-right"},
        {"chevron.left", "arrow-left"},
        {"folder.fill", "folder"},
        {"line.3.horizontal.decrease.circle", "view-filter"},
        {"line.3.horizontal", "format-list-unordered"},
        {"arrow.triangle.branch", "vcs-branch"},
        {"rectangle.3.group", "code-class"},
        {"note.text", "note"},
        {"arrow.right", "mail-forward"},
        {"tablecells", "insert-table"},
        {"list.bullet.rectangle", "view-list-details"},
        {"info.circle", "help-about"},
        {"rectangle.on.rectangle", "window-duplicate"},
        {"square.on.circle", "shape-choose"},
        {"minus", "list-remove"},
        {"chevron.up", "arrow-up"},
        // The diagram kinds.
        {"arrow.left.arrow.right", "arrows-left-right"},
        {"person.crop.square", "user-identity"},
        {"square.on.square.dashed", "object-group"},
        {"square.stack.3d.up", "layer-visible-on"},
        {"point.3.connected.trianglepath.dotted", "distribute-graph"},
        {"server.rack", "network-server"},
        {"circle.circle", "draw-donut"},
        {"flowchart", "view-process-tree"},
        {"doc.richtext", "text-enriched"},
        // The API keys and the administrators' sheets.
        {"ellipsis.circle", "overflow-menu"},
        {"lock.fill", "lock"},
        {"key", "password-copy"},
        {"key.fill", "password-copy"},
        {"key.horizontal.fill", "password-copy"},
        {"envelope", "mail-message"},
        {"sparkles", "tools-wizard"},
        {"ticket", "view-calendar"},
        {"crown.fill", "rating"},
        {"minus.circle", "list-remove"},
        {"plus.circle", "list-add"},
        {"lock.shield", "security-high"},
        {"person.badge.key.fill", "user-identity"},
        // The diagram descriptions and the diagram list.
        {"doc.text", "view-list-text"},
        {"doc.text.fill", "note"},
        {"pin", "window-pin"},
        {"pin.fill", "window-unpin"},
        {"xmark", "window-close"},
        {"macwindow.badge.plus", "window-new"},
        {"rectangle.compress.vertical", "collapse-all"},
        {"rectangle.expand.vertical", "expand-all"},
        {"square.grid.3x1.below.line.grid.1x2", "view-list-details"},
        // The notices bell, without and with unread notices.
        {"bell", "notifications"},
        {"bell.badge.fill", "preferences-desktop-notification-bell"},
        // The settings tabs and the update window.
        {"gearshape", "configure"},
        {"checkmark.seal.fill", "security-high"},
        {"exclamationmark.triangle.fill", "dialog-warning"},
        // The DDL import sheet.
        {"externaldrive.connected.to.line.below.fill", "network-server"},
        {"doc.badge.arrow.up.fill", "document-open"},
        {"info.circle.fill", "help-about"},
        // The API document pane.
        {"curlybraces.square", "code-context"},
        {"rectangle.split.2x1", "view-split-left-right"},
        {"eye", "view-visible"},
    };
    QHash<QString, QString> out;
    for (const auto& [symbol, file] : rows)
      out.insert(QString::fromLatin1(symbol), QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file)));
    return out;
  }();
  return table;
}

// The invalid QColor selects the palette's text colour in the engine.
QIcon icon(const QString& symbol) { return icon(symbol, QColor()); }

QIcon icon(const QString& symbol, const QColor& tint) {
  const QString file = map().value(symbol);
  if (file.isEmpty()) return {};
  // QIcon takes ownership of the engine.
  return QIcon(new TintedEngine(file, tint));
}

} // namespace AppIcons
