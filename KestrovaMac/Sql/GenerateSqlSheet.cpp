/*
 * Shows the SQL the core generates for chosen tables and lets each statement kind be edited,
 * copied or saved. An option change goes through set(), which drops the edits, refreshes the
 * controls and starts generate(); its answer replaces the options, texts and names, and refresh()
 * puts them back on the controls. What a pane shows comes from text(): an entry in edits_ hides
 * the one in sql_. Both coroutines outlive the call that starts them, so after a wait they check
 * that the sheet still exists and that their result is still current. The controls and panes must
 * all be built before the first refresh().
 */
#include "Sql/GenerateSqlSheet.h"

#include "Bridge/CoreEngine.h"
#include "Edit/SystemClipboard.h"
#include "Views/DialectStrip.h"
#include "Views/OptionBar.h"
#include "Views/BandTone.h"
#include "Views/Detach.h"
#include "Views/CodeText.h"
#include "Views/Dialects.h"
#include "Views/Glyph.h"
#include "Views/Look.h"
#include "Views/SegStrip.h"
#include "Views/SheetBand.h"
#include "Views/SheetFoot.h"
#include "Views/TintBox.h"
#include "Window/AppModel.h"
#include "Window/FileIO.h"
#include "Window/WindowRules.h"

#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Shared by panes(), which lists this key, and pane(), which compares against it to build a note
// in place of an editor.
const QString alterPane = QStringLiteral("alter");

// Made without a parent: the header layout it is added to in pane() hands it to that pane's
// widget, which then owns it.
QPushButton* smallButton(const QString& title, const QString& name) {
  auto* b = new QPushButton(title);
  b->setObjectName(name);
  // A push button in a dialog is otherwise auto-default, and Enter in the delimiter field could
  // press it.
  b->setAutoDefault(false);
  b->setFont(Look::font(Look::Text::caption));
  return b;
}

} // namespace

// Returns a reference to a static list; a tab name other than "dml" gets the DDL list. The keys
// also index edits_, codes_, reverts_ and paneViews_, and are looked up in the core's answer.
// Those maps do not know the tab, so a key must be unique across both lists.
const QList<GenerateSqlSheet::Pane>& GenerateSqlSheet::panes(const QString& tab) {
  // Made once, in the interface language of the first sheet.
  static const QList<Pane> ddl = {{QStringLiteral("create"), L(QStringLiteral("만들기 (CREATE)"))},
                                  {QStringLiteral("drop"), L(QStringLiteral("지우기 (DROP)"))},
                                  {alterPane, L(QStringLiteral("바꾸기 (ALTER)"))}};
  static const QList<Pane> dml = {{QStringLiteral("select"), QStringLiteral("SELECT")},
                                  {QStringLiteral("insert"), QStringLiteral("INSERT")},
                                  {QStringLiteral("update"), QStringLiteral("UPDATE")},
                                  {QStringLiteral("delete"), QStringLiteral("DELETE")}};
  return tab == u"dml" ? dml : ddl;
}

// Only a list of exactly one name is quoted. An empty list, as names_ is before the first answer,
// takes the counting form with 0.
QString GenerateSqlSheet::subject(const QStringList& names) {
  if (names.size() == 1) return QStringLiteral("「") + names.front() + QStringLiteral("」");
  return L(QStringLiteral("테이블 {0}개"), names.size());
}

// Joins base, pane and dialect with hyphens. Without a dialect in the options the word "sql"
// stands in: one table ORDERS and pane "drop" give ORDERS-drop-sql.sql.
QString GenerateSqlSheet::fileName(const QStringList& names, const QString& pane, const JSONValue::Object& options) {
  // A table's name is anyone's text: a "/" in it must not become a folder step of the path offered.
  const QString base = names.size() == 1 ? WindowRules::safeFileName(names.front()) : QString::number(names.size()) + QStringLiteral("-tables");
  const auto it = options.find(QStringLiteral("dialect"));
  // Null both when the option is absent and when it holds something other than a string, so either
  // case takes the fallback below.
  const QString* dialect = it != options.end() ? it->second.string() : nullptr;
  return base + u'-' + pane + u'-' + (dialect ? *dialect : QStringLiteral("sql")) + QStringLiteral(".sql");
}

