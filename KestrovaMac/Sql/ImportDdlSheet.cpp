/*
 * Builds a two-tab sheet that turns DDL text into tables placed in the open diagram. Text typed,
 * opened or dropped ends up in source_; parse() has it coloured and read, and put() sends the
 * reading on as one edit. A step changes members first and then calls refresh(), which redraws the
 * widgets from them. The coroutines outlive the call that started them, so after a wait they test
 * that the sheet still exists, and parse() also compares its ticket, before they touch a member.
 * readOf_ ties a reading to its text, so that put() can tell when the editor has moved on.
 */
#include "Sql/ImportDdlSheet.h"

#include "Bridge/CoreEngine.h"
#include "Bridge/JSONValue.h"
#include "Sql/ImportDdlRules.h"
#include "Sql/ImportDdlWarnings.h"
#include "Views/AppIcons.h"
#include "Views/BandTone.h"
#include "Views/Card.h"
#include "Views/ClampedLabel.h"
#include "Views/CodeText.h"
#include "Views/DbMark.h"
#include "Views/Detach.h"
#include "Views/Glyph.h"
#include "Views/Look.h"
#include "Views/Pill.h"
#include "Views/SegStrip.h"
#include "Views/SheetBand.h"
#include "Views/SheetFoot.h"
#include "Views/ShadeBox.h"
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

const QColor blue(0x2F, 0x81, 0xF7), purple(0xAF, 0x52, 0xDE), grey(0x8E, 0x8E, 0x93), green(0x34, 0xC7, 0x59),
    orange(0xFF, 0x95, 0x00);

// The drop zone: a dashed, rounded button that opens the file panel and takes dropped files.
class DropZone : public QAbstractButton {
public:
  std::function<bool(const QList<QUrl>&)> onDrop;
  std::function<void(bool)> onHover;
  bool dropping = false;

  DropZone() {
    setObjectName(QStringLiteral("ddl.open"));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 13, 16, 13);
    row->setSpacing(14);
    auto* tile = new BandTile(symbol(QStringLiteral("doc.badge.arrow.up.fill")), BandTone::indigo());
    tile->setFixedSize(40, 40);
    // The children are made transparent to the mouse so that a press anywhere on the zone goes
    // straight to the button beneath.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(tile);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    // Both parts are escaped because the label renders HTML. The one three-argument arg() call
    // fills the places in a single pass, so a percent sign in a translation is not taken for a
    // place.
    auto* first = new QLabel(QStringLiteral("<b>%1</b><b style=\"color:%3\">%2</b>")
                                 .arg(L(QStringLiteral(".sql 파일을 끌어 놓거나 ")).toHtmlEscaped(),
                                      L(QStringLiteral("골라 주세요")).toHtmlEscaped(), Look::accent(this).name()));
    first->setTextFormat(Qt::RichText);
    auto* second = new ClampedLabel(
        L(QStringLiteral("pg_dump --schema-only · mysqldump --no-data · Oracle DBMS_METADATA / SQL Developer DDL — 아래에 "
                         "붙여 넣어도 됩니다.")),
        2);
    second->setFont(Look::font(Look::Text::caption));
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second)}) {
      w->setAttribute(Qt::WA_TransparentForMouseEvents);
      column->addWidget(w);
    }
    row->addLayout(column, 1);
  }

  QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.5 pixel pen falls outside the path it follows, so the box is drawn 0.75 in
    // from each edge to keep the whole stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    p.fillPath(path, dropping ? Look::withAlpha(Look::accent(this), 0.1) : Look::primary(this, 0.035));
    QPen pen(dropping ? Look::accent(this) : Look::withAlpha(Look::secondary(this), 0.45), 1.5);
    // Dash lengths count in pen widths: 5 / 1.5 times 1.5 gives dashes of 5 pixels, and likewise
    // gaps of 4.
    pen.setDashPattern({5 / 1.5, 4 / 1.5});
    p.setPen(pen);
    p.drawPath(path);
  }
  void dragEnterEvent(QDragEnterEvent* e) override {
    // Without an accepted enter event Qt sends no drop. Only the presence of URLs is tested here;
    // what they point to is left to onDrop.
    if (!e->mimeData()->hasUrls()) return;
    e->acceptProposedAction();
    if (onHover) onHover(true);
  }
  void dragLeaveEvent(QDragLeaveEvent*) override {
    if (onHover) onHover(false);
  }
  void dropEvent(QDropEvent* e) override {
    // A drop is not followed by a leave event, so the highlight has to end here.
    if (onHover) onHover(false);
    const bool taken = onDrop && onDrop(e->mimeData()->urls());
    if (taken) e->acceptProposedAction();
  }
};

