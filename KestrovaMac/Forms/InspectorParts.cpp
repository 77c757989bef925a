/*
 * Supplies the widgets the inspector is assembled from: stacked text blocks, clickable rows, a key
 * and value grid, and the picture behind the empty state. Blocks own what is added to them through
 * their layout, whereas the free functions return parentless widgets that the caller must put into
 * a layout. Clicks run a stored action; the grid's actions go to the model through a guarded
 * pointer. Type sizes are factors of the widget's own font, so they follow the base size.
 */
#include "Forms/InspectorParts.h"

#include "KestrovaServer/Words.h"
#include "Views/Look.h"
#include "Window/AppModel.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace InspectorParts {

namespace {
// Expects a font sized in points, as pointSizeF is -1 for one sized in pixels. At 13 points the
// factor 0.85 gives 11.05.
QFont scaled(const QFont& font, double factor) {
  QFont out = font;
  out.setPointSizeF(font.pointSizeF() * factor);
  return out;
}

// A flat button whose label is a text in the accent colour and a note beside it, after an
// optional icon.
class LinkRow : public QPushButton {
public:
  LinkRow(const QString& text, const QString& note, const QIcon& icon) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(6);
    if (!icon.isNull()) {
      auto* picture = new QLabel(this);
      picture->setObjectName(QStringLiteral("link.icon"));
      picture->setPixmap(icon.pixmap(14, 14));
      // The icon and the labels cover the button, so they must let mouse events through; otherwise
      // a click on the text would not reach the button.
      picture->setAttribute(Qt::WA_TransparentForMouseEvents);
      row->addWidget(picture);
    }
    auto* main = new QLabel(text, this);
    QPalette accent = main->palette();
    accent.setColor(QPalette::WindowText, Look::accent(this));
    main->setPalette(accent);
    // Inside a button a label would draw in the button's text role and lose the accent.
    main->setForegroundRole(QPalette::WindowText);
    auto* quiet = new QLabel(note, this);
    quiet->setFont(scaled(font(), 0.85));
    quiet->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(main);
    row->addWidget(quiet);
    row->addStretch(1);
    for (QLabel* l : {main, quiet}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button does not take its height from the child layout by itself. The minimum is measured
    // here, after all the children have been added.
    setMinimumHeight(row->sizeHint().height());
  }
  // QPushButton would measure its own text and icon, which are empty here, so the size comes from
  // the row layout.
  QSize sizeHint() const override { return layout()->sizeHint(); }
};
} // namespace

Block::Block(QWidget* parent) : QWidget(parent) {
  stack_ = new QVBoxLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->setSpacing(10);
}

// Appends a wrapping, selectable label and returns it so the caller can add a tooltip or object
// name. From a 13 point font, title becomes 16.25 and bold and caption 11.05 and quiet; secondary
// is quiet at full size, and body is unchanged.
QLabel* Block::text(const QString& text, Style style) {
  auto* label = new QLabel(text, this);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  switch (style) {
  case title: {
    QFont font = scaled(label->font(), 1.25);
    font.setBold(true);
    label->setFont(font);
    break;
  }
  case caption:
    label->setFont(scaled(label->font(), 0.85));
    label->setForegroundRole(QPalette::PlaceholderText);
    break;
  case secondary:
    label->setForegroundRole(QPalette::PlaceholderText);
    break;
  case body:
    break;
  }
  stack_->addWidget(label);
  return label;
}

QLabel* Block::heading(const QString& text) {
  auto* label = new QLabel(text, this);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  // The extra 6 pixels add to the stack's spacing of 10, so a heading stands 16 below the previous
  // item and closer to the text it introduces.
  label->setContentsMargins(0, 6, 0, 0);
  stack_->addWidget(label);
  return label;
}