// Builds every control first and only then calls showTab() and refresh(), because those two use
// the control pointers and the pane maps without checking them. The SQL arrives later: the
// constructor starts the first generation and returns with empty panes.
GenerateSqlSheet::GenerateSqlSheet(AppModel& model, QStringList tables, QWidget* parent)
    : QDialog(parent), model_(model), alive_(&model), tables_(std::move(tables)) {
  setObjectName(QStringLiteral("gensql"));
  setWindowTitle(L(QStringLiteral("SQL 생성")));
  setWindowModality(Qt::WindowModal);
  setFixedSize(900, 740);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  tabs_ = new SegStrip({{QStringLiteral("ddl"), QStringLiteral("DDL"), std::nullopt},
                        {QStringLiteral("dml"), QStringLiteral("DML"), std::nullopt}},
                       tab_, QStringLiteral("gensql.tab"), [this](const QVariant& id) { showTab(id.toString()); });
  tabs_->setObjectName(QStringLiteral("gensql.tab"));
  // The summary starts empty; refresh() writes it, and again after each applied answer, since the
  // names come from the core.
  band_ = new SheetBand(symbol(QStringLiteral("chevron.left.forwardslash.chevron.right")), BandTone::indigo(),
                        L(QStringLiteral("SQL 생성")), QString(), tabs_);
  root->addWidget(band_);
  root->addWidget(Look::divider());

  // The options: four captioned controls over four checkboxes.
  auto* rows = new QVBoxLayout;
  rows->setSpacing(12);
  auto* first = new QHBoxLayout;
  first->setSpacing(22);
  first->setAlignment(Qt::AlignBottom);
  dialect_ = new DialectStrip(Dialects::preferred(), [this](const QString& id) {
    set(QStringLiteral("dialect"), JSONValue(id));
    // Kept outside this sheet as well: the constructor reads the preferred dialect for its first
    // request, so the next sheet opens with this choice.
    Dialects::setPreferred(id);
  });
  // The segment ids are bools, so the option is sent as a JSON boolean and flag() can read it
  // back. The initial true matches the fallback refresh() uses for "upper".
  upper_ = new SegStrip({{true, L(QStringLiteral("대문자")), std::nullopt}, {false, L(QStringLiteral("소문자")), std::nullopt}},
                        true, QStringLiteral("gensql.upper"),
                        [this](const QVariant& id) { set(QStringLiteral("upper"), JSONValue(id.toBool())); });
  binds_ = new SegStrip({{QStringLiteral("question"), QStringLiteral("?"), std::nullopt},
                         {QStringLiteral("colon"), QStringLiteral(":name"), std::nullopt},
                         {QStringLiteral("mybatis"), QStringLiteral("#{name}"), std::nullopt}},
                        QStringLiteral("question"), QStringLiteral("gensql.binds"),
                        [this](const QVariant& id) { set(QStringLiteral("binds"), JSONValue(id.toString())); });
  delimiter_ = new QLineEdit(QStringLiteral(";"));
  delimiter_->setObjectName(QStringLiteral("gensql.delimiter"));
  delimiter_->setPlaceholderText(L(QStringLiteral("구분자")));
  delimiter_->setFixedWidth(56);
  delimiter_->setFont(CodeText::font());
  delimiter_->setToolTip(L(QStringLiteral("문장 끝 — \\n 은 줄바꿈, \\\\n 은 글자 \\n")));
  // Sent exactly as typed, on every keystroke: each one regenerates and drops the edits.
  connect(delimiter_, &QLineEdit::textEdited, this, [this](const QString& t) { set(QStringLiteral("delimiter"), JSONValue(t)); });
  first->addWidget(new OptionField(L(QStringLiteral("데이터베이스")), dialect_));
  first->addWidget(new OptionField(L(QStringLiteral("대소문자")), upper_));
  first->addWidget(new OptionField(L(QStringLiteral("바인드")), binds_));
  first->addWidget(new OptionField(L(QStringLiteral("구분자")), delimiter_));
  first->addStretch(1);
  auto* second = new QHBoxLayout;
  second->setSpacing(18);
  // Each key serves three times: as the option name sent to the core, as the tail of the
  // checkbox's object name and as its index in checks_. Renaming one therefore changes the request
  // too.
  const struct {
    const char* key;
    const char* title;
    const char* help;
  } flags[] = {{"formatted", "보기 좋게", nullptr},
               {"withConstraint", "제약 포함", "이 테이블이 가진 FK 를 ALTER TABLE … ADD CONSTRAINT 로"},
               {"comments", "주석 포함", nullptr},
               {"quoteDefaults", "기본값 따옴표 자동", "글자 컬럼의 기본값 oob → 'oob'"}};
  for (const auto& f : flags) {
    const QString key = QString::fromLatin1(f.key);
    auto* box = new QCheckBox(L(QString::fromUtf8(f.title)));
    box->setObjectName(QStringLiteral("gensql.") + key);
    if (f.help) box->setToolTip(L(QString::fromUtf8(f.help)));
    // clicked() fires for the user's press but not for setChecked(), so refresh() can set the
    // boxes without starting another generation.
    connect(box, &QCheckBox::clicked, this, [this, key](bool on) { set(key, JSONValue(on)); });
    checks_.insert(key, box);
    second->addWidget(box);
  }
  second->addStretch(1);
  rows->addLayout(first);
  rows->addLayout(second);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  column->addWidget(new OptionBar(rows));
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("gensql.scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* list = new QWidget;
  auto* paneColumn = new QVBoxLayout(list);
  paneColumn->setContentsMargins(0, 0, 6, 0);
  paneColumn->setSpacing(14);
  // The panes of both tabs are built once into one column, and showTab() only hides or shows them.
  // Switching tabs therefore regenerates nothing and keeps the edits.
  for (const QString tab : {QStringLiteral("ddl"), QStringLiteral("dml")})
    for (const Pane& p : panes(tab)) paneColumn->addWidget(pane(p));
  paneColumn->addStretch(1);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);
  root->addWidget(body, 1);
  root->addWidget(Look::divider());

  auto* buttons = new QWidget;
  auto* buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  summary_ = new QLabel;
  summary_->setObjectName(QStringLiteral("gensql.summary"));
  summary_->setFont(Look::font(Look::Text::callout));
  summary_->setForegroundRole(QPalette::PlaceholderText);
  auto* close = new QPushButton(L(QStringLiteral("닫기")));
  close->setObjectName(QStringLiteral("gensql.close"));
  close->setAutoDefault(false);
  close->setMinimumHeight(30);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  buttonRow->addWidget(summary_, 1);
  buttonRow->addWidget(close);
  auto* foot = new SheetFoot(std::nullopt, buttons);
  buttons->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  root->addWidget(foot);

  showTab(tab_);
  // Runs with empty options, so the controls show their fallbacks and the counts read 0 until the
  // first answer arrives.
  refresh();
  // Only the dialect is sent. The options that come back with the answer then become options_, and
  // with them the state of the other controls.
  JSONValue::Object firstOptions{{QStringLiteral("dialect"), JSONValue(Dialects::preferred())}};
  detach(generate(std::move(firstOptions)));
}