// The table names, in the code font: its underscore reaches below the font's descent, so the last
// line gets the pixels it needs rather than losing the underscores to the label's edge.
class NamesLabel : public ClampedLabel {
public:
  NamesLabel() : ClampedLabel(QString(), 2) {}
  int heightForWidth(int width) const override { return ClampedLabel::heightForWidth(width) + 2; }
};

QLabel* label(const QString& name, Look::Text style, QFont::Weight weight = QFont::Normal) {
  auto* l = new QLabel;
  l->setObjectName(name);
  l->setFont(Look::font(style, weight));
  l->setWordWrap(true);
  return l;
}

// Empties a box for refilling. takeAt() hands over the item, which is deleted at once, while its
// widget goes when control returns to the event loop. Only widgets that are direct items are
// removed; those inside a nested layout would stay behind.
void clear(QWidget* box) {
  while (QLayoutItem* item = box->layout()->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
}

} // namespace

// The tab is narrowed to one of two values: anything but "db" opens the import tab. alive_ watches
// the same object as the model_ reference, so that code resuming after a wait can tell whether the
// reference may still be used.
ImportDdlSheet::ImportDdlSheet(AppModel& model, QString tab, QWidget* parent)
    : QDialog(parent), model_(model), alive_(&model), tab_(tab == u"db" ? tab : QStringLiteral("import")) {
  setObjectName(QStringLiteral("ddl"));
  setWindowTitle(L(QStringLiteral("DDL 가져오기")));
  setWindowModality(Qt::WindowModal);
  setFixedSize(900, 720);
  conn_ = DbConnection::load(dbType_);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // One band per tab, the tab picker and the progress indicator in each.
  const struct {
    const char* tab;
    const char* icon;
    QList<QColor> tone;
    const char* title;
    const char* summary;
  } heads[] = {{"import", "cylinder.split.1x2.fill", BandTone::teal(), "DDL 가져오기",
                "DDL 을 읽어 이 다이어그램에 테이블과 관계를 놓습니다."},
               {"db", "externaldrive.connected.to.line.below.fill", BandTone::blue(), "DB 에서 가져오기",
                "데이터베이스에 접속해 테이블 구조만 읽어 옵니다."}};
  // The bands go in as import, then db, and the pages below follow the same order: showTab() picks
  // both by index.
  for (const auto& h : heads) {
    auto* trailing = new QWidget;
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* spinner = new QProgressBar;
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 8);
    spinner->setVisible(false);
    auto* picker = new SegStrip({{QStringLiteral("import"), L(QStringLiteral("DDL 가져오기")), std::nullopt},
                                 {QStringLiteral("db"), L(QStringLiteral("DB 에서 가져오기")), std::nullopt}},
                                tab_, QStringLiteral("ddl.tab"), [this](const QVariant& id) { showTab(id.toString()); });
    row->addWidget(spinner);
    row->addWidget(picker);
    auto* band = new SheetBand(symbol(QString::fromLatin1(h.icon)), h.tone, L(QString::fromUtf8(h.title)),
                               L(QString::fromUtf8(h.summary)), trailing);
    band->setObjectName(QStringLiteral("ddl.band.") + QString::fromLatin1(h.tab));
    bands_ << band;
    pickers_ << picker;
    spinners_ << spinner;
    root->addWidget(band);
  }
  root->addWidget(Look::divider());

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  pages_ = new QStackedWidget;
  pages_->addWidget(importTab());
  pages_->addWidget(dbTab());
  column->addWidget(pages_, 1);
  messageBox_ = new ShadeBox(8, [](const QWidget* w) { return Look::withAlpha(Look::accent(w), 0.1); });
  messageBox_->setObjectName(QStringLiteral("ddl.message"));
  auto* messageRow = new QHBoxLayout(messageBox_);
  messageRow->setContentsMargins(12, 8, 12, 8);
  auto* messageIcon = new QLabel;
  messageIcon->setPixmap(AppIcons::icon(QStringLiteral("info.circle.fill"), Look::accent(this)).pixmap(16, 16));
  messageIcon->setAlignment(Qt::AlignTop);
  messageText_ = label(QStringLiteral("ddl.message.text"), Look::Text::callout);
  messageRow->addWidget(messageIcon);
  messageRow->addWidget(messageText_, 1);
  column->addWidget(messageBox_);
  root->addWidget(body, 1);
  root->addWidget(Look::divider());

  auto* buttons = new QWidget;
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  note_ = label(QStringLiteral("ddl.note"), Look::Text::caption);
  note_->setForegroundRole(QPalette::PlaceholderText);
  // Caps the note at two lines plus 2 pixels, so a line spacing of 14 allows 30 and a long diagram
  // name cannot push the foot higher.
  note_->setMaximumHeight(QFontMetrics(note_->font()).lineSpacing() * 2 + 2);
  put_ = new QPushButton(L(QStringLiteral("이 다이어그램에 넣기")));
  put_->setObjectName(QStringLiteral("ddl.put"));
  connect(put_, &QPushButton::clicked, this, [this] { detach(put()); });
  fetch_ = new QPushButton;
  fetch_->setObjectName(QStringLiteral("ddl.db.fetch"));
  connect(fetch_, &QPushButton::clicked, this, [this] { detach(fetch()); });
  auto* close = new QPushButton(L(QStringLiteral("닫기")));
  close->setObjectName(QStringLiteral("ddl.close"));
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  for (QPushButton* b : {put_, fetch_, close}) {
    // Inside a dialog push buttons are auto-default, and Return in a text field would press one of
    // them.
    b->setAutoDefault(false);
    b->setMinimumHeight(32);
  }
  row->addWidget(note_, 1);
  row->addWidget(put_);
  row->addWidget(fetch_);
  row->addWidget(close);
  buttons->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  foot_ = new SheetFoot(std::nullopt, buttons);
  root->addWidget(foot_);

  debounce_.setSingleShot(true);
  debounce_.setInterval(250);
  connect(&debounce_, &QTimer::timeout, this, [this] { detach(parse(source_)); });
  // The window's diagram may change under the sheet: the footer and the button follow it.
  connect(&model_, &AppModel::sceneChanged, this, [this] { refresh(); });

  showConn();
  // refresh() runs from here and reaches widgets on both tabs and in the foot through pointers
  // that have no initial value, so this must come after they are built.
  showTab(tab_);
  detach(load());
}

