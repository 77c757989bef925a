/*
 * Lays out, paints and handles the mouse for a list of project rows, where a row's item type and
 * tab decide its columns and buttons. ProjectRowGeometry::layout is the one source of rectangles:
 * painting, click tests, tooltips, the editor's place and partRect all ask it, so what is drawn
 * and what can be hit agree. The view passes its RowState on to the delegate and itself changes
 * only hovered in it. Row heights depend on that state, so a change to the edited row or the
 * editor's height has to be followed by relayout.
 */
#include "Projects/ProjectRows.h"

#include "Views/Ago.h"
#include "Views/Glyph.h"
#include "Views/Initial.h"
#include "Views/Look.h"
#include "Projects/ServerProjectsSheet.h"
#include "Views/TagChip.h"

#include "KestrovaServer/Words.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

// ---- Rows ----

QString ProjectRow::id() const {
  // The numbers are positions in the variant and have to match the types read beside them, or
  // std::get throws. Anything else, a message among them, has an empty id.
  switch (item.index()) {
  case 1: return std::get<ProjectItem>(item).projectId;
  case 2: return std::get<SharedItem>(item).projectId;
  case 3: return std::get<TrashItem>(item).projectId;
  default: return {};
  }
}

QString ProjectRow::name() const {
  switch (item.index()) {
  case 1: return std::get<ProjectItem>(item).name;
  case 2: return std::get<SharedItem>(item).name;
  case 3: return std::get<TrashItem>(item).name;
  default: return {};
  }
}

// A message has no value here, which layout reads as an empty list of tags.
std::optional<QStringList> ProjectRow::tags() const {
  switch (item.index()) {
  case 1: return std::get<ProjectItem>(item).tags;
  case 2: return std::get<SharedItem>(item).tags;
  case 3: return std::get<TrashItem>(item).tags;
  default: return std::nullopt;
  }
}