// Builds one pane and enters its widgets in the maps that the other methods use. The alter pane
// enters only paneViews_: it can be shown and hidden, but having no entry in codes_ it is passed
// over by refresh() and refreshPane().
QWidget* GenerateSqlSheet::pane(const Pane& p) {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("gensql.box.") + p.key);
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* header = new QHBoxLayout;
  auto* label = new QLabel(p.label);
  label->setFont(Look::font(Look::Text::headline, QFont::DemiBold));
  header->addWidget(label);
  header->addStretch(1);
  column->addLayout(header);
  paneViews_.insert(p.key, view);
  if (p.key == alterPane) {
    // ALTER against a live database is not made yet: a fixed note, whatever the core answers.
    auto* note = new TintBox(10, 0.045);
    auto* noteLayout = new QVBoxLayout(note);
    noteLayout->setContentsMargins(12, 12, 12, 12);
    auto* text = new QLabel(L(QStringLiteral("실제 DB 와 비교한 ALTER 문은 아직 만들지 않습니다. DB 의 지금 구조는 「도구 ▸ DB ▸ DB 에서 가져오기」로 읽을 수 있습니다.")));
    text->setObjectName(QStringLiteral("gensql.alterNote"));
    text->setWordWrap(true);
    text->setFont(Look::font(Look::Text::callout));
    text->setForegroundRole(QPalette::PlaceholderText);
    noteLayout->addWidget(text);
    column->addWidget(note);
    return view;
  }
  const QString key = p.key;
  auto* save = smallButton(L(QStringLiteral("저장")), QStringLiteral("gensql.save.") + key);
  auto* copy = smallButton(L(QStringLiteral("복사")), QStringLiteral("gensql.copy.") + key);
  auto* undo = smallButton(L(QStringLiteral("되돌리기")), QStringLiteral("gensql.revert.") + key);
  // Nothing to revert yet; edited() enables it, and refreshPane() sets it by whether the pane has
  // an entry in edits_.
  undo->setEnabled(false);
  // "this->" is needed here and in the next line: the local buttons named save and copy hide the
  // methods of the same name.
  connect(save, &QPushButton::clicked, this, [this, key] { this->save(key); });
  connect(copy, &QPushButton::clicked, this, [this, key] { this->copy(key); });
  connect(undo, &QPushButton::clicked, this, [this, key] { revert(key); });
  for (QPushButton* b : {save, copy, undo}) header->addWidget(b);
  reverts_.insert(key, undo);
  auto* code = new CodeText(true, false);
  code->setObjectName(QStringLiteral("gensql.pane.") + key);
  code->setFixedHeight(170);
  code->setFrameShape(QFrame::StyledPanel);
  // The key is captured by value, since the callback runs long after this function has returned.
  code->onEdit = [this, key](const QString& t) { edited(key, t); };
  codes_.insert(key, code);
  column->addWidget(code);
  return view;
}

