/*
 * Shows diagrams as cards in a scrolled, filtered dialog. The sheet filters and groups the model's
 * diagrams and hands the groups to the grid, which lays out headings and card positions and
 * creates cards where the view has come. A card asks the model for its picture once shown and
 * paints a placeholder until the picture arrives. A click travels back through the grid's callback
 * to the sheet, which sets the model's current diagram and closes. Positions depend on the groups
 * held, so new groups must be laid out before cards are made from them.
 */
#include "Docs/GallerySheet.h"

#include "KestrovaServer/Words.h"
#include "Views/Look.h"
#include "Window/AppModel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

// box is the height of the picture frame, minCell the least width of a card, from which the number
// of columns follows.
constexpr int margin = 16, gap = 16, cellGap = 14, minCell = 240, box = 160;

// One card: the picture box, the name and the shape count. Asks for its picture when first shown
// and again when the sheet turns light or dark; a card that goes takes its pending picture along.
class Thumb : public QAbstractButton {
public:
  Thumb(AppModel& model, CoreEngine::DiagramInfo diagram, std::function<void()> open, QWidget* parent)
      : QAbstractButton(parent), model_(&model), diagram_(std::move(diagram)) {
    setObjectName(QStringLiteral("gallery.") + diagram_.id);
    setToolTip(diagram_.name);
    setAccessibleName(diagram_.name);
    setCursor(Qt::PointingHandCursor);
    // Clicking a card leaves the keyboard focus where it was, for example in the filter field.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, std::move(open));
  }
  // A running load holds its own reference to this flag, so the flag can still be read after the
  // card is deleted.
  ~Thumb() override { *gone_ = true; }

  // Static, so that the grid can reserve rows before a card exists. The sum must follow the steps
  // in paintEvent(): with a 16 pixel name and a 13 pixel caption it is 160 + 6 + 16 + 6 + 13 =
  // 201.
  static int height(const QFont& font) {
    const QFontMetrics body(font), caption(Look::font(Look::Text::caption));
    return box + 6 + body.height() + 6 + caption.height();
  }
  bool hasPicture() const { return !image_.isNull(); }

protected:
  void showEvent(QShowEvent*) override {
    // Show events come again when the sheet is hidden and shown; asked_ keeps them from loading
    // the picture twice.
    if (!asked_) ask();
  }
  void changeEvent(QEvent* event) override {
    QAbstractButton::changeEvent(event);
    // Palettes change for other reasons too, so the picture is asked for again only if the scheme
    // differs. A card not yet shown waits for showEvent(). The old picture stays until the new one
    // is there.
    if (event->type() == QEvent::PaletteChange && asked_ && Look::dark(this) != dark_) ask();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the middle of the one pixel border on pixel centres, which keeps its
    // straight edges sharp.
    const QRectF frame(0.5, 0.5, width() - 1.0, box - 1.0);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 6, 6);
    p.fillPath(rounded, Look::primary(this, 0.05));
    if (!image_.isNull()) {
      const QRectF room = frame.adjusted(6, 6, -6, -6);
      // The picture is fitted into the room by its size in logical pixels, growing if it is
      // smaller. In a card 240 wide the room is 227 by 147, so a 400 by 200 picture is drawn at
      // 227 by 113.5.
      QSizeF size = image_.deviceIndependentSize();
      size.scale(room.size(), Qt::KeepAspectRatio);
      p.drawImage(QRectF(room.center() - QPointF(size.width() / 2, size.height() / 2), size), image_);
    } else if (diagram_.shapes < 1) {
      p.setFont(Look::font(Look::Text::caption));
      p.setPen(Look::secondary(this));
      p.drawText(frame, Qt::AlignCenter, L(QStringLiteral("빈 다이어그램")));
    } else {
      // A still spinner: a quarter of a ring.
      p.setPen(QPen(Look::secondary(this), 2, Qt::SolidLine, Qt::RoundCap));
      // Angles are in sixteenths of a degree and run counter-clockwise: the arc starts at the top
      // and sweeps 270 degrees, leaving the upper right quarter open.
      p.drawArc(QRectF(frame.center() - QPointF(8, 8), QSizeF(16, 16)), 90 * 16, 270 * 16);
    }
    const bool current = model_ && model_->diagramId() == diagram_.id;
    p.setPen(current ? QPen(Look::accent(this), 2) : QPen(Look::primary(this, 0.10), 1));
    p.setBrush(Qt::NoBrush);
    QPainterPath border;
    // The border of the current diagram is 2 wide, so its path moves in another half pixel:
    // centred on 1.0 it covers 0 to 2 and is not cut off at the widget's edge.
    border.addRoundedRect(current ? frame.adjusted(0.5, 0.5, -0.5, -0.5) : frame, 6, 6);
    p.drawPath(border);

    const QFontMetrics body(font());
    int y = box + 6;
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(QRect(0, y, width(), body.height()), Qt::AlignLeft | Qt::AlignVCenter,
               body.elidedText(diagram_.name, Qt::ElideRight, width()));
    y += body.height() + 6;
    const QFont captionFont = Look::font(Look::Text::caption);
    p.setFont(captionFont);
    p.setPen(Look::secondary(this));
    p.drawText(QRect(0, y, width(), QFontMetrics(captionFont).height()), Qt::AlignLeft | Qt::AlignVCenter,
               L(QStringLiteral("도형 {0}"), QString::number(diagram_.shapes)));
  }