namespace {

// A missing name and an empty one both fall back to the login id.
QString shown(const ProjectItem::Person& p) { return p.name && !p.name->isEmpty() ? *p.name : p.loginId; }

QFont titleFont() { return Look::font(Look::Text::body, QFont::DemiBold); }
QFont lineFont() { return Look::font(Look::Text::callout); }
QFont labelFont() { return Look::digits(Look::font(Look::Text::caption)); }
QFont pillFont() { return Look::font(Look::Text::caption, QFont::Medium); }

// With a little room: fallback fonts of Hangul may draw a pixel or two wider than measured.
int textWidth(const QFont& f, const QString& s) { return QFontMetrics(f).horizontalAdvance(s) + 3; }

QColor azure() { return QColor(0x00, 0x7a, 0xff); }
QColor purple() { return QColor(0xaf, 0x52, 0xde); }
QColor green() { return QColor(0x28, 0xa7, 0x45); }
QColor orange() { return QColor(0xff, 0x95, 0x00); }

// The three texts of a pill column: text, colour, tooltip.
struct PillText {
  QString text;
  QColor color;
  QString tip;
};

// Decides whether a row has a pill and what it says. The grey is a parameter because layout needs
// only the text's width and passes any colour, while paintRow passes the widget's secondary
// colour.
std::optional<PillText> pillOf(const ProjectRow& row, const RowState& state, const QColor& grey) {
  if (const auto* p = std::get_if<ProjectItem>(&row.item); p && row.tab == ProjectTab::mine) {
    // A missing list and an empty one both give no pill, so a project shared with nobody does not
    // show a count of 0.
    if (!p->sharedWith || p->sharedWith->empty()) return std::nullopt;
    return PillText{L(QStringLiteral("공유 {0}명"), qint64(p->sharedWith->size())), purple(),
                    ServerProjectsSheet::people(*p->sharedWith)};
  }
  if (const auto* s = std::get_if<SharedItem>(&row.item)) return PillText{s->words(), green(), s->words()};
  if (const auto* t = std::get_if<TrashItem>(&row.item)) {
    const auto purge = FileList::date(t->purgeOn);
    // A date that cannot be read counts as near. Otherwise the limit is one day: 23 hours ahead is
    // 82800 seconds and orange, 25 hours is 90000 and grey. A date already past gives a negative
    // number and is orange too.
    const bool near = !purge || state.now.secsTo(*purge) < 86400;
    return PillText{FileList::purgeWords(t->purgeOn, state.now), near ? orange() : grey,
                    L(QStringLiteral("{0}에 지워집니다"), ServerProjectsSheet::when(t->purgeOn))};
  }
  return std::nullopt;
}

// The made/changed column: (date, label, width), or none where the row shows none.
struct DateColumn {
  // May be empty while the column still exists and keeps its width; the empty value is then passed
  // on to the function that words it.
  std::optional<QString> date;
  QString label;
  int width;
};

// The sort key picks the date: created shows when the project was made, any other key when it was
// changed. Layout reserves the width and paintRow draws from the same result, so both have to pass
// the same state.
std::optional<DateColumn> madeOrChanged(const ProjectRow& row, const RowState& state) {
  std::optional<QString> made, changed;
  QString extra;
  if (const auto* p = std::get_if<ProjectItem>(&row.item)) {
    made = p->registeredOn;
    changed = p->modifiedOn;
    if (row.tab == ProjectTab::mine) extra = L(QStringLiteral(" · 판 {0}"), p->revision);
  } else if (const auto* s = std::get_if<SharedItem>(&row.item)) {
    // Without a changed date a shared row has no such column at all, even when sorting by the made
    // date.
    if (!s->modifiedOn) return std::nullopt;
    made = s->registeredOn;
    changed = s->modifiedOn;
  } else if (const auto* t = std::get_if<TrashItem>(&row.item)) {
    // The trash shows this column only while sorting by one of its two dates; the date of trashing
    // has a column of its own from dateColumn.
    if (state.sortKey != FileList::Key::created && state.sortKey != FileList::Key::modified) return std::nullopt;
    made = t->registeredOn;
    changed = t->modifiedOn;
  }
  if (state.sortKey == FileList::Key::created) return DateColumn{made, L(QStringLiteral("만든 때")), 96};
  return DateColumn{changed, L(QStringLiteral("고친 때")) + extra, 104};
}

// An own project has this column only on the sharing tab. On the mine tab it has just the one from
// madeOrChanged.
std::optional<DateColumn> dateColumn(const ProjectRow& row) {
  if (const auto* p = std::get_if<ProjectItem>(&row.item); p && row.tab == ProjectTab::sharing)
    return DateColumn{p->lastSharedOn, L(QStringLiteral("공유한 때")), 84};
  if (const auto* s = std::get_if<SharedItem>(&row.item)) return DateColumn{s->sharedOn, L(QStringLiteral("공유받은 때")), 84};
  if (const auto* t = std::get_if<TrashItem>(&row.item)) return DateColumn{t->trashedOn, L(QStringLiteral("버린 때")), 84};
  return std::nullopt;
}

// Layout measures this text and paintRow draws it, so both go through here to keep the width and
// the text in step.
QString secondLine(const ProjectRow& row) {
  if (const auto* p = std::get_if<ProjectItem>(&row.item)) {
    if (row.tab == ProjectTab::sharing)
      return L(QStringLiteral("{0}에게 공유"), ServerProjectsSheet::people(p->sharedWith.value_or(std::vector<ProjectItem::Person>{})));
    return p->sourceFile.value_or(QString());
  }
  if (const auto* s = std::get_if<SharedItem>(&row.item)) return s->ownerName.value_or(QString()) + QStringLiteral(" · ") + s->ownerEmail;
  if (const auto* t = std::get_if<TrashItem>(&row.item)) return t->sourceFile.value_or(QString());
  return {};
}

QString openLabel(const ProjectRow& row) {
  return row.tab == ProjectTab::trash ? L(QStringLiteral("되돌리기")) : L(QStringLiteral("열기"));
}

// Circles are 24 wide and start 18 apart, so they overlap by 6, and at most four are shown. Three
// people take 24 + 2 * 18 = 60. Six take 24 + 3 * 18 = 78, then a gap of 10 and the width of "+2".
int avatarsWidth(const ProjectItem& p) {
  const int n = int(p.sharedWith ? p.sharedWith->size() : 0);
  const int shownCount = std::min(n, 4);
  int w = shownCount > 0 ? 24 + (shownCount - 1) * 18 : 0;
  if (n > 4) w += 10 + textWidth(labelFont(), QStringLiteral("+") + QString::number(n - 4));
  return w;
}

void drawTagGlyph(QPainter& p, const QRectF& r, const QColor& c) {
  // A luggage tag: a rounded square with one pointed corner and a hole.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(c, 1.4));
  p.setBrush(Qt::NoBrush);
  // paintRow passes a 16 by 16 box, so b is 12 by 12. From its corner the outline runs from (0,
  // 5.4) up and round to (5.4, 0), out to (12, 6.6), back to (6.6, 12) and closes.
  const QRectF b = r.adjusted(2, 2, -2, -2);
  QPainterPath path;
  path.moveTo(b.left(), b.top() + b.height() * 0.45);
  path.lineTo(b.left(), b.top() + 1.5);
  path.quadTo(b.topLeft(), QPointF(b.left() + 1.5, b.top()));
  path.lineTo(b.left() + b.width() * 0.45, b.top());
  path.lineTo(b.right(), b.top() + b.height() * 0.55);
  path.lineTo(b.left() + b.width() * 0.55, b.bottom());
  path.closeSubpath();
  p.drawPath(path);
  p.drawEllipse(QPointF(b.left() + b.width() * 0.25, b.top() + b.height() * 0.25), 1.2, 1.2);
  p.restore();
}

// Uses only the middle of r: the circle is 16 across whatever the box, with dots 4 left of its
// centre, on it and 4 right of it.
void drawEllipsis(QPainter& p, const QRectF& r, const QColor& c) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF circle(r.center().x() - 8, r.center().y() - 8, 16, 16);
  p.setPen(QPen(c, 1.3));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(circle);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(circle.center().x() + i * 4, circle.center().y()), 1.1, 1.1);
  p.restore();
}

} // namespace