// An edit counts by its presence, not its content: a pane the user has emptied stays empty and
// does not fall back to the generated text. A key in neither map gives an empty string.
QString GenerateSqlSheet::text(const QString& pane) const {
  if (const auto it = edits_.find(pane); it != edits_.end()) return *it;
  return sql_.value(pane);
}

// The fallback covers a missing key and a value that is not a string, so an unexpected answer from
// the core still leaves the control with a usable selection.
QString GenerateSqlSheet::stringOption(const QString& key, const QString& fallback) const {
  const auto it = options_.find(key);
  const QString* s = it != options_.end() ? it->second.string() : nullptr;
  return s ? *s : fallback;
}

// A value that is not a boolean counts as missing. refresh() passes no fallback for the
// checkboxes, so those stay unticked until the core says otherwise.
bool GenerateSqlSheet::flag(const QString& key, bool fallback) const {
  const auto it = options_.find(key);
  const bool* b = it != options_.end() ? it->second.boolean() : nullptr;
  return b ? *b : fallback;
}

// The one way an option changes, and what the controls' callbacks call. sql_ is left alone, so the
// panes show the previous generated text until the new answer arrives.
void GenerateSqlSheet::set(const QString& key, JSONValue value) {
  options_[key] = std::move(value);
  // Every pane of both tabs goes back to what the core will answer.
  edits_.clear();
  refresh();
  // The whole option set goes out, not just the changed key. generate() takes its own copy, which
  // the suspended coroutine needs, as options_ may change meanwhile.
  detach(generate(options_));
}