private:
  void ask() {
    asked_ = true;
    setProperty("asked", true); // read by the benchmark: cards never shown ask for nothing
    // Set before load() starts, which compares it after the wait to see whether its picture still
    // fits the scheme.
    dark_ = Look::dark(this);
    if (diagram_.shapes < 1 || !model_) return; // an empty diagram has nothing to draw
    load(QPointer<Thumb>(this), model_, diagram_.id, dark_, gone_);
  }
  // Static, with its arguments taken by value: the card may be deleted during the wait, so the
  // coroutine keeps its own copies and reaches the card through the QPointer.
  static QCoro::Task<void> load(QPointer<Thumb> card, QPointer<AppModel> model, QString id, bool dark,
                                std::shared_ptr<std::atomic_bool> gone) {
    const auto image = co_await model->thumbnail(id, dark, gone);
    // A card gone, or turned to the other scheme meanwhile, drops this picture.
    if (!card || !image || card->dark_ != dark) co_return;
    card->image_ = *image;
    card->setProperty("pictured", true);
    card->update();
  }

  QPointer<AppModel> model_;
  CoreEngine::DiagramInfo diagram_;
  QImage image_;
  bool asked_ = false;
  bool dark_ = false;
  std::shared_ptr<std::atomic_bool> gone_ = std::make_shared<std::atomic_bool>(false);
};

} // namespace

// The scrolled column of sections: headings for every section, cards made only where the view
// has come. Lays itself out for its width.
class GalleryGrid : public QWidget {
public:
  GalleryGrid(AppModel& model, std::function<void(const QString&)> choose, QScrollArea* area)
      : QWidget(area), model_(model), choose_(std::move(choose)), area_(area) {
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeVisible(); });
  }

  void setGroups(QList<DiagramKinds::Group> groups) {
    // hide() takes the old headings and cards off the view at once; deleteLater() removes them
    // when control is back in the event loop, so the child list does not change while it is
    // walked.
    for (QObject* child : children())
      if (child->isWidgetType()) {
        static_cast<QWidget*>(child)->hide();
        child->deleteLater();
      }
    // Everything of the old choice goes before the new list is in: a scroll in between lays out
    // only what belongs together.
    headings_.clear();
    cards_.clear();
    tops_.clear();
    groups_ = std::move(groups);
    for (const auto& group : groups_) {
      // Shown as formed: the label and the count of the cards kept.
      auto* heading = new QLabel(group.label + QStringLiteral(" (") + QString::number(group.diagrams.size()) + QLatin1Char(')'), this);
      heading->setFont(Look::font(Look::Text::headline, QFont::DemiBold));
      heading->setObjectName(QStringLiteral("gallery.heading.") + group.key);
      // A child added to a parent that is already visible stays hidden until it is shown.
      heading->show();
      headings_ << heading;
    }
    place();
    area_->verticalScrollBar()->setValue(0); // a new choice of cards starts at its top
    makeVisible();
  }

  // Works out columns and card size from the viewport's width, then stacks heading and rows group
  // by group. Cards already made are moved, not made again.
  void place() {
    const int width = std::max(minCell + 2 * margin, area_->viewport()->width());
    // n columns need n cards and n - 1 gaps; adding one gap to the room makes this a plain
    // division. A width of 860 leaves 828, and 842 / 254 gives 3 columns, each (828 - 28) / 3 =
    // 266 wide.
    columns_ = std::max(1, (width - 2 * margin + cellGap) / (minCell + cellGap));
    cell_ = (width - 2 * margin - cellGap * (columns_ - 1)) / columns_;
    cardHeight_ = Thumb::height(font());
    int y = margin;
    tops_.clear();
    for (int g = 0; g < groups_.size(); ++g) {
      if (g > 0) y += gap;
      const int h = headings_[g]->sizeHint().height();
      headings_[g]->setGeometry(margin, y, width - 2 * margin, h);
      y += h + gap;
      // The top of the group's first row of cards, below its heading; cardRect() counts from here.
      tops_ << y;
      // Rounds up: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows.
      const int rows = int((groups_[g].diagrams.size() + columns_ - 1) / columns_);
      y += rows * cardHeight_ + (rows - 1) * cellGap;
    }
    // The fixed size is what the scroll area takes its scroll range from.
    setFixedSize(width, groups_.isEmpty() ? 0 : y + margin);
    for (auto it = cards_.begin(); it != cards_.end(); ++it) it.value()->setGeometry(cardRect(it.key().first, it.key().second));
    makeVisible();
  }

  void makeVisible() {
    // The visible strip in the grid's own coordinates; the scroll value is its top.
    const QRect seen(0, area_->verticalScrollBar()->value(), width(), area_->viewport()->height());
    // Cards are placed only from a layout made for the groups held now.
    if (seen.height() <= 0 || tops_.size() != groups_.size()) return;
    for (int g = 0; g < groups_.size(); ++g)
      for (int i = 0; i < groups_[g].diagrams.size(); ++i) {
        const QRect at = cardRect(g, i);
        // Tops do not decrease in this order, so once a card lies below the view the later ones do
        // too.
        if (at.top() > seen.bottom()) return;
        // Cards above the view are passed over until it comes to them. Cards once made are kept,
        // with their pictures, until the groups change.
        if (at.bottom() < seen.top() || cards_.contains({g, i})) continue;
        const auto& d = groups_[g].diagrams[i];
        // The id is copied, since d refers into groups_, which the next setGroups() replaces.
        auto* card = new Thumb(model_, d, [this, id = d.id] { choose_(id); }, this);
        card->setGeometry(at);
        card->show();
        cards_.insert({g, i}, card);
      }
  }

  int madeCards() const { return int(cards_.size()); }