// ---- Geometry ----

namespace ProjectRowGeometry {

int height(const ProjectRow& row, const RowState& state, int width) {
  if (row.isMessage()) {
    const QFontMetrics m(lineFont());
    // Has to wrap at the width paintRow draws in: 20 off each side there is the 40 here, and 28
    // above and below make the 56 added next. The floor of 40 keeps a very narrow view from
    // measuring with no width.
    const QRect r = m.boundingRect(QRect(0, 0, std::max(40, width - 40), 10000), Qt::TextWordWrap | Qt::AlignHCenter,
                                   std::get<QString>(row.item));
    return r.height() + 56;
  }
  int h = vinset * 2 + contentHeight;
  // The edited row grows by a gap of 8 and the editor. Layout starts the editor the same 8 below
  // the content, which leaves vinset free under it.
  if (state.editing && *state.editing == row.id()) h += 8 + state.editorHeight;
  return h;
}

// Places the parts from the right edge inwards: buttons first, then the date columns, then the
// pill or avatars. The title and the second line get what is left. A message gets an empty layout,
// so nothing in it can be hit.
Layout layout(const ProjectRow& row, const RowState& state, const QRect& rect) {
  Layout out;
  if (row.isMessage()) return out;
  const QString id = row.id();
  const int top = rect.top() + vinset;
  const int mid = top + contentHeight / 2;
  // QRect::right is the last pixel inside the rectangle; the + 1 turns right into the first x past
  // the content.
  int right = rect.right() - inset + 1;
  // Cuts a block off the right end and leaves a gap of 12 before the next one. From right = 800 a
  // width of 84 covers 716 to 799 and moves right to 704.
  const auto take = [&](int width) {
    const QRect r(right - width, mid - contentHeight / 2, width, contentHeight);
    right -= width + 12;
    return r;
  };
  const auto button = [&](const QString& name, int width, int height) {
    const QRect r(right - width, mid - height / 2, width, height);
    right -= width + 12;
    // Buttons leave the tag empty; only chips fill it.
    out.buttons.append({name, r, {}});
  };
  // A part's name is a prefix and the row's id. paintRow and the tooltips tell buttons apart by
  // the prefix, so a prefix changed here has to change there too.
  const auto ctl = [](const QString& prefix, const QString& id) { return prefix + id; };
  // Right to left.
  switch (row.tab) {
  case ProjectTab::mine:
    button(ctl(QStringLiteral("projects.menu."), id), 22, 22);
    // Left out unless trashKept is set. The parts placed after it then stand 34 further right, its
    // 22 and the gap of 12.
    if (state.trashKept) button(ctl(QStringLiteral("projects.trash."), id), 22, 22);
    break;
  case ProjectTab::sharing:
  case ProjectTab::trash: button(ctl(QStringLiteral("projects.menu."), id), 22, 22); break;
  case ProjectTab::shared: break;
  }
  button(ctl(QStringLiteral("projects.tag."), id), 22, 22);
  const QString openName = row.tab == ProjectTab::mine      ? QStringLiteral("projects.open.")
                           : row.tab == ProjectTab::sharing ? QStringLiteral("sharing.open.")
                           : row.tab == ProjectTab::shared  ? QStringLiteral("shared.open.")
                                                            : QStringLiteral("trash.restore.");
  button(openName + id, textWidth(Look::font(Look::Text::callout, QFont::DemiBold), openLabel(row)) + 20, 22);
  if (const auto d = dateColumn(row)) out.columns.append({QStringLiteral("date"), take(d->width)});
  if (const auto m = madeOrChanged(row, state)) out.columns.append({QStringLiteral("made"), take(m->width)});
  if (const auto* p = std::get_if<ProjectItem>(&row.item); p && row.tab == ProjectTab::sharing) {
    out.columns.append({QStringLiteral("avatars"), take(avatarsWidth(*p))});
  } else if (const auto pill = pillOf(row, state, QColor(Qt::gray)); pill || row.tab == ProjectTab::trash) {
    // The 14 is the padding round the text, which paintRow adds again when it sizes the capsule.
    int w = textWidth(pillFont(), pill ? pill->text : QString()) + 14;
    // Caps the words of a shared row, which could otherwise squeeze out the title; paintRow elides
    // what does not fit.
    if (row.tab == ProjectTab::shared) w = std::min(w, 180);
    out.columns.append({QStringLiteral("pill"), take(w)});
  }
  const int left = rect.left() + inset;
  out.mark = QRect(left, mid - 16, 32, 32);
  const int textLeft = left + 32 + 12;
  // right already stands one gap left of the last block placed, so it is where the text has to
  // end. The text block is never narrower than 40, however little room is left.
  const int textRight = std::max(textLeft + 40, right + 12 - 12); // the flexible space of at least 12
  out.title = QRect(textLeft, top, textRight - textLeft, 19);
  // The second line, then its chips, as far as they fit.
  const QString second = secondLine(row);
  const int chipsWidth = [&] {
    int w = 0;
    for (const QString& t : row.tags().value_or(QStringList())) w += int(TagChip::size(QStringLiteral("#") + t).width()) + 6;
    return w;
  }();
  const int lineTop = top + 19 + 3;
  const int room = textRight - textLeft;
  // Chips get their room first and the line takes the rest. With a room of 300 and chips of 120, a
  // line of 250 is cut to 180; with chips of 320 it gets 0 and disappears.
  const int secondWidth = std::max(0, std::min(textWidth(lineFont(), second), room - chipsWidth));
  out.second = QRect(textLeft, lineTop, secondWidth, 16);
  // The gap of 6 is added only after a visible line, so without one the chips start at the title's
  // left edge.
  int x = textLeft + secondWidth + (secondWidth > 0 ? 6 : 0);
  for (const QString& t : row.tags().value_or(QStringList())) {
    const QSizeF s = TagChip::size(QStringLiteral("#") + t);
    // The first chip that does not fit ends the loop, so later ones are left out even if they are
    // shorter. A chip left out is neither drawn nor clickable.
    if (x + s.width() > textRight) break;
    out.chips.append({QStringLiteral("rowtag.") + id + QLatin1Char('.') + t,
                      QRect(x, lineTop + (16 - int(s.height())) / 2, int(std::ceil(s.width())), int(std::ceil(s.height()))), t});
    x += int(s.width()) + 6;
  }
  // The editor lines up with the title: 44 is the mark's 32 and its gap of 12. For any other row
  // the rectangle stays empty.
  if (state.editing && *state.editing == id)
    out.editor = QRect(left + 44, top + contentHeight + 8, rect.right() - inset - left - 44, state.editorHeight);
  return out;
}

// Finds the button or chip under a point; title, mark and columns are not parts and give nothing.
// The point and rect have to share one coordinate system, the viewport's for the callers here.
std::optional<Part> hit(const ProjectRow& row, const RowState& state, const QRect& rect, const QPoint& at) {
  const Layout l = layout(row, state, rect);
  for (const Part& b : l.buttons)
    if (b.rect.contains(at)) return b;
  for (const Part& c : l.chips)
    if (c.rect.contains(at)) return c;
  return std::nullopt;
}

} // namespace ProjectRowGeometry