QWidget* ImportDdlSheet::importTab() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  auto* zone = new DropZone;
  zone->onDrop = [this](const QList<QUrl>& urls) { return dropped(urls); };
  zone->onHover = [this, zone](bool on) {
    dropping_ = on;
    zone->dropping = on;
    zone->update();
  };
  connect(zone, &QAbstractButton::clicked, this, [this] { openFile(); });
  dropZone_ = zone;
  column->addWidget(zone);

  accessory_ = new QWidget;
  auto* accessoryRow = new QHBoxLayout(accessory_);
  accessoryRow->setContentsMargins(0, 0, 0, 0);
  accessoryRow->setSpacing(6);
  code_ = new CodeText(true, false);
  code_->setObjectName(QStringLiteral("ddl.source"));
  code_->setFrameShape(QFrame::NoFrame);
  code_->onEdit = [this](const QString& t) { edited(t); };
  placeholder_ = new QLabel(QStringLiteral("CREATE TABLE …"), code_->viewport());
  placeholder_->setFont(CodeText::font());
  placeholder_->setForegroundRole(QPalette::PlaceholderText);
  placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
  placeholder_->move(10, 10);
  placeholder_->adjustSize();
  auto* card = new Card(L(QStringLiteral("가져올 DDL")), std::nullopt, true, accessory_, nullptr);
  // The editor fills the card's box rather than sitting at its natural size in the corner.
  auto* inside = static_cast<QVBoxLayout*>(card->box()->layout());
  while (QLayoutItem* item = inside->takeAt(0)) delete item;
  inside->addWidget(code_, 1);
  column->addWidget(card, 1);

  summary_ = new ShadeBox(14, [](const QWidget* w) { return Look::primary(w, 0.045); });
  summary_->setObjectName(QStringLiteral("ddl.summary.box"));
  auto* summaryColumn = new QVBoxLayout(summary_);
  summaryColumn->setContentsMargins(12, 12, 12, 12);
  summaryColumn->setSpacing(6);
  summaryCounts_ = label(QStringLiteral("ddl.summary"), Look::Text::body);
  summaryCounts_->setTextFormat(Qt::RichText);
  summaryWarnings_ = new ImportDdlWarnings(orange, 5);
  // Two lines of names at most, the last one ending in an ellipsis when there are more.
  summaryNames_ = new NamesLabel;
  summaryNames_->setObjectName(QStringLiteral("ddl.names"));
  QFont mono = CodeText::font();
  mono.setPixelSize(Look::font(Look::Text::caption).pixelSize());
  summaryNames_->setFont(mono);
  summaryNames_->setForegroundRole(QPalette::PlaceholderText);
  summaryColumn->addWidget(summaryCounts_);
  summaryColumn->addWidget(summaryWarnings_);
  summaryColumn->addWidget(summaryNames_);
  column->addWidget(summary_);

  reportBox_ = new ShadeBox(14, [](const QWidget*) { return Look::withAlpha(green, 0.08); });
  auto* reportColumn = new QVBoxLayout(reportBox_);
  reportColumn->setContentsMargins(12, 12, 12, 12);
  reportColumn->setSpacing(4);
  reportMade_ = label(QStringLiteral("ddl.report"), Look::Text::body, QFont::DemiBold);
  reportMade_->setStyleSheet(QStringLiteral("color: %1;").arg(green.darker(115).name()));
  reportExisting_ = label(QStringLiteral("ddl.report.existing"), Look::Text::caption);
  reportExisting_->setForegroundRole(QPalette::PlaceholderText);
  reportUnresolved_ = label(QStringLiteral("ddl.report.unresolved"), Look::Text::caption);
  reportUnresolved_->setStyleSheet(QStringLiteral("color: %1;").arg(orange.name()));
  for (QLabel* l : {reportMade_, reportExisting_, reportUnresolved_}) reportColumn->addWidget(l);
  column->addWidget(reportBox_);
  return page;
}