private:
  // Needs the columns, sizes and tops set by place(). With 3 columns of 266, card 7 is in row 2,
  // column 1, at x = 16 + 280 = 296.
  QRect cardRect(int g, int i) const {
    const int row = i / columns_, column = i % columns_;
    return {margin + column * (cell_ + cellGap), tops_[g] + row * (cardHeight_ + cellGap), cell_, cardHeight_};
  }

  AppModel& model_;
  std::function<void(const QString&)> choose_;
  QScrollArea* area_;
  QList<DiagramKinds::Group> groups_;
  QList<QLabel*> headings_;
  QList<int> tops_;
  // Keyed by group and index within the group. The keys mean something just for the present
  // groups_, so both are replaced together.
  QHash<QPair<int, int>, Thumb*> cards_;
  int columns_ = 1, cell_ = minCell, cardHeight_ = box;
};

namespace {
// Keeps the grid as wide as the scrolled view.
class GalleryArea : public QScrollArea {
public:
  using QScrollArea::QScrollArea;
  // Null until the sheet has made the grid; a resize before that lays out nothing.
  GalleryGrid* grid = nullptr;

protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    // A change of height matters too: place() ends in makeVisible(), which makes the cards a
    // taller view uncovers.
    if (grid) grid->place();
  }
};
} // namespace

// Filtering comes before grouping, so the counts in the headings are those of the matching
// diagrams.
QList<DiagramKinds::Group> GallerySheet::cards(const QList<CoreEngine::DiagramInfo>& diagrams, const QString& filter) {
  QList<CoreEngine::DiagramInfo> kept;
  for (const auto& d : diagrams)
    if (filter.isEmpty() || d.name.contains(filter, Qt::CaseInsensitive)) kept << d;
  return DiagramKinds::groups(kept, false);
}

GallerySheet::GallerySheet(AppModel& model, QWidget* parent) : QDialog(parent), model_(&model) {
  setObjectName(QStringLiteral("gallery.sheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(L(QStringLiteral("다이어그램 모아보기")));
  setMinimumSize(860, 600);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 16, 16, 16);
  auto* title = new QLabel(L(QStringLiteral("다이어그램 모아보기")), this);
  QFont big = Look::font(Look::Text::title3, QFont::Bold);
  big.setPixelSize(17); // the second title size, a step above the third
  title->setFont(big);
  header->addWidget(title);
  header->addStretch(1);
  filter_ = new QLineEdit(this);
  filter_->setObjectName(QStringLiteral("gallery.filter"));
  filter_->setPlaceholderText(L(QStringLiteral("이름 찾기")));
  filter_->setFixedWidth(220);
  header->addWidget(filter_);
  auto* close = new QPushButton(L(QStringLiteral("닫기")), this);
  close->setObjectName(QStringLiteral("gallery.close"));
  close->setAutoDefault(false); // Return in the field does not close the sheet; Escape does
  header->addWidget(close);
  column->addLayout(header);
  column->addWidget(Look::divider());

  auto* area = new GalleryArea(this);
  area->setObjectName(QStringLiteral("gallery.scroll"));
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With the bar there whatever the height of the content, its coming and going cannot change the
  // viewport's width and with it the columns.
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPointer<GallerySheet> self(this);
  // The callback holds the sheet and the model weakly and does nothing for a sheet that is gone.
  // The diagram is chosen before the sheet closes.
  grid_ = new GalleryGrid(model, [self](const QString& id) {
    if (!self) return;
    if (self->model_) self->model_->setDiagramId(id);
    self->accept();
  }, area);
  area->setWidget(grid_);
  area->grid = grid_;
  column->addWidget(area, 1);

  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(filter_, &QLineEdit::textChanged, this, &GallerySheet::fill);
  // Comes last, because fill() uses both the filter field and the grid.
  fill();
}

void GallerySheet::fill() {
  // Gives the expression below an empty project to refer to when the model is gone. A lost model
  // and a closed project so end alike, with no groups.
  static const std::optional<OpenedProject> none;
  const auto& opened = model_ ? model_->opened() : none;
  grid_->setGroups(opened ? cards(opened->diagrams, filter_->text()) : QList<DiagramKinds::Group>());
}