// ---- Model ----

int ProjectListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

// The delegate reads the row itself, not these roles. A message gives its text for display and an
// empty id.
QVariant ProjectListModel::data(const QModelIndex& index, int role) const {
  const ProjectRow* r = row(index.row());
  if (!r) return {};
  if (role == Qt::DisplayRole) return r->isMessage() ? std::get<QString>(r->item) : r->name();
  if (role == Qt::UserRole) return r->id();
  return {};
}

// Replaces the list that row points into, so pointers taken from row before this call are no
// longer valid. Code that runs a callback copies its row first.
void ProjectListModel::setRows(QList<ProjectRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// Gives null for a position out of range, including the -1 of an invalid index, so callers may
// pass an index's row unchecked and test the pointer.
const ProjectRow* ProjectListModel::row(int at) const { return at >= 0 && at < rows_.size() ? &rows_[at] : nullptr; }

// Messages are skipped because their empty id would match an empty search.
int ProjectListModel::rowOf(const QString& id) const {
  for (int i = 0; i < rows_.size(); ++i)
    if (!rows_[i].isMessage() && rows_[i].id() == id) return i;
  return -1;
}

// ---- Delegate ----

ProjectRowDelegate::ProjectRowDelegate(const RowState& state, QObject* parent) : QStyledItemDelegate(parent), state_(state) {}

QSize ProjectRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The cast is unchecked: the delegate works only on a ProjectListModel set directly on the view,
  // not behind a proxy.
  const auto* rows = static_cast<const ProjectListModel*>(index.model());
  const ProjectRow* row = rows->row(index.row());
  if (!row) return {};
  // The viewport's width is needed because a message's height depends on where it wraps; 860 is
  // used when there is no widget. The widget has to be a QListView.
  const int width = option.widget ? static_cast<const QListView*>(option.widget)->viewport()->width() : 860;
  return {width, ProjectRowGeometry::height(*row, state_, width)};
}

void ProjectRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* rows = static_cast<const ProjectListModel*>(index.model());
  if (const ProjectRow* row = rows->row(index.row())) paintRow(*painter, *row, option.rect, option.widget, index.row() == 0);
}

void ProjectRowDelegate::paintRow(QPainter& p, const ProjectRow& row, const QRect& rect, const QWidget* in, bool first) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (row.isMessage()) {
    p.setPen(Look::secondary(in));
    p.setFont(lineFont());
    p.drawText(rect.adjusted(20, 28, -20, -28), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, std::get<QString>(row.item));
    p.restore();
    return;
  }
  const QString id = row.id();
  const QColor accent = Look::accent(in);
  const bool editing = state_.editing && *state_.editing == id;
  const bool hovered = state_.hovered && *state_.hovered == id;
  // Editing wins over hovering: a row that is both gets the stronger tint of 0.1, not 0.06.
  if (editing || hovered) p.fillRect(rect, Look::withAlpha(accent, editing ? 0.1 : 0.06));
  // The divider above every row but the first, inset 58 from the leading edge.
  if (!first) {
    p.setPen(QPen(Look::primary(in, 0.1), 1));
    p.drawLine(QPointF(rect.left() + 58, rect.top() + 0.5), QPointF(rect.right(), rect.top() + 0.5));
  }
  const ProjectRowGeometry::Layout l = ProjectRowGeometry::layout(row, state_, rect);
  const QColor secondary = Look::secondary(in);
  const QColor primary = Look::primary(in);
  const bool binned = row.tab == ProjectTab::trash;

  // Mark or avatar.
  if (const auto* s = std::get_if<SharedItem>(&row.item)) {
    // The letter comes from the name, or from the address when there is no name. The colour below
    // depends on the address alone, so it stays the same when the name changes.
    const QString who = s->ownerName && !s->ownerName->isEmpty() ? *s->ownerName : s->ownerEmail;
    p.setPen(Qt::NoPen);
    p.setBrush(InitialRules::color(s->ownerEmail));
    p.drawEllipse(l.mark);
    p.setPen(Qt::white);
    QFont f = Look::font(Look::Text::body, QFont::DemiBold);
    f.setPixelSize(14);
    p.setFont(f);
    p.drawText(l.mark, Qt::AlignCenter, InitialRules::letter(who));
  } else {
    const QColor c = binned ? secondary : azure();
    p.setPen(Qt::NoPen);
    p.setBrush(Look::withAlpha(c, 0.13));
    p.drawEllipse(l.mark);
    Look::symbol(p, symbol(QStringLiteral("doc")), QRectF(l.mark).adjusted(9, 9, -9, -9), c);
  }

  // Title block.
  p.setFont(titleFont());
  p.setPen(binned ? secondary : primary);
  p.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(titleFont()).elidedText(row.name(), Qt::ElideRight, l.title.width()));
  p.setFont(lineFont());
  p.setPen(secondary);
  // On these two tabs the line is a source file, so it is shortened in the middle and both its
  // start and its ending stay readable.
  const bool fileName = row.tab == ProjectTab::mine || row.tab == ProjectTab::trash;
  p.drawText(l.second, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(lineFont()).elidedText(secondLine(row), fileName ? Qt::ElideMiddle : Qt::ElideRight, l.second.width()));
  for (const auto& chip : l.chips) {
    bool on = false;
    // Compares without regard to case, so a chosen Alpha also lights the chip alpha.
    for (const QString& c : state_.chosen) on = on || c.toLower() == chip.tag.toLower();
    TagChip::paint(p, QRectF(chip.rect), QStringLiteral("#") + chip.tag, on, in);
  }

  // Columns.
  for (const auto& [kind, r] : l.columns) {
    if (kind == u"pill") {
      const auto pill = pillOf(row, state_, Look::secondary(in));
      if (!pill) continue;
      const QFontMetrics m(pillFont());
      const int h = m.height() + 4;
      const int w = std::min(r.width(), textWidth(pillFont(), pill->text) + 14);
      // Set against the column's right edge. right is the last pixel inside, hence the + 1: with
      // r.right() at 599 and a width of 60 the box runs from 540 to 599.
      const QRect box(r.right() - w + 1, r.center().y() - h / 2, w, h);
      Look::capsule(p, QRectF(box), Look::withAlpha(pill->color, 0.13));
      p.setPen(pill->color);
      p.setFont(pillFont());
      p.drawText(box.adjusted(5, 0, -5, 0), Qt::AlignCenter, m.elidedText(pill->text, Qt::ElideRight, box.width() - 10));
    } else if (kind == u"avatars") {
      const auto& people = *std::get<ProjectItem>(row.item).sharedWith;
      int x = r.left();
      for (size_t i = 0; i < people.size() && i < 4; ++i) {
        const QRect a(x, r.center().y() - 12, 24, 24);
        // The border in the window's colour parts each circle from the one it overlaps; later
        // circles lie on top.
        p.setPen(QPen(in ? in->palette().color(QPalette::Window) : Qt::white, 2));
        p.setBrush(InitialRules::color(people[i].loginId));
        p.drawEllipse(a);
        p.setPen(Qt::white);
        QFont f = Look::font(Look::Text::caption, QFont::DemiBold);
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(a, Qt::AlignCenter, InitialRules::letter(shown(people[i])));
        x += 18;
      }
      if (people.size() > 4) {
        p.setPen(secondary);
        p.setFont(Look::digits(Look::font(Look::Text::caption, QFont::DemiBold)));
        // After four circles x is 72 past the column's left edge. Adding 16 gives 88, the 78 of
        // the circles and the gap of 10 that avatarsWidth counted.
        p.drawText(QRect(x + 6 + 10, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("+") + QString::number(people.size() - 4));
      }
    } else {
      // The remaining kinds are the two dates. Asking the same function as layout gives the same
      // column, so the text belongs to the width reserved for it.
      const auto column = kind == u"made" ? madeOrChanged(row, state_) : dateColumn(row);
      if (!column) continue;
      p.setFont(lineFont());
      p.setPen(primary);
      p.drawText(QRect(r.left(), r.top() + 1, r.width(), 17), Qt::AlignLeft | Qt::AlignVCenter, ago(column->date, state_.now));
      p.setFont(labelFont());
      p.setPen(Look::primary(in, 0.35));
      p.drawText(QRect(r.left(), r.top() + 19, r.width(), 14), Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetrics(labelFont()).elidedText(column->label, Qt::ElideRight, r.width()));
    }
  }

  // Buttons.
  for (const auto& b : l.buttons) {
    // Buttons are told apart by the prefix of their name. What reaches the last branch is the menu
    // button, the only other name layout makes.
    if (b.name.contains(QLatin1String(".open.")) || b.name.startsWith(QLatin1String("trash.restore."))) {
      p.setPen(Qt::NoPen);
      p.setBrush(accent);
      p.drawRoundedRect(QRectF(b.rect), 5, 5);
      p.setPen(Qt::white);
      p.setFont(Look::font(Look::Text::callout, QFont::DemiBold));
      p.drawText(b.rect, Qt::AlignCenter, openLabel(row));
    } else if (b.name.startsWith(QLatin1String("projects.tag."))) {
      drawTagGlyph(p, QRectF(b.rect).adjusted(3, 3, -3, -3), editing ? accent : secondary);
    } else if (b.name.startsWith(QLatin1String("projects.trash."))) {
      Look::symbol(p, symbol(QStringLiteral("trash")), QRectF(b.rect).adjusted(3, 3, -3, -3), secondary);
    } else {
      drawEllipsis(p, QRectF(b.rect), secondary);
    }
  }
  p.restore();
}