void ImportDdlSheet::showTab(const QString& tab) {
  tab_ = tab == u"db" ? tab : QStringLiteral("import");
  const bool db = tab_ == u"db";
  bands_[0]->setVisible(!db);
  bands_[1]->setVisible(db);
  for (SegStrip* p : std::as_const(pickers_)) p->setSelection(tab_);
  pages_->setCurrentIndex(db ? 1 : 0);
  refresh();
}

// Puts text in the editor without colours and does not read it: the caller starts parse() itself,
// as loadFile() does.
void ImportDdlSheet::setSource(const QString& text) {
  source_ = text;
  code_->setContent(text, std::nullopt);
  refresh();
}

// Each key restarts the 250 ms timer: keys at 0, 100 and 200 ms lead to one parse at 450 ms. Until
// it fires the ticket is unchanged, so an answer to the earlier text may still arrive and be
// stored; readOf_ then differs from source_ and put() reads again.
void ImportDdlSheet::edited(const QString& text) {
  source_ = text;
  placeholder_->setVisible(source_.isEmpty());
  // One parse once the keys rest; parses already under way lose to it.
  debounce_.start();
}

// Takes its text by value: the coroutine keeps the copy across its waits, while source_ may change
// underneath. The colours come first and are shown without waiting for the reading.
QCoro::Task<void> ImportDdlSheet::parse(QString text) {
  debounce_.stop();
  // Starting a parse outdates those still waiting. If 7 is suspended when 8 starts, 7 finds the
  // mismatch on resuming and leaves without storing anything.
  const int ticket = ++ticket_;
  QPointer<ImportDdlSheet> self(this);
  report_.reset();
  refresh();
  QList<qint32> runs;
  if (const auto engine = alive_ ? model_.engine() : nullptr) {
    try {
      runs = co_await engine->sqlTokens(text);
    } catch (...) {
      // Colouring is optional: when it fails the text stays plain and the reading goes on.
      runs.clear();
    }
  }
  // self is tested first, because ticket_ is itself a member of the sheet that may be gone.
  if (!self || ticket != ticket_) co_return;
  // Runs fit one exact text, so they are dropped if the editor changed meanwhile, and stored with
  // that text for refresh() to compare.
  if (source_ == text) colours_ = Colours{text, runs};
  refresh();
  std::optional<JSONValue::Object> answer;
  if (alive_) answer = co_await model_.readImport(QStringLiteral("ddl"), text);
  if (!self || ticket != ticket_) co_return;
  read_ = answer ? std::optional<nlohmann::json>(JSONValue(*answer).any()) : std::nullopt;
  // Recorded even when no answer came. put() then takes the text as read and stops at the empty
  // read_ rather than asking again.
  readOf_ = text;
  // A new reading, even of the same text, may be placed (what already stands is left out).
  placed_ = false;
  refresh();
}

