/*
 * Turns a parsed API document into a scrolling column of collapsible blocks drawn with small
 * custom widgets. A new model rebuilds the column with its headers, while the body of an operation
 * or schema is made when its block opens. What is open, closed or outlined lives in open_, closed_
 * and flash_; clicks and focus requests change these and then call reflect(), which brings the
 * widgets in line. Built keeps the lookups from a key to its block and to its entry in the stored
 * model, so model_ and built_ have to be replaced together.
 */
#include "ApiDoc/ApiDocPageView.h"

#include "Views/ElidedLabel.h"
#include "Views/AppIcons.h"
#include "Views/CodeText.h"
#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The schemas section's key in closed_, where the other entries are group names. A single schema
// has a key too, # plus its name, but that one goes into open_ and the block lookup.
const QString schemasKey = QStringLiteral("#schemas");

QFont sized(int px, QFont::Weight weight = QFont::Normal) {
  QFont f;
  f.setPixelSize(px);
  f.setWeight(weight);
  return f;
}

// Size and weight are set on a copy, so the font CodeText hands out is not changed.
QFont mono(int px, QFont::Weight weight = QFont::Normal) {
  QFont f = CodeText::font();
  f.setPixelSize(px);
  f.setWeight(weight);
  return f;
}

// A person's text on the page: shown as it stands, never read as markup.
QLabel* label(const QString& text, const QFont& font, QWidget* parent = nullptr) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setFont(font);
  return l;
}

// Returns the label it was given, so that it can wrap the call that makes one. Labels in a header
// row must go without it: a label with text selection keeps the mouse press, and the row button
// under it would get no click.
QLabel* selectable(QLabel* l) {
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  l->setCursor(Qt::IBeamCursor);
  return l;
}

// QLabel draws plain text in its WindowText colour, so changing that one role recolours the text
// and leaves the rest of the palette alone.
void tint(QLabel* l, const QColor& colour) {
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
}

QLabel* secondaryLabel(const QString& text, const QFont& font) {
  QLabel* l = label(text, font);
  tint(l, Look::secondary(l));
  return l;
}

QLabel* heading(const QString& text) { return label(text, sized(11, QFont::DemiBold)); }

QLabel* summaryLabel(const QString& text) {
  // One line that gives up its width, ending in an ellipsis (a summary beside a path).
  auto* l = new ElidedLabel(text);
  l->setFont(Look::font(Look::Text::callout));
  // Ignored lets the layout squeeze the label below its text width. Otherwise a long summary would
  // set the minimum width of the whole page, which has no horizontal scroll bar.
  l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  tint(l, Look::secondary(l));
  return l;
}

// A small filled capsule with a white caption (the document's version and its OpenAPI or Swagger version).
class Badge : public QWidget {
public:
  Badge(QString text, QColor colour) : text_(std::move(text)), colour_(std::move(colour)) {
    // The font comes first because sizeHint() measures the text with it.
    setFont(Look::font(Look::Text::caption, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    // Leaves 8 px on either side and 2 px above and below: a caption 40 px wide in a font 14 px
    // high gives a badge of 56 by 18.
    return {fontMetrics().horizontalAdvance(text_) + 16, fontMetrics().height() + 4};
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Look::capsule(p, QRectF(rect()), colour_);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text_);
  }

private:
  QString text_;
  QColor colour_;
};

// The method in its coloured box, 64 px wide.
class MethodBox : public QWidget {
public:
  MethodBox(QString method, QColor colour) : method_(std::move(method)), colour_(std::move(colour)) {
    setFont(Look::font(Look::Text::caption, QFont::Bold));
    // The height is read from the font set just above, so these two lines cannot be swapped. The
    // fixed width makes the paths of all operations start at the same x.
    setFixedSize(64, fontMetrics().height() + 10);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Look::roundBox(p, QRectF(rect()), 3, colour_);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, method_);
  }

private:
  QString method_;
  QColor colour_;
};

// The colour is taken from another widget because the new label has no parent yet. Up stands for
// an open section or block, down for a closed one; setChevron() later swaps the picture on the
// same label.
QLabel* chevron(bool up, const QWidget* look) {
  auto* l = new QLabel;
  l->setPixmap(AppIcons::icon(up ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), Look::secondary(look))
                   .pixmap(12, 12));
  return l;
}