QWidget* Block::link(const QString& text, const QString& note, const QString& id, std::function<void()> action,
                     const QIcon& icon) {
  auto* row = new LinkRow(text, note, icon);
  row->setObjectName(id);
  // The connection owns the action and ends when the row or the block is destroyed. The action may
  // cause this very block to be replaced, which is why its owner must delete it later and not
  // during the click.
  connect(row, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
  stack_->addWidget(row);
  return row;
}

// With no alignment the widget fills the column's width; passing one, such as AlignLeft, keeps it
// at its own size. Adding it hands ownership to the block.
void Block::add(QWidget* widget, Qt::Alignment alignment) { stack_->addWidget(widget, 0, alignment); }

QLabel* secondaryText(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// Builds one row per value, in the given order. A node link takes precedence, then a shape link if
// a diagram is open, and what remains is selectable text. An empty list gives an empty grid.
QWidget* propertyGrid(AppModel& model, const QList<CoreEngine::Inspected::Value>& values) {
  auto* grid = new QWidget;
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(10);
  layout->setVerticalSpacing(5);
  layout->setColumnStretch(1, 1);
  QPointer<AppModel> owner(&model);
  int row = 0;
  for (const auto& value : values) {
    auto* key = new QLabel(value.key, grid);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(key->font().pointSizeF() * 0.85);
    key->setFont(mono);
    key->setForegroundRole(QPalette::PlaceholderText);
    // Keeps a long key from squeezing the value, whose column takes all the stretch.
    key->setMaximumWidth(140);
    layout->addWidget(key, row, 0, Qt::AlignTop | Qt::AlignLeft);
    QWidget* shown = nullptr;
    // Captures the loop's variables by reference, so it may only be called within the same
    // iteration. The action itself is moved into the button's connection and lives as long as the
    // button.
    const auto linkButton = [&](std::function<void()> action) {
      auto* button = new QPushButton(value.text, grid);
      button->setFlat(true);
      button->setCursor(Qt::PointingHandCursor);
      button->setFont(scaled(button->font(), 0.85));
      button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0; color: %1; }")
                                .arg(Look::accent(grid).name()));
      QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
      return button;
    };
    if (value.node) {
      const QString node = *value.node;
      shown = linkButton([owner, node] {
        if (owner) owner->setInspectedNode(node);
      });
      shown->setObjectName(QStringLiteral("inspector.prop.") + value.key);
    } else if (value.shape && model.diagramId()) {
      // The diagram id is fixed when the grid is built, so the link keeps leading to that diagram.
      // The grid has to be rebuilt when another diagram is shown.
      const QString diagram = *model.diagramId(), shape = *value.shape;
      shown = linkButton([owner, diagram, shape] {
        if (owner) owner->reveal(diagram, shape);
      });
    } else {
      auto* text = new QLabel(value.text, grid);
      text->setFont(scaled(text->font(), 0.85));
      text->setWordWrap(true);
      text->setTextInteractionFlags(Qt::TextSelectableByMouse);
      shown = text;
    }
    layout->addWidget(shown, row, 1, Qt::AlignTop | Qt::AlignLeft);
    ++row;
  }
  return grid;
}

EmptyHint::EmptyHint(QWidget* parent) : QWidget(parent) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(14, 34, 14, 0);
  auto* hint = secondaryText(L(QStringLiteral("도형을 클릭하거나 모델 트리에서 요소를 고르세요.")));
  hint->setObjectName(QStringLiteral("inspector.empty"));
  stack->addWidget(hint);
  stack->addStretch(1);
}

// The stamp: a faint filled figure and its outline, centred, at most 190 wide.
void EmptyHint::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = palette().color(QPalette::Window).lightness() < 128;
  // Leaves 40 pixels on each side until the cap applies: a panel 240 wide gives w = 160 and a box
  // of 160 by 128. At a width of 100 or less nothing is drawn, which also covers negative sizes.
  const double w = qMin(190.0, width() - 80.0);
  if (w <= 20) return;
  const QRectF box(QPointF((width() - w) / 2, (height() - w * 0.8) / 2), QSizeF(w, w * 0.8));
  QPainterPath figure;
  // The parts overlap on purpose. For w = 160 the body is 128 by 72, the circle is 64 across at
  // the top left, and each leg is 48 high and reaches 16 into the body.
  figure.addRoundedRect(box.adjusted(w * 0.1, w * 0.15, -w * 0.1, -w * 0.2), w * 0.18, w * 0.18);
  figure.addEllipse(QRectF(box.left(), box.top(), w * 0.4, w * 0.4));
  figure.addRect(QRectF(box.left() + w * 0.2, box.bottom() - w * 0.3, w * 0.12, w * 0.3));
  figure.addRect(QRectF(box.right() - w * 0.32, box.bottom() - w * 0.3, w * 0.12, w * 0.3));
  // Merges the parts into one contour. Without it the pen would trace the inner edges, and the
  // default odd-even fill would leave the overlaps empty.
  figure = figure.simplified();
  p.fillPath(figure, dark ? QColor(255, 255, 255, int(255 * 0.045)) : QColor(0, 0, 0, int(255 * 0.03)));
  p.setPen(QPen(dark ? QColor(0, 0, 0, int(255 * 0.3)) : QColor(0, 0, 0, int(255 * 0.1)), 1.5));
  p.drawPath(figure);
}

} // namespace InspectorParts