QCoro::Task<void> ImportDdlSheet::put() {
  if (busy_ || !alive_) co_return;
  QPointer<ImportDdlSheet> self(this);
  // What is placed is what the field shows: a reading of an earlier text (a paste whose reading
  // is still waiting for the keys to rest) is replaced first.
  if (readOf_ != source_) {
    co_await parse(source_);
    // The wait lets other events in, so the earlier checks are repeated. readOf_ still differs
    // when the text was edited or a newer parse took the ticket, for instance through a second
    // press, and this press then gives up.
    if (!self || readOf_ != source_ || busy_ || !alive_) co_return;
  }
  // The non-const operator[] below would add a null "parsed" if the key were missing, so its
  // presence is settled first.
  if (placed_ || !read_ || !read_->is_object() || !read_->contains("parsed")) co_return;
  // busy_ stays set over the wait, which turns a second press away at the top and shows the
  // spinners.
  setBusy(true);
  CoreEngine::EditArgs args{nlohmann::json(model_.diagramId().value_or(QString()).toStdString()), (*read_)["parsed"]};
  const auto applied = co_await model_.runForDialog(QStringLiteral("importParsed"), std::move(args));
  if (!self) co_return;
  if (applied) {
    report_ = ImportDdlRules::report(applied->rest ? std::optional(applied->rest->any()) : std::nullopt);
    placed_ = true;
    // The report takes over from the line that asked for the press.
    message_.reset();
  }
  setBusy(false);
}

void ImportDdlSheet::openFile() {
  QFileDialog panel(this, L(QStringLiteral("DDL 파일")));
  panel.setObjectName(QStringLiteral("panel.ddl"));
  panel.setFileMode(QFileDialog::ExistingFile);
  panel.setAcceptMode(QFileDialog::AcceptOpen);
  panel.setNameFilters({QStringLiteral("DDL (*.sql *.ddl *.txt *.SQL *.DDL *.TXT)")});
  if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return;
  loadFile(panel.selectedFiles().first());
}

bool ImportDdlSheet::loadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > ImportDdlRules::maxFileBytes) return false;
  // Asking for one byte over the cap catches a file that grew after size() was read: exactly
  // 33554432 bytes pass, 33554433 do not.
  const QByteArray bytes = file.read(ImportDdlRules::maxFileBytes + 1);
  if (bytes.size() > ImportDdlRules::maxFileBytes) return false;
  QStringDecoder decode(QStringDecoder::Utf8);
  // The decoder does its work when the result becomes a QString, so hasError() has a meaning only
  // after this line.
  const QString text = decode(bytes);
  if (decode.hasError()) return false;
  setSource(text);
  // Reads at once instead of waiting for the timer; parse() stops one that typing left running.
  detach(parse(text));
  return true;
}

// The result says that the drop was taken, not that a file was loaded: it is false for an empty
// list only. URLs after the first are ignored.
bool ImportDdlSheet::dropped(const QList<QUrl>& urls) {
  if (urls.isEmpty()) return false;
  if (urls.first().isLocalFile()) loadFile(urls.first().toLocalFile());
  return true;
}

// Depends on the tab shown: a failed database read does not appear on the import tab, nor a failed
// reading on the database tab.
std::optional<QString> ImportDdlSheet::failure() const {
  if (tab_ == u"db") return fetchFailure_;
  if (!read_) return std::nullopt;
  const ImportDdlRules::Reading r = ImportDdlRules::reading(*read_);
  if (!r.failed) return std::nullopt;
  return r.error.value_or(L(QStringLiteral("처리하지 못했습니다.")));
}

void ImportDdlSheet::setBusy(bool busy) {
  busy_ = busy;
  refresh();
}