void setChevron(QLabel* l, bool up) {
  l->setPixmap(AppIcons::icon(up ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), Look::secondary(l))
                   .pixmap(12, 12));
}

// A button whose label is a row of widgets; the whole row takes the click.
class RowButton : public QAbstractButton {
public:
  explicit RowButton(QWidget* parent = nullptr) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  // The button has no text or icon to measure, so its size is that of the row laid out in it.
  // Without a layout the size is invalid, which Qt reads as no recommendation.
  QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
  QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
  QLabel* chevron = nullptr;
  bool rule = false; // a divider along the bottom (section heads)

protected:
  // QAbstractButton leaves painting to its subclasses, so this override is required even for a row
  // that draws nothing itself. The labels inside are child widgets and paint themselves.
  void paintEvent(QPaintEvent*) override {
    if (!rule) return;
    QPainter p(this);
    p.setPen(QPen(Look::primary(this, 0.12), 1));
    // Half a pixel up from the bottom edge is the middle of the last pixel row, so the 1 px line
    // fills that row instead of straddling two.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
  }
};

// One operation or schema block: header, and the body while it is open.
class PageBlock : public QWidget {
public:
  PageBlock(QString key, std::optional<QColor> colour) : key(std::move(key)), colour_(std::move(colour)) {
    column_ = new QVBoxLayout(this);
    // One pixel is left free on each side for the outline that paintEvent() draws; header and body
    // would otherwise cover it.
    column_->setContentsMargins(1, 1, 1, 1);
    column_->setSpacing(0);
  }
  const QString key;
  RowButton* header = nullptr;
  QWidget* body = nullptr;
  bool flashed = false;

  // Has to be called before setOpen(), which reads the header without a null check. The layout
  // makes the header a child of this block.
  void setHeader(RowButton* h) {
    header = h;
    column_->addWidget(h);
  }
  // Builds the body on opening and drops it on closing, so that its marker exists only while open.
  void setOpen(bool open, const std::function<QWidget*()>& build) {
    // A non-null body is the record of being open. A call that asks for the present state ends
    // here, so reflect() can go over all blocks without rebuilding the open ones.
    if (open == (body != nullptr)) return;
    if (open) {
      body = build();
      column_->addWidget(body);
    } else {
      // Deleting the widget also takes it out of the layout. The click that leads here comes from
      // the header, which is not part of the body and so outlives it.
      delete body;
      body = nullptr;
    }
    if (header->chevron) setChevron(header->chevron, open);
  }
  // The outline is painted over the block and takes no room, so a repaint is enough and nothing
  // below it moves.
  void setFlashed(bool on) {
    if (on == flashed) return;
    flashed = on;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grey(142, 142, 147);
    const QColor c = colour_.value_or(grey);
    // A pen is centred on its path, so the inset is half its width: 0.5 px for the 1 px border
    // here and 1.5 px for the 3 px outline below. With less, the outer part of the line would be
    // clipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Look::withAlpha(c, colour_ ? 0.7 : 0.5), 1));
    p.setBrush(Look::withAlpha(c, colour_ ? 0.1 : 0.08));
    p.drawRoundedRect(r, 5, 5);
    if (flashed) {
      p.setPen(QPen(Look::accent(this), 3));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }
  }

private:
  QVBoxLayout* column_;
  std::optional<QColor> colour_; // none: a schema's grey
};

// An operation's body: a faint wash of its colour under a line of it along the top.
class OperationBody : public QWidget {
public:
  explicit OperationBody(QColor colour) : colour_(std::move(colour)) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Look::withAlpha(colour_, 0.04));
    p.fillRect(QRect(0, 0, width(), 1), Look::withAlpha(colour_, 0.5));
  }

private:
  QColor colour_;
};