// Acts when the left button is released over a part, and reports true only then; otherwise the
// view goes on with the event as usual.
bool ProjectRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  const ProjectRow* row = static_cast<ProjectListModel*>(model)->row(index.row());
  if (!row || row->isMessage()) return false;
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() != Qt::LeftButton) return false;
    if (const auto part = ProjectRowGeometry::hit(*row, state_, option.rect, e->position().toPoint())) {
      // A copy: the action may replace the rows.
      const ProjectRow copy = *row;
      if (pressed) pressed(copy, *part, part->rect);
      return true;
    }
  }
  return false;
}

// ---- View ----

ProjectListView::ProjectListView(RowState& state, QWidget* parent) : QListView(parent), state_(state) {
  model_ = new ProjectListModel(this);
  delegate_ = new ProjectRowDelegate(state_, this);
  setModel(model_);
  setItemDelegate(delegate_);
  // Without tracking, the entered signal below would come only while a mouse button is held down.
  setMouseTracking(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  // Lays the rows out again when the view is resized, which messages need because their height
  // follows the width.
  setResizeMode(QListView::Adjust);
  setFocusPolicy(Qt::NoFocus);
  // The rows stand on the card's tint (no style sheet: it would pin the palette of the moment).
  viewport()->setAutoFillBackground(false);
  connect(this, &QAbstractItemView::entered, this, [this](const QModelIndex& index) {
    const ProjectRow* row = model_->row(index.row());
    const std::optional<QString> id = row && !row->isMessage() ? std::optional<QString>(row->id()) : std::nullopt;
    // Passing over a message keeps the last hovered row. Only another project row or leaving the
    // viewport changes it, and the early return saves a repaint for the same row.
    if (id == state_.hovered || !id) return;
    state_.hovered = id;
    viewport()->update();
    emit hoverChanged();
  });
}

// Takes the editor over as a child of the viewport and drops the previous one; null just removes
// it. The old one goes by deleteLater because one of its own signals may have led here.
void ProjectListView::setEditor(QWidget* editor) {
  if (editor_ && editor_ != editor) editor_->deleteLater();
  editor_ = editor;
  if (editor_) {
    // Changing a widget's parent hides it, so show has to come after.
    editor_->setParent(viewport());
    editor_->show();
  }
  relayout();
}

// Row heights come from the state, whose changes the model does not signal, so whoever changes the
// edited row or the editor's height has to call this. The layout is forced now because placeEditor
// reads the new row rectangles straight away.
void ProjectListView::relayout() {
  scheduleDelayedItemsLayout();
  executeDelayedItemsLayout();
  placeEditor();
  viewport()->update();
}

// Runs after whatever can move the rows: a relayout, new geometry or scrolling. With no edited
// row, or one no longer in the list, the editor is only hidden, so it can show again when the row
// is back.
void ProjectListView::placeEditor() {
  if (!editor_ || !state_.editing) {
    if (editor_) editor_->hide();
    return;
  }
  const int at = model_->rowOf(*state_.editing);
  if (at < 0) {
    editor_->hide();
    return;
  }
  const ProjectRow* row = model_->row(at);
  const QRect rect = visualRect(model_->index(at));
  const auto l = ProjectRowGeometry::layout(*row, state_, rect);
  editor_->setGeometry(l.editor);
  editor_->show();
}

// Gives the callback a copy of the row, since it may replace the list. Other buttons, messages and
// empty space go on to the base class.
void ProjectListView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Rows open on a double click anywhere: the row, not the view's pressed index, decides.
  const ProjectRow* row = model_->row(indexAt(event->position().toPoint()).row());
  if (event->button() == Qt::LeftButton && row && !row->isMessage()) {
    const ProjectRow copy = *row;
    if (delegate_->doubleClicked) delegate_->doubleClicked(copy);
    return;
  }
  QListView::mouseDoubleClickEvent(event);
}