// Sets the visibility of every pane of both tabs, so each key in panes() needs a view in
// paneViews_; the lookup result is used unchecked.
void GenerateSqlSheet::showTab(const QString& tab) {
  tab_ = tab;
  tabs_->setSelection(tab);
  for (const QString t : {QStringLiteral("ddl"), QStringLiteral("dml")})
    for (const Pane& p : panes(t)) paneViews_.value(p.key)->setVisible(t == tab);
}

// Asks the core for the SQL, applies the answer in one go, then fetches the colours pane by pane.
// If no answer comes, it returns before touching anything, and the previous texts and options stay
// on show.
QCoro::Task<void> GenerateSqlSheet::generate(std::optional<JSONValue::Object> options) {
  // Two quick option changes take tickets 2 and 3. If the answer to 2 arrives after 3 was asked,
  // ticket_ is already 3 and the answer is dropped.
  const int ticket = ++ticket_;
  QPointer<GenerateSqlSheet> self(this);
  if (!alive_) co_return;
  const auto answer = co_await model_.generateSql(tables_, std::move(options));
  // Only the newest generation is applied, whatever order the answers come in.
  if (!self || !alive_ || !answer || ticket != ticket_) co_return;
  const auto field = [&](const char* key) -> const JSONValue* {
    const auto it = answer->find(QString::fromLatin1(key));
    return it != answer->end() ? &it->second : nullptr;
  };
  const JSONValue* options_value = field("options");
  // Replaces the options outright instead of merging: a key the core leaves out is gone, and its
  // control returns to the fallback.
  options_ = options_value && options_value->object() ? *options_value->object() : JSONValue::Object{};
  sql_.clear();
  if (const JSONValue* sql = field("sql"); sql && sql->object()) {
    for (const auto& [key, value] : *sql->object()) {
      // One value that is not a string discards the whole set, so the panes never show part of an
      // answer.
      if (!value.string()) {
        sql_.clear();
        break;
      }
      sql_.insert(key, *value.string());
    }
  }
  names_.clear();
  if (const JSONValue* names = field("names"); names && names->array())
    for (const JSONValue& n : *names->array())
      if (n.string()) names_.append(*n.string());
  // Set together before the refresh: coloured() must stay false from here until the loop below has
  // been through all the panes.
  shown_ = ticket;
  colouredAll_ = false;
  refresh();
  // A copy of the keys, because a newer generation may replace sql_ while this loop is waiting for
  // tokens.
  const QStringList keys = sql_.keys();
  for (const QString& key : keys) {
    const QString t = text(key);
    QList<qint32> runs;
    if (const auto engine = model_.engine()) {
      // A failed tokenizing gives that pane an empty run list and lets the loop go on to the next
      // one; the text itself is not affected.
      try {
        runs = co_await engine->sqlTokens(t);
      } catch (...) {
        runs.clear();
      }
    }
    if (!self) co_return;
    // The user may have typed, or a newer answer may have landed, during the wait. Runs belong to
    // the exact text they were made from, so they are kept only if the pane still holds it.
    if (text(key) == t) {
      colours_[key] = {t, runs};
      refreshPane(key);
    }
  }
  // A loop overtaken by a newer generation must not report that one's panes as coloured.
  if (ticket == ticket_) colouredAll_ = true;
}