// One line of a table: every cell but the last at least 70 px and unwrapped; the last takes the rest.
QWidget* row(const QList<QLabel*>& cells) {
  auto* w = new QWidget;
  auto* line = new QHBoxLayout(w);
  line->setContentsMargins(0, 2, 0, 2);
  line->setSpacing(12);
  for (int i = 0; i < cells.size(); ++i) {
    QLabel* cell = selectable(cells[i]);
    const bool last = i == cells.size() - 1;
    if (last) {
      // The page cannot scroll sideways, so long text has to wrap. The Ignored policy keeps the
      // text's own width from pushing the row wider, and the 40 px minimum keeps the cell from
      // vanishing beside wide neighbours.
      cell->setWordWrap(true);
      cell->setMinimumWidth(0);
      cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      cell->setMinimumWidth(40);
      line->addWidget(cell, 1, Qt::AlignTop);
    } else {
      // With the Fixed policy this minimum becomes the cell's width: a label that needs 40 px gets
      // 70, one that needs 130 px gets 130. Short names therefore line up from row to row.
      cell->setMinimumWidth(std::max(70, cell->sizeHint().width()));
      cell->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
      line->addWidget(cell, 0, Qt::AlignTop);
    }
  }
  return w;
}

QLabel* code(const QString& text) { return label(text, mono(12)); }

// Sets up the look alone. Each body connects the click itself, because an operation is revealed by
// method and path and a schema by name.
QPushButton* revealButton() {
  auto* b = new QPushButton(L(QStringLiteral("다이어그램에서 보기")));
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(Look::font(Look::Text::callout));
  QPalette p = b->palette();
  p.setColor(QPalette::ButtonText, Look::accent(b));
  b->setPalette(p);
  b->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
  return b;
}

} // namespace

// The widgets and lookups of one build. It owns none of them: the widgets belong to the scroll
// area through content, and the operation and schema pointers lead into *model_, so they hold just
// as long as that model is neither changed nor replaced.
struct ApiDocPageView::Built {
  struct Section {
    QString key;
    RowButton* head = nullptr;
    // In page order, for showing and hiding a section as a whole. The same blocks are also in the
    // hash below, where they are found by key.
    QList<PageBlock*> blocks;
  };
  QWidget* content = nullptr;
  QList<Section> sections;
  QHash<QString, PageBlock*> blocks;
  QHash<QString, const ApiDocModel::Operation*> operations;
  QHash<QString, const ApiDocModel::Schema*> schemas;
};

std::optional<QColor> ApiDocPageView::codeColor(const QString& code) {
  // front() must not be called on an empty string. After that the first character decides alone:
  // 404 and 4XX both give orange, while default begins with a letter and gives no colour.
  if (code.isEmpty()) return std::nullopt;
  switch (code.front().unicode()) {
  case '2': return QColor(0x34, 0xC7, 0x59);
  case '3': return QColor(0x00, 0x7A, 0xFF);
  case '4': return QColor(0xFF, 0x95, 0x00);
  case '5': return QColor(0xFF, 0x3B, 0x30);
  default: return std::nullopt;
  }
}