// Rebuilds what the sheet shows from its members, whatever the last call left on screen, so
// callers need not know which widgets their change touches.
void ImportDdlSheet::refresh() {
  using namespace ImportDdlRules;
  const bool db = tab_ == u"db";
  for (QProgressBar* s : std::as_const(spinners_)) s->setVisible(busy_);
  placeholder_->setVisible(source_.isEmpty());
  // Colours made for another text are left out rather than laid over the wrong characters.
  code_->setContent(source_, colours_ && colours_->text == source_ ? std::optional(colours_->runs) : std::nullopt);

  // The card's pills and the summary: only for a reading without an error.
  const std::optional<Reading> r =
      read_ && !reading(*read_).failed ? std::optional(reading(*read_)) : std::nullopt;
  clear(accessory_);
  if (r) {
    auto* row = static_cast<QHBoxLayout*>(accessory_->layout());
    auto* tables = new Pill(L(QStringLiteral("테이블 {0}"), r->tables.value_or(0)), blue);
    tables->setObjectName(QStringLiteral("ddl.pill.tables"));
    auto* fks = new Pill(QStringLiteral("FK ") + QString::number(r->foreignKeys.value_or(0)), purple);
    fks->setObjectName(QStringLiteral("ddl.pill.fks"));
    row->addWidget(tables);
    row->addWidget(fks);
    if (const auto dialect = r->dialectLabel ? markedDialect(*r->dialectLabel) : std::nullopt) {
      // The mark and its text share a widget so that clear() removes both together; as a bare
      // nested layout they would be left behind.
      auto* item = new QWidget;
      auto* itemRow = new QHBoxLayout(item);
      itemRow->setContentsMargins(0, 0, 0, 0);
      itemRow->setSpacing(3);
      itemRow->addWidget(new DbMark(*dialect, 11));
      auto* seen = new QLabel(L(QStringLiteral("{0} 로 보임"), *r->dialectLabel));
      seen->setFont(Look::font(Look::Text::caption));
      seen->setForegroundRole(QPalette::PlaceholderText);
      itemRow->addWidget(seen);
      row->addWidget(item);
    }
    if (r->skipped.value_or(0) > 0) {
      auto* skipped = new Pill(L(QStringLiteral("건너뛴 문장 {0}"), *r->skipped), grey);
      skipped->setObjectName(QStringLiteral("ddl.pill.skipped"));
      row->addWidget(skipped);
    }
  }
  summary_->setVisible(r.has_value());
  if (r) {
    summaryCounts_->setText(QStringLiteral("<b>%1</b><span style=\"color:%3\">%2</span>")
                                .arg(summaryCounts(*r).toHtmlEscaped(), summaryDialect(*r).toHtmlEscaped(),
                                     Look::secondary(this).name()));
    summaryWarnings_->setVisible(!r->warnings.isEmpty());
    summaryWarnings_->setWarnings(r->warnings);
    summaryNames_->setText(summaryNames(*r));
    summaryNames_->setVisible(!r->names.isEmpty());
  }
  reportBox_->setVisible(report_.has_value());
  if (report_) {
    const ReportLines lines = reportLines(*report_);
    reportMade_->setText(QStringLiteral("✓ ") + lines.made);
    reportExisting_->setVisible(!lines.existing.isEmpty());
    reportExisting_->setText(lines.existing);
    reportUnresolved_->setVisible(!lines.unresolved.isEmpty());
    reportUnresolved_->setText(lines.unresolved);
  }
  messageBox_->setVisible(message_.has_value());
  if (message_) messageText_->setText(*message_);
  // A failure shows where every sheet shows one, in the foot, in place of the note.
  const std::optional<QString> failed = failure();
  foot_->setError(failed);
  note_->setVisible(!failed);

  // alive_ comes first, so model_ is not touched once the model is gone. The note below relies on
  // it too: its scene name is read only when erd is true.
  const bool erd = alive_ && isErd(model_.scene().get());
  if (db) {
    note_->setText(L(QStringLiteral("Kestrova 서버가 DB 에 접속해 테이블 구조만 읽습니다 — 입력한 비밀번호는 한 번만 씁니다.")));
  } else if (erd) {
    note_->setText(L(QStringLiteral("「{0}」 아래쪽에 테이블을 놓습니다 — ⌘Z 한 번으로 되돌립니다."),
                     model_.scene() ? model_.scene()->name : QString()));
  } else {
    note_->setText(L(QStringLiteral("ERD 다이어그램을 연 뒤에 가져올 수 있습니다.")));
  }
  put_->setVisible(!db);
  // canPut() is given the stored reading, which may lag behind the editor; put() catches that case
  // by reading again.
  put_->setEnabled(canPut(read_, busy_, erd, placed_));
  fetch_->setVisible(db);
  refreshDb();
}