// Recolours a single pane after an edit or a revert. The pane key is taken by value because a
// reference from the caller could dangle once the coroutine is suspended.
QCoro::Task<void> GenerateSqlSheet::colour(QString pane) {
  QPointer<GenerateSqlSheet> self(this);
  const QString t = text(pane);
  QList<qint32> runs;
  if (alive_) {
    if (const auto engine = model_.engine()) {
      try {
        runs = co_await engine->sqlTokens(t);
      } catch (...) {
        runs.clear();
      }
    }
  }
  // A late answer never colours newer text.
  if (!self || text(pane) != t) co_return;
  colours_[pane] = {t, runs};
  refreshPane(pane);
}

// Puts the current state on all the controls. Values are read through stringOption() and flag(),
// so it also works while options_ is empty.
void GenerateSqlSheet::refresh() {
  band_->setSummary(L(QStringLiteral("{0} — 옵션을 바꾸면 다시 만듭니다(고친 글은 사라짐)"), subject(names_)));
  dialect_->setSelection(stringOption(QStringLiteral("dialect"), Dialects::preferred()));
  upper_->setSelection(flag(QStringLiteral("upper"), true));
  binds_->setSelection(stringOption(QStringLiteral("binds"), QStringLiteral("question")));
  const QString delimiter = stringOption(QStringLiteral("delimiter"), QStringLiteral(";"));
  // setText() moves the cursor to the end, so an unchanged field is left alone; otherwise typing
  // in the middle of the delimiter would lose its place on each keystroke.
  if (delimiter_->text() != delimiter) delimiter_->setText(delimiter);
  for (auto it = checks_.begin(); it != checks_.end(); ++it) it.value()->setChecked(flag(it.key()));
  summary_->setText(L(QStringLiteral("{0} 테이블 · {1}"), names_.size(),
                      Dialects::label(stringOption(QStringLiteral("dialect"), QString()))));
  for (auto it = codes_.begin(); it != codes_.end(); ++it) refreshPane(it.key());
}

// The early return covers keys without an editor, such as the alter pane or an unknown key in the
// core's answer.
void GenerateSqlSheet::refreshPane(const QString& pane) {
  CodeText* code = codes_.value(pane);
  if (!code) return;
  const QString t = text(pane);
  const auto c = colours_.find(pane);
  // Stored runs are passed on only when they were made for this very text; for anything else the
  // editor gets the text without runs until colour() or generate() supplies them.
  code->setContent(t, c != colours_.end() && c->text == t ? std::optional<QList<qint32>>(c->runs) : std::nullopt);
  reverts_.value(pane)->setEnabled(edits_.contains(pane));
}

// Called by the editor with its new text. The pane is not refreshed here, since the editor already
// shows that text; colour() does it once the runs are there.
void GenerateSqlSheet::edited(const QString& pane, const QString& t) {
  edits_[pane] = t;
  reverts_.value(pane)->setEnabled(true);
  detach(colour(pane));
}

void GenerateSqlSheet::revert(const QString& pane) {
  edits_.remove(pane);
  refreshPane(pane);
  // The stored runs may belong to the edited text that was just dropped, so the generated text is
  // coloured afresh.
  detach(colour(pane));
}

// Takes the text as text() gives it, edits included. The notice names the pane by its label, found
// by searching both tabs; a key found in neither is named by the key itself.
void GenerateSqlSheet::copy(const QString& pane) {
  SystemClipboard::putText(text(pane));
  QString label = pane;
  for (const QString tab : {QStringLiteral("ddl"), QStringLiteral("dml")})
    for (const Pane& p : panes(tab))
      if (p.key == pane) label = p.label;
  model_.say(L(QStringLiteral("{0} 을(를) 복사했습니다."), label));
}

void GenerateSqlSheet::save(const QString& pane) {
  // The suggested name is built from names_, the tables the core answered for, not from the
  // tables_ the sheet was opened with.
  const auto path = model_.savePanel(fileName(names_, pane, options_), {QStringLiteral("sql")});
  if (!path) return;
  // A failed write is not reported, and a written one shows no notice.
  FileIO::writeAtomically(*path, text(pane).toUtf8());
}