// built_ starts as an empty Built, not as null, so block(), setStale() and reflect() work before
// the first model arrives.
ApiDocPageView::ApiDocPageView(RevealAction onReveal, QWidget* parent)
    : QScrollArea(parent), onReveal_(std::move(onReveal)), built_(std::make_unique<Built>()) {
  setObjectName(QStringLiteral("apidoc.page"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A bar that came and went would change the viewport's width, and with it the wrapping of the
  // text, as blocks open and close.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // One animation serves all jumps; scrollTo() stops it and gives it new ends.
  scroll_ = new QPropertyAnimation(verticalScrollBar(), "value", this);
  scroll_->setDuration(300);
  scroll_->setEasingCurve(QEasingCurve::OutCubic);
}

// Defined here because unique_ptr needs the complete Built to destroy it, and the header only
// declares that type.
ApiDocPageView::~ApiDocPageView() = default;

QWidget* ApiDocPageView::block(const QString& key) const { return built_->blocks.value(key); }

void ApiDocPageView::setModel(const ApiDocModel& model) {
  // An equal model leaves the widgets untouched, so a re-read that changes nothing costs no
  // rebuild and keeps a text selection in an open body.
  if (model_ && *model_ == model) return;
  // Stored before the rebuild, which reads *model_ and keeps pointers into it. The pointers in the
  // former built_ are dead from here on; nothing uses them before rebuild() puts the new one in
  // place.
  model_ = model;
  rebuild();
}

void ApiDocPageView::setStale(bool stale) {
  if (stale == stale_) return;
  stale_ = stale;
  if (built_->content) {
    // The cast relies on rebuild(), which gives the content an effect of exactly this type. Before
    // the first build there is no content, and rebuild() then takes the opacity from stale_.
    auto* effect = static_cast<QGraphicsOpacityEffect*>(built_->content->graphicsEffect());
    if (effect) effect->setOpacity(stale_ ? 0.45 : 1.0);
  }
}

void ApiDocPageView::rebuild() {
  // Read before the new content is set, because that replaces the widget this position belongs to.
  const int kept = verticalScrollBar()->value();
  auto built = std::make_unique<Built>();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("apidoc.page.content"));
  built->content = content;
  auto* effect = new QGraphicsOpacityEffect(content);
  effect->setOpacity(stale_ ? 0.45 : 1.0);
  content->setGraphicsEffect(effect);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(18, 18, 18, 18);
  column->setSpacing(10);
  // A reference to the stored model and not a copy: the addresses of its operations and schemas go
  // into the lookups below.
  const ApiDocModel& m = *model_;

  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  QLabel* title = selectable(label(m.title, sized(24, QFont::Bold)));
  title->setObjectName(QStringLiteral("apidoc.title"));
  title->setWordWrap(true);
  top->addWidget(title, 0, Qt::AlignBottom);
  if (m.version) top->addWidget(new Badge(*m.version, QColor(142, 142, 147)), 0, Qt::AlignBottom);
  top->addWidget(new Badge(m.spec, QColor(137, 191, 4)), 0, Qt::AlignBottom);
  top->addStretch(1);
  column->addLayout(top);
  if (m.description) {
    QLabel* d = selectable(secondaryLabel(*m.description, Look::font(Look::Text::body)));
    d->setWordWrap(true);
    column->addWidget(d);
  }
  if (m.operationCount == 0 && m.schemas.isEmpty())
    column->addWidget(secondaryLabel(L(QStringLiteral("경로도 스키마도 없습니다.")), Look::font(Look::Text::body)));

  // Adds a section head and opens its entry in built->sections. The block loops append to
  // sections.last(), so this has to run before the blocks of its section are made.
  auto sectionHead = [&](const QString& name, const QString& key, qsizetype count) {
    auto* head = new RowButton;
    head->setObjectName(QStringLiteral("apidoc.group.") + key);
    head->rule = true;
    auto* line = new QHBoxLayout(head);
    line->setContentsMargins(0, 8 + 6, 0, 6);
    line->setSpacing(8);
    line->addWidget(label(name, Look::font(Look::Text::title3, QFont::DemiBold)), 0, Qt::AlignVCenter);
    line->addWidget(secondaryLabel(L(QStringLiteral("{0}개"), qint64(count)), Look::font(Look::Text::caption)), 0,
                    Qt::AlignVCenter);
    line->addStretch(1);
    head->chevron = chevron(!closed_.contains(key), head);
    line->addWidget(head->chevron, 0, Qt::AlignVCenter);
    // The key is captured by value, since the click comes long after this call's arguments are
    // gone.
    connect(head, &QAbstractButton::clicked, this, [this, key] { toggleSection(key); });
    column->addWidget(head);
    built->sections.append({key, head, {}});
  };

  for (const ApiDocModel::Group& group : m.groups) {
    sectionHead(group.name, group.name, group.operations.size());
    for (const ApiDocModel::Operation& op : group.operations) {
      const QColor colour = ApiMethodColor::of(op.method);
      auto* b = new PageBlock(op.key, colour);
      auto* header = new RowButton;
      header->setObjectName(QStringLiteral("apidoc.op.") + op.key);
      auto* line = new QHBoxLayout(header);
      line->setContentsMargins(6, 6, 6, 6);
      line->setSpacing(10);
      line->addWidget(new MethodBox(op.method.toUpper(), colour), 0, Qt::AlignVCenter);
      QFont pathFont = mono(13, QFont::DemiBold);
      pathFont.setStrikeOut(op.deprecated);
      line->addWidget(label(op.path, pathFont), 0, Qt::AlignVCenter);
      line->addWidget(summaryLabel(op.summary.value_or(QString())), 1, Qt::AlignVCenter);
      line->addSpacing(4);
      // Starts as closed because the block has no body yet. The reflect() at the end turns it for
      // the keys found in open_.
      header->chevron = chevron(false, header);
      line->addWidget(header->chevron, 0, Qt::AlignVCenter);
      b->setHeader(header);
      const QString key = op.key;
      connect(header, &QAbstractButton::clicked, this, [this, key] { toggleBlock(key); });
      column->addWidget(b);
      built->sections.last().blocks.append(b);
      built->blocks.insert(key, b);
      // Points at the element inside *model_, which is why the loops go by reference; the address
      // of a copy would be dead after this pass.
      built->operations.insert(key, &op);
    }
  }
  if (!m.schemas.isEmpty()) {
    sectionHead(L(QStringLiteral("스키마")), schemasKey, m.schemas.size());
    for (const ApiDocModel::Schema& schema : m.schemas) {
      // The leading # sets a schema's key apart, and follow() looks at it to tell which section to
      // open.
      const QString key = QStringLiteral("#") + schema.name;
      auto* b = new PageBlock(key, std::nullopt);
      auto* header = new RowButton;
      header->setObjectName(QStringLiteral("apidoc.schema.") + schema.name);
      auto* line = new QHBoxLayout(header);
      line->setContentsMargins(8, 8, 8, 8);
      line->setSpacing(10);
      line->addWidget(label(schema.name, mono(13, QFont::DemiBold)), 0, Qt::AlignVCenter);
      line->addWidget(summaryLabel(schema.description.value_or(QString())), 1, Qt::AlignVCenter);
      line->addSpacing(4);
      header->chevron = chevron(false, header);
      line->addWidget(header->chevron, 0, Qt::AlignVCenter);
      b->setHeader(header);
      connect(header, &QAbstractButton::clicked, this, [this, key] { toggleBlock(key); });
      column->addWidget(b);
      built->sections.last().blocks.append(b);
      built->blocks.insert(key, b);
      built->schemas.insert(key, &schema);
    }
  }
  column->addStretch(1);

  // The lookups are swapped before reflect(), which works on built_ and would otherwise reach for
  // the former widgets.
  built_ = std::move(built);
  setWidget(content); // the former content goes with it
  // Reopens the blocks whose keys are still in open_. Keys that the new model lacks stay in the
  // set, so such a block comes back open if a later model has it again.
  reflect();
  // A re-read document stays where the person was reading.
  QPointer<ApiDocPageView> self(this);
  // Waits for the event loop because the new content has not been laid out yet and the bar's range
  // may still be too small. setValue() limits the position to the range, so a page that became
  // shorter ends up at its bottom.
  QTimer::singleShot(0, this, [self, kept] {
    if (self) self->verticalScrollBar()->setValue(kept);
  });
}

// Runs each time the block is opened, so it reads the operation as it stands in the present model.
// The caller, PageBlock::setOpen(), puts the returned widget into its layout and so takes it over.
QWidget* ApiDocPageView::operationBody(const ApiDocModel::Operation& op) {
  const QColor colour = ApiMethodColor::of(op.method);
  auto* body = new OperationBody(colour);
  body->setFont(Look::font(Look::Text::callout));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  const QFont callout = Look::font(Look::Text::callout);
  if (op.description) {
    QLabel* d = selectable(label(*op.description, callout));
    d->setWordWrap(true);
    column->addWidget(d);
  }
  auto* idLine = new QHBoxLayout;
  idLine->setSpacing(14);
  if (op.operationId) {
    auto* pair = new QHBoxLayout;
    pair->setSpacing(0);
    pair->addWidget(secondaryLabel(QStringLiteral("operationId "), Look::font(Look::Text::caption)));
    pair->addWidget(selectable(label(*op.operationId, mono(10))));
    idLine->addLayout(pair);
  }
  if (onReveal_) {
    QPushButton* reveal = revealButton();
    reveal->setObjectName(QStringLiteral("apidoc.reveal.") + op.key);
    // Copies, so the click handler does not depend on an operation inside the model.
    const QString method = op.method, path = op.path;
    connect(reveal, &QPushButton::clicked, this, [this, method, path] {
      if (onReveal_) onReveal_(method, path, std::nullopt);
    });
    idLine->addWidget(reveal);
  }
  idLine->addStretch(1);
  column->addLayout(idLine);

  column->addWidget(heading(L(QStringLiteral("파라미터"))));
  if (op.params.isEmpty()) column->addWidget(secondaryLabel(L(QStringLiteral("없음")), callout));
  for (const ApiDocModel::Param& p : op.params) {
    QLabel* in = label(p.in, callout);
    tint(in, Look::secondary(in));
    column->addWidget(row({code(p.name + (p.required ? QStringLiteral(" *") : QString())), in, code(p.type),
                           label(p.description.value_or(QString()), callout)}));
  }
  if (op.request) {
    column->addWidget(heading(L(QStringLiteral("요청 본문")) + (op.request->required ? QStringLiteral(" *") : QString())));
    // The type is in the code font and the description in the normal one, yet both have to wrap as
    // one paragraph, hence rich text here. Each value is escaped, so a type such as Map<string>
    // shows its angle brackets. Both go in through one arg() call, so a %2 inside a value is not
    // filled in again.
    QString rich = QStringLiteral("<span style=\"font-family:'%1'\">%2</span>")
                       .arg(CodeText::font().family().toHtmlEscaped(), op.request->type.toHtmlEscaped());
    if (op.request->description) rich += QStringLiteral(" — ") + op.request->description->toHtmlEscaped();
    QLabel* request = selectable(new QLabel(rich));
    request->setTextFormat(Qt::RichText);
    request->setFont(callout);
    request->setWordWrap(true);
    column->addWidget(request);
  }
  column->addWidget(heading(L(QStringLiteral("응답"))));
  for (const ApiDocModel::Response& r : op.responses) {
    QLabel* codeCell = code(r.code);
    // A code without a colour of its own, such as default, keeps the label's normal text colour.
    if (const auto c = codeColor(r.code)) tint(codeCell, *c);
    QLabel* type = r.type ? code(*r.type) : label(QStringLiteral("—"), callout);
    // The dash for a response without a type is greyed, so that it does not read as a type's name.
    if (!r.type) tint(type, Look::secondary(type));
    // The type stays last: it is the cell that wraps.
    QWidget* line = row({codeCell, label(r.description.value_or(QString()), callout), type});
    line->setObjectName(QStringLiteral("apidoc.response.") + op.key + QLatin1Char('.') + r.code);
    column->addWidget(line);
  }
  return body;
}

QWidget* ApiDocPageView::schemaBody(const ApiDocModel::Schema& schema) {
  auto* body = new QWidget;
  body->setFont(Look::font(Look::Text::callout));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(6);
  const QFont callout = Look::font(Look::Text::callout);
  // A blank 1 by 1 px widget whose object name carries the schema's name; finding it means that
  // this schema's body exists.
  auto* marker = new QWidget;
  marker->setObjectName(QStringLiteral("apidoc.schema.open.") + schema.name);
  marker->setFixedSize(1, 1);
  column->addWidget(marker);
  if (onReveal_) {
    QPushButton* reveal = revealButton();
    const QString name = schema.name;
    connect(reveal, &QPushButton::clicked, this, [this, name] {
      if (onReveal_) onReveal_(std::nullopt, std::nullopt, name);
    });
    column->addWidget(reveal, 0, Qt::AlignLeft);
  }
  if (schema.props.isEmpty()) column->addWidget(secondaryLabel(L(QStringLiteral("속성 없음")), callout));
  for (const ApiDocModel::Property& p : schema.props)
    column->addWidget(row({code(p.name + (p.required ? QStringLiteral(" *") : QString())), code(p.type),
                           label(p.description.value_or(QString()), callout)}));
  if (!schema.operations.isEmpty()) {
    column->addWidget(heading(L(QStringLiteral("오퍼레이션"))));
    for (const QString& entry : schema.operations) column->addWidget(selectable(code(entry)));
  }
  return body;
}

// Can be called at any time and repeated without harm, since setOpen() and setFlashed() return
// early when nothing changes. A closed section hides its blocks but does not close them, so they
// show up as before when it is expanded.
void ApiDocPageView::reflect() {
  for (const Built::Section& section : built_->sections) {
    const bool shown = !closed_.contains(section.key);
    setChevron(section.head->chevron, shown);
    for (PageBlock* b : section.blocks) b->setVisible(shown);
  }
  for (auto it = built_->blocks.begin(); it != built_->blocks.end(); ++it) {
    PageBlock* b = it.value();
    const QString key = it.key();
    b->setOpen(open_.contains(key), [this, key]() -> QWidget* {
      if (const auto* op = built_->operations.value(key)) return operationBody(*op);
      if (const auto* schema = built_->schemas.value(key)) return schemaBody(*schema);
      // rebuild() enters a block and its operation or schema under the same key, so one of the
      // lookups above finds it. This keeps the result non-null, as setOpen() takes a null body to
      // mean closed.
      return new QWidget;
    });
    b->setFlashed(flash_ == key);
  }
}

void ApiDocPageView::toggleSection(const QString& key) {
  // remove() returns true if the key was there, so one line toggles: a closed section leaves the
  // set, an expanded one enters it.
  if (!closed_.remove(key)) closed_.insert(key);
  reflect();
}

void ApiDocPageView::toggleBlock(const QString& key) {
  if (!open_.remove(key)) open_.insert(key);
  reflect();
  // Reported for closing as well as for opening, and after the page is up to date, so the receiver
  // sees the new state.
  if (onPick_) onPick_(key);
}

void ApiDocPageView::setFocusKey(const std::optional<Focus>& focus, bool quietly) {
  const auto counter = [](const std::optional<Focus>& f) { return f ? std::optional(f->n) : std::nullopt; };
  // Counters are compared, not keys: after counter 3, another 3 does nothing, while 4 acts even
  // for the same key. Having no focus counts as a value of its own, so the first focus is a
  // change.
  const bool changed = counter(focus) != counter(focus_);
  // Recorded even when quiet, so that passing the same focus again later does not set the page
  // moving.
  focus_ = focus;
  if (quietly || !changed || !focus) return;
  follow(focus->key);
}

void ApiDocPageView::follow(const QString& key) {
  open_.insert(key);
  if (key.startsWith(QLatin1Char('#'))) {
    closed_.remove(schemasKey);
  } else if (model_) {
    // An operation's key does not name its group, so the groups are searched for it. The schemas
    // need no search, as they share one section.
    for (const ApiDocModel::Group& g : model_->groups) {
      const bool holds = std::any_of(g.operations.begin(), g.operations.end(),
                                     [&](const ApiDocModel::Operation& op) { return op.key == key; });
      if (holds) {
        closed_.remove(g.name);
        break;
      }
    }
  }
  flash_ = key;
  reflect();
  // The block is scrolled to once the page has laid out what just opened; the outline stays a
  // little longer, unless a later focus has taken it.
  QPointer<ApiDocPageView> self(this);
  QTimer::singleShot(60, this, [self, key] {
    if (!self) return;
    self->scrollTo(key);
    QTimer::singleShot(1200, self.data(), [self, key] {
      if (!self || self->flash_ != key) return;
      self->flash_.reset();
      self->reflect();
    });
  });
}

void ApiDocPageView::scrollTo(const QString& key) {
  PageBlock* b = built_->blocks.value(key);
  if (!b || !built_->content) return;
  // Brings the positions up to date now, in case blocks above have just opened and their layout is
  // still pending.
  if (QLayout* l = built_->content->layout()) l->activate();
  // The distance from the top of the content is also the scroll value that brings the block to the
  // top. Near the end the bar's range limits it: with a block at 900 and a maximum of 700, the
  // page goes to 700.
  const int target = std::clamp(b->mapTo(built_->content, QPoint(0, 0)).y(), 0, verticalScrollBar()->maximum());
  scroll_->stop();
  // Starts from where the page is now, so a jump that interrupts another goes on from there
  // without a jerk.
  scroll_->setStartValue(verticalScrollBar()->value());
  scroll_->setEndValue(target);
  scroll_->start();
}