void ProjectListView::updateGeometries() {
  QListView::updateGeometries();
  placeEditor();
}

// The base class scrolls first, so the editor's rectangle is read from the rows' new position.
void ProjectListView::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  placeEditor();
}

bool ProjectListView::viewportEvent(QEvent* event) {
  // Moving out of the viewport enters no other row, so the hover would otherwise stay on the last
  // one.
  if (event->type() == QEvent::Leave && state_.hovered) {
    state_.hovered.reset();
    viewport()->update();
    emit hoverChanged();
  }
  // Looks for a text under the pointer in the order chips, buttons, title, columns. The last two
  // are tried only while no text has been found.
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const ProjectRow* row = model_->row(index.row());
    if (row && !row->isMessage()) {
      const auto l = ProjectRowGeometry::layout(*row, state_, visualRect(index));
      QString tip;
      for (const auto& c : l.chips)
        if (c.rect.contains(help->pos())) tip = L(QStringLiteral("「{0}」 태그만 보기"), c.tag);
      for (const auto& b : l.buttons)
        if (b.rect.contains(help->pos())) {
          if (b.name.startsWith(QLatin1String("projects.tag."))) tip = L(QStringLiteral("태그…"));
          if (b.name.startsWith(QLatin1String("projects.trash."))) tip = L(QStringLiteral("휴지통으로 이동…"));
        }
      if (tip.isEmpty() && l.title.contains(help->pos())) {
        // Only an own project's title has a tooltip; for other rows the text stays empty here.
        if (const auto* p = std::get_if<ProjectItem>(&row->item))
          tip = p->name + QStringLiteral(" · ") + p->sourceFile.value_or(QString());
      }
      if (tip.isEmpty()) {
        for (const auto& [kind, r] : l.columns)
          if (r.contains(help->pos())) {
            if (kind == u"pill") {
              if (const auto pill = pillOf(*row, state_, Look::secondary(this))) tip = pill->tip;
            } else if (kind == u"avatars") {
              QStringList lines;
              for (const auto& person : *std::get<ProjectItem>(row->item).sharedWith)
                lines.append(person.name.value_or(QString()) + QStringLiteral(" · ") + person.loginId);
              tip = lines.join(QLatin1Char('\n'));
            } else {
              const auto column = kind == u"made" ? madeOrChanged(*row, state_) : dateColumn(*row);
              if (column) tip = ServerProjectsSheet::when(column->date);
            }
          }
      }
      if (!tip.isEmpty()) {
        QToolTip::showText(help->globalPos(), tip, this);
        return true;
      }
    }
    // With nothing to say, hides a tooltip still showing and reports the event as handled, so the
    // base class does not offer one of its own.
    QToolTip::hideText();
    return true;
  }
  return QListView::viewportEvent(event);
}

