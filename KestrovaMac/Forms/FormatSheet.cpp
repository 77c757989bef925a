/*
 * Runs the sheet from opening to sending. The constructor builds the frame, shows a first pane and
 * starts load(), which fills s_ as the model answers. Everything shown comes from s_: controls
 * write to it through a binding or a setter that also records the touch, and refresh() then brings
 * all controls of the pane up to date. rebuild() replaces the pane when the tab or the available
 * choices change. OK and reset each turn into a Sent, which apply() uses to store colours, close
 * the sheet and start the change.
 */
#include "Forms/FormatSheet.h"

#include "Views/Detach.h"
#include "Views/Look.h"
#include "Views/SegStrip.h"
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QHBoxLayout>

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

FormatSheet::FormatSheet(AppModel& model, QStringList ids, QWidget* parent)
    : QDialog(parent), model_(&model), ids_(std::move(ids)) {
  setObjectName(QStringLiteral("format.sheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(L(QStringLiteral("형식")));
  setFixedWidth(780);
  const QSet<QString> connectors = lines();
  // all_of is true for an empty range, so an empty list of targets is ruled out first.
  const bool allLines = !ids_.isEmpty() && std::all_of(ids_.begin(), ids_.end(), [&](const QString& id) { return connectors.contains(id); });
  s_.tab = allLines ? QStringLiteral("line") : QStringLiteral("fill");

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);
  column->setAlignment(Qt::AlignTop | Qt::AlignLeft);

  auto* title = new QHBoxLayout;
  auto* heading = new QLabel(L(QStringLiteral("형식")));
  QFont bold = Look::font(Look::Text::title3, QFont::Bold);
  bold.setPixelSize(17);
  heading->setFont(bold);
  what_ = new QLabel;
  what_->setObjectName(QStringLiteral("format.what"));
  QPalette grey = what_->palette();
  grey.setColor(QPalette::WindowText, Look::secondary(this));
  what_->setPalette(grey);
  title->addWidget(heading, 0, Qt::AlignBaseline);
  title->addWidget(what_, 0, Qt::AlignBaseline);
  title->addStretch();
  column->addLayout(title);

  // The strip starts without items; rebuild() finds it empty and fills it.
  tabs_ = new SegStrip({}, s_.tab, QStringLiteral("format.tab"), [this](const QVariant& id) { showTab(id.toString()); });
  column->addWidget(tabs_, 0, Qt::AlignLeft);

  paneHost_ = new QVBoxLayout;
  paneHost_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(paneHost_);
  column->addStretch();

  auto* buttons = new QHBoxLayout;
  reset_ = new QPushButton(L(QStringLiteral("기본값으로")));
  reset_->setObjectName(QStringLiteral("format.reset"));
  // Neither this button nor cancel may become the default by taking focus, so Enter stays with OK.
  reset_->setAutoDefault(false);
  connect(reset_, &QPushButton::clicked, this, &FormatSheet::resetTab);
  auto* cancel = new QPushButton(L(QStringLiteral("취소")));
  cancel->setObjectName(QStringLiteral("format.cancel"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* okButton = new QPushButton(L(QStringLiteral("확인")));
  okButton->setObjectName(QStringLiteral("format.ok"));
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &FormatSheet::ok);
  buttons->addWidget(reset_);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(okButton);
  column->addLayout(buttons);

  // rebuild() uses what_, tabs_, reset_ and paneHost_, so it has to follow their creation. It
  // shows the defaults of State until load() brings the real values.
  rebuild();
  detach(load());
}

// Without a scene the set is empty, and boxes() then counts every target as a box.
QSet<QString> FormatSheet::lines() const {
  QSet<QString> out;
  if (model_ && model_->scene())
    for (const auto& shape : model_->scene()->shapes)
      if (shape.isConnector) out.insert(shape.id);
  return out;
}

QStringList FormatSheet::boxes() const {
  const QSet<QString> connectors = lines();
  QStringList out;
  for (const QString& id : ids_)
    if (!connectors.contains(id)) out.append(id);
  return out;
}

// A target that is not found in the scene makes the answer false, just as one of another type
// does.
bool FormatSheet::tables() const {
  if (!model_ || !model_->scene()) return false;
  for (const QString& id : ids_) {
    const auto& shapes = model_->scene()->shapes;
    const auto it = std::find_if(shapes.begin(), shapes.end(), [&](const auto& s) { return s.id == id; });
    if (it == shapes.end() || (it->type != u"DBTable" && it->type != u"DBView")) return false;
  }
  return true;
}

// Asks for the choices, then the fill, line and font, one after the other, and refreshes after
// each part so that values appear as they arrive. The touched sets are checked after each answer,
// not before the question, since the person can edit while it is under way.
QCoro::Task<void> FormatSheet::load() {
  // The sheet or the model may be gone by the time an answer comes, so both are held weakly and
  // tested after every co_await before any member is used.
  QPointer<FormatSheet> self(this);
  QPointer<AppModel> model = model_;
  if (!model) co_return;
  const AppModel::FormatChoices choices = co_await model->formatColors();
  if (!self || !model) co_return;
  named_ = choices.named;
  palette_ = choices.palette;
  styles_ = choices.styles;
  weights_ = choices.weights;
  sizes_ = choices.sizes;
  recent_ = FormatRules::recentOf(QSettings().value(recentKey));
  const QStringList shapes = boxes();
  // Without a box the strip has no fill tab, so the tab must be moved before rebuild() picks the
  // pane.
  if (shapes.isEmpty()) s_.tab = QStringLiteral("line");
  // The first pane was built while these lists were still empty. Lists and swatches are made from
  // them at build time, so a refresh() would not be enough.
  rebuild();
  // What the person changed meanwhile stays: a late answer fills only untouched fields.
  const QString fillSource = !shapes.isEmpty() ? shapes.first() : ids_.value(0);
  if (!fillSource.isEmpty()) {
    const AppModel::FillNow fill = co_await model->fillOf(fillSource);
    if (!self || !model) co_return;
    // A colour without exactly three components is ignored and the one shown stays.
    if (fill.rgb.size() == 3 && !s_.fillTouched.contains(QStringLiteral("rgb"))) s_.rgb = fill.rgb;
    if (!s_.fillTouched.contains(QStringLiteral("see"))) s_.see = fill.see;
    bool agree = true;
    for (const QString& box : shapes.mid(1)) {
      const AppModel::FillNow other = co_await model->fillOf(box);
      if (!self || !model) co_return;
      // Compares with the first box's answer and not with s_, which may already hold the person's
      // own choice. With a single box the loop does not run and agree stays true.
      agree = agree && other.rgb == fill.rgb && other.see == fill.see;
    }
    // Set once all boxes have answered. An OK pressed earlier still finds false here and so sends
    // no untouched fill.
    s_.fillsAgree = agree;
    refresh();
    // Line and font are read from the first target of any kind, while the fill came from the first
    // box.
    const AppModel::LineNow line = co_await model->lineOf(ids_.first());
    if (!self || !model) co_return;
    if (line.rgb.size() == 3 && !s_.lineTouched.contains(QStringLiteral("rgb"))) s_.lineRgb = line.rgb;
    if (!s_.lineTouched.contains(QStringLiteral("weight"))) s_.weight = line.weight;
    if (!s_.lineTouched.contains(QStringLiteral("style"))) s_.style = line.style;
    refresh();
    const AppModel::FontNow font = co_await model->fontOf(ids_.first());
    if (!self || !model) co_return;
    if (!s_.fontTouched.contains(QStringLiteral("size"))) s_.fontSize = font.size;
    if (!s_.fontTouched.contains(QStringLiteral("bold"))) s_.bold = font.bold;
    if (!s_.fontTouched.contains(QStringLiteral("italic"))) s_.italic = font.italic;
    if (font.rgb.size() == 3 && !s_.fontTouched.contains(QStringLiteral("rgb"))) s_.fontRgb = font.rgb;
    refresh();
  }
  // Stays false when the load ended early because the sheet or the model had gone.
  loaded_ = true;
}

QVBoxLayout* FormatSheet::stack(QWidget* host, int spacing) {
  auto* v = new QVBoxLayout(host);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(spacing);
  v->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  return v;
}

FormatSheet::Columns FormatSheet::columns(std::optional<int> leftWidth) {
  auto* pane = new QWidget;
  auto* row = new QHBoxLayout(pane);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(20);
  row->setAlignment(Qt::AlignTop);
  auto* left = new QWidget;
  if (leftWidth) left->setFixedWidth(*leftWidth);
  row->addWidget(left);
  return {pane, row, stack(left, 10)};
}

QHBoxLayout* FormatSheet::chipRow(const QString& label) {
  auto* row = new QHBoxLayout;
  row->setSpacing(3);
  row->addWidget(rowLabel(label));
  return row;
}

// The values live in s_ and not in the controls, so edits made in one tab survive a move to
// another and OK sends them all.
void FormatSheet::showTab(const QString& tab) {
  s_.tab = tab;
  rebuild();
}

void FormatSheet::rebuild() {
  const bool anyBox = !boxes().isEmpty();
  what_->setText(FormatRules::what(int(ids_.size()), anyBox, tables()));
  // The strip's buttons are made again only when the tabs change: a tab's own click lands here.
  if (tabsWithFill_ != anyBox || tabs_->buttons().isEmpty()) {
    QList<SegStrip::Item> items;
    if (anyBox) items.append({QStringLiteral("fill"), L(QStringLiteral("배경")), std::nullopt});
    items.append({QStringLiteral("line"), L(QStringLiteral("선")), std::nullopt});
    items.append({QStringLiteral("font"), L(QStringLiteral("글꼴")), std::nullopt});
    tabs_->setItems(items, s_.tab);
    // tabsWithFill_ starts as false, which equals anyBox when all targets are lines. That is why
    // the test above also looks for an empty strip.
    tabsWithFill_ = anyBox;
  } else {
    tabs_->setSelection(s_.tab);
  }
  reset_->setToolTip(s_.tab == u"fill"   ? L(QStringLiteral("이 종류의 처음 색으로"))
                     : s_.tab == u"line" ? L(QStringLiteral("이 종류의 처음 선으로"))
                                         : L(QStringLiteral("이 종류의 처음 글꼴로")));
  // The refreshers hold plain pointers to the old pane's controls, so they go before that pane is
  // retired. They must also be cleared before the new pane is built, because building it adds its
  // own.
  refreshers_.clear();
  if (pane_) Look::retire(pane_);
  pane_ = s_.tab == u"fill" ? fillPane() : s_.tab == u"line" ? linePane() : fontPane();
  paneHost_->addWidget(pane_);
  // Gives the new controls their first content, such as the text of a note or the marked swatch.
  refresh();
}

// A refresher must not set a field: the setters end in changed(), which would come straight back
// here.
void FormatSheet::refresh() {
  for (const auto& r : refreshers_) r();
}

void FormatSheet::changed() { refresh(); }

// One pair of functions serves three colours by way of member pointers. Choosing the colour
// already shown still counts as a touch, so OK will send it.
FormatSheet::ColourBinding FormatSheet::bound(Colour FormatRules::State::*field, QSet<QString> FormatRules::State::*touched) {
  return {[this, field] { return s_.*field; },
          [this, field, touched](const Colour& c) {
            s_.*field = c;
            (s_.*touched).insert(QStringLiteral("rgb"));
            changed();
          }};
}

FormatSheet::ColourBinding FormatSheet::fillColour() { return bound(&FormatRules::State::rgb, &FormatRules::State::fillTouched); }
FormatSheet::ColourBinding FormatSheet::lineColour() {
  return bound(&FormatRules::State::lineRgb, &FormatRules::State::lineTouched);
}
FormatSheet::ColourBinding FormatSheet::fontColour() {
  return bound(&FormatRules::State::fontRgb, &FormatRules::State::fontTouched);
}

// Keeps the number as typed, fractions included; seeSent() makes it a whole percent when it is
// sent. Weight and size are instead brought into range as they are stored.
void FormatSheet::setSee(double value) {
  s_.see = value;
  s_.fillTouched.insert(QStringLiteral("see"));
  changed();
}

// 1.26 is stored, and so shown, as 1.3.
void FormatSheet::setWeight(double value) {
  s_.weight = FormatRules::weightValue(value);
  s_.lineTouched.insert(QStringLiteral("weight"));
  changed();
}

void FormatSheet::setSize(int value) {
  s_.fontSize = FormatRules::sizeValue(value);
  s_.fontTouched.insert(QStringLiteral("size"));
  changed();
}

void FormatSheet::ok() { apply(FormatRules::ok(s_, !boxes().isEmpty())); }

// Uses nothing from s_ but the tab, so edits waiting in any tab are not sent, and the sheet closes
// as it does on OK.
void FormatSheet::resetTab() { apply(FormatRules::reset(s_.tab)); }

namespace {
// A free function taking its arguments by value, so they live in the coroutine and the change can
// go on after the sheet is gone. If the model has gone, nothing is sent.
QCoro::Task<void> applying(QPointer<AppModel> model, QStringList ids, FormatRules::Sent sent) {
  if (model) co_await model->applyFormat(std::move(ids), sent.fill, sent.line, sent.font);
}
} // namespace

void FormatSheet::apply(FormatRules::Sent sent) {
  // Read again from the settings, not taken from recent_, so colours stored by another window
  // since this sheet opened are kept.
  QList<Colour> recent = FormatRules::recentOf(QSettings().value(recentKey));
  // Each colour goes to the front, so after font, fill and line the line's colour is the newest.
  for (const Colour& c : sent.remembered) recent = FormatRules::remembered(recent, c);
  if (!sent.remembered.isEmpty()) QSettings().setValue(recentKey, FormatRules::stored(recent));
  accept();
  // Started after the sheet is accepted, so closing does not wait for the model.
  if (sent.any()) detach(applying(model_, ids_, std::move(sent)));
}