// In viewport coordinates. An unknown id or a row scrolled fully out of view gives nothing; a row
// partly in view gives its whole rectangle.
std::optional<QRect> ProjectListView::rowRect(const QString& id) const {
  const int at = model_->rowOf(id);
  if (at < 0) return std::nullopt;
  const QRect r = visualRect(model_->index(at));
  if (!r.intersects(viewport()->rect())) return std::nullopt;
  return r;
}

// Finds a button or chip by the full name layout gives it, the prefix followed by the id. Rows out
// of view are skipped, so their parts are not found.
std::optional<QRect> ProjectListView::partRect(const QString& name) const {
  for (int i = 0; i < model_->rows().size(); ++i) {
    const ProjectRow& row = model_->rows()[i];
    // A cheap first test that spares laying out rows whose id is not in the name. The exact
    // comparison below decides, so an id that is part of another does no harm.
    if (row.isMessage() || !name.contains(row.id())) continue;
    const QRect rect = visualRect(model_->index(i));
    if (!rect.intersects(viewport()->rect())) continue;
    const auto l = ProjectRowGeometry::layout(row, state_, rect);
    for (const auto& b : l.buttons)
      if (b.name == name) return b.rect;
    for (const auto& c : l.chips)
      if (c.name == name) return c.rect;
  }
  return std::nullopt;
}
