/*
 * Edits which databases a project uses and how each is reached, redrawing the dialog's widgets
 * from member state. load() fills the dialect list, flags and local connections, then lays the
 * member's server records over them. Typed details go into conns_ and passwords into passwords_,
 * both keyed by dialect, so switching tiles keeps drafts, and refresh() shows the result. ok()
 * saves in a fixed order: local settings, server records, project setting. Its callers confirm()
 * and saveAndImport() test busy_ first and close the dialog when it returns true. Coroutines test
 * a QPointer after a wait, since the dialog may be gone by then.
 */
#include "Sql/DbConfigSheet.h"

#include "Views/QueryEscape.h"
#include "Bridge/CoreEngine.h"
#include "Sql/ConnectionFields.h"
#include "Sql/DbTile.h"
#include "Views/OptionBar.h"
#include "Views/BandTone.h"
#include "Views/Card.h"
#include "Views/Detach.h"
#include "Views/Dialects.h"
#include "Views/Glyph.h"
#include "Views/Look.h"
#include "Views/Pill.h"
#include "Views/SheetBand.h"
#include "Views/SheetFoot.h"
#include "Window/AppModel.h"

#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

namespace {

// Cuts spaces and tabs from both ends, no other whitespace. For " db\t" a stops at 1 and b at 3,
// so mid(1, 2) gives "db". Blank text ends with a equal to b and gives an empty string, which
// body() treats as missing.
QString trimmed(const QString& text) {
  qsizetype a = 0, b = text.size();
  while (a < b && (text[a] == u' ' || text[a] == u'\t')) ++a;
  while (b > a && (text[b - 1] == u' ' || text[b - 1] == u'\t')) --b;
  return text.mid(a, b - a);
}

// A missing key and a value of another type both read as empty text. `present` tells them from a
// stored empty string: body() uses it for the record's name, ok() for its id.
QString textOf(const nlohmann::json& object, const char* key, bool* present = nullptr) {
  const auto it = object.find(key);
  const bool is = it != object.end() && it->is_string();
  if (present) *present = is;
  return is ? QString::fromStdString(it->get<std::string>()) : QString();
}

const QColor green(52, 199, 89);

} // namespace

std::optional<nlohmann::json> DbConfigSheet::body(const QString& id, const QString& label, const DbConnection& c,
                                                  const QString& password, const nlohmann::json* existing) {
  const bool oracle = id == u"oracle";
  // For Oracle the service name also travels as the database: service "ORCL" gives both
  // "database": "ORCL" and options.service "ORCL". Without a service the database text is used.
  const QString database = trimmed(oracle && !c.service.isEmpty() ? c.service : c.database);
  const QString host = trimmed(c.host), user = trimmed(c.user);
  // Tested after trimming, so a host made of spaces counts as blank. ok() skips a dialect that
  // gets no body, and its half-filled form is then kept on this machine only.
  if (database.isEmpty() || host.isEmpty() || user.isEmpty()) return std::nullopt;
  nlohmann::json options = nlohmann::json::object();
  if (const QString schema = trimmed(c.schema); !schema.isEmpty()) options["schema"] = schema.toStdString();
  if (const QString service = trimmed(c.service); oracle && !service.isEmpty()) options["service"] = service.toStdString();
  bool named = false;
  // An existing record keeps its own name, even an empty one; the dialect's label names a
  // connection that has none.
  const QString name = existing ? textOf(*existing, "name", &named) : QString();
  // An empty port takes the dialect's default, or 0 if it has none. Text that is no decimal
  // number, such as "54x", leaves `number` false and is sent as 0 too.
  const QString portText = c.port.isEmpty() ? (Dialects::port(id).isEmpty() ? QStringLiteral("0") : Dialects::port(id)) : c.port;
  bool number = false;
  const qint64 port = portText.toLongLong(&number, 10);
  nlohmann::json out = {{"name", (named ? name : label).toStdString()},
                        {"dbms", id.toUpper().toStdString()},
                        {"host", host.toStdString()},
                        {"port", number ? port : 0},
                        {"database", database.toStdString()},
                        {"user", user.toStdString()},
                        {"options", options}};
  // The key is left out, not sent empty, because unchanged() takes its presence to mean that a new
  // password was typed.
  if (!password.isEmpty()) out["password"] = password.toStdString();
  return out;
}

// Expects a body made by body(), since the const lookups below need its keys to exist. A password
// forces a save, as the record only says whether one is kept, not which.
bool DbConfigSheet::unchanged(const nlohmann::json& existing, const nlohmann::json& body) {
  if (body.contains("password")) return false;
  for (const char* key : {"host", "database", "user"}) {
    const auto it = existing.find(key);
    if (it == existing.end() || !it->is_string() || *it != body[key]) return false;
  }
  const auto port = existing.find("port");
  // JSON numbers compare by value, so a stored 5432.0 equals 5432, while a port stored as text
  // counts as a change.
  if (port == existing.end() || !port->is_number() || *port != body["port"]) return false;
  const auto options = existing.find("options");
  // A record without options and one without a schema both read as an empty schema, which matches
  // a body whose schema was left blank.
  const QString had = options != existing.end() && options->is_object() ? textOf(*options, "schema") : QString();
  return had == textOf(body["options"], "schema");
}

QString DbConfigSheet::preview(const QString& dialect, const DbConnection& c) {
  if (dialect == u"oracle")
    return L(QStringLiteral("jdbc:oracle:thin:@//{0}:{1}/{2}"), c.host, c.port,
             c.service.isEmpty() ? L(QStringLiteral("<서비스>")) : c.service);
  return dialect + QStringLiteral("://") + c.host + u':' + c.port + u'/' +
         (c.database.isEmpty() ? QStringLiteral("<DB>") : c.database);
}

// Builds the widgets once; what depends on state is filled in by refresh(). alive_ watches the
// same object as model_, because a reference cannot tell that the model has been destroyed.
DbConfigSheet::DbConfigSheet(AppModel& model, QWidget* parent) : QDialog(parent), model_(model), alive_(&model) {
  setObjectName(QStringLiteral("db"));
  setWindowTitle(L(QStringLiteral("데이터베이스 설정")));
  setWindowModality(Qt::WindowModal);
  setFixedWidth(780);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(new SheetBand(symbol(QStringLiteral("cylinder.split.1x2.fill")), BandTone::teal(),
                                L(QStringLiteral("데이터베이스 설정")),
                                L(QStringLiteral("이 프로젝트가 쓰는 DB 와 기본 DB(타입 · DDL), DB 마다 접속 정보"))));
  root->addWidget(Look::divider());

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  tileRow_ = new QHBoxLayout;
  tileRow_->setSpacing(10);
  column->addLayout(tileRow_);

  // The form of the selected dialect.
  auto* form = new QWidget;
  // The sheet's width less the column's two side margins of 20.
  form->setFixedWidth(780 - 40);
  fields_ = ConnectionFields::onForm(form, QStringLiteral("db"), L(QStringLiteral("DB 이름")));
  preview_ = new QLabel;
  preview_->setObjectName(QStringLiteral("db.preview"));
  QFont mono = Look::font(Look::Text::callout);
  mono.setFamily(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  preview_->setFont(mono);
  preview_->setForegroundRole(QPalette::PlaceholderText);
  preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  preview_->setContentsMargins(8, 6, 8, 6);
  preview_->setMinimumHeight(QFontMetrics(mono).height() + 12);
  preview_->setAutoFillBackground(false);
  preview_->setStyleSheet(QStringLiteral("QLabel { background: rgba(127,127,127,0.10); border-radius: 6px; }"));
  // Rows 0 to 2 hold the connection fields, so the address goes in row 3 across both columns.
  fields_.grid->addWidget(new FieldBox(L(QStringLiteral("연결 주소")), preview_), 3, 0, 1, 2);
  fields_.onEdited(this, [this] { edit(); });
  // textEdited fires for typing but not for setText or clear, so select() and ok() can change this
  // field without touching passwords_. Erasing the text drops the entry, and the next save then
  // sends no password.
  connect(fields_.password, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t.isEmpty()) passwords_.remove(sel_);
    else passwords_[sel_] = t;
  });

  auto* accessory = new QWidget;
  auto* accessoryRow = new QHBoxLayout(accessory);
  accessoryRow->setContentsMargins(0, 0, 0, 0);
  defaultPill_ = new Pill(L(QStringLiteral("기본 DB")), green, symbol(QStringLiteral("star.fill")));
  defaultPill_->setObjectName(QStringLiteral("db.defaultPill"));
  makeDefault_ = new QPushButton(L(QStringLiteral("기본으로 설정")));
  makeDefault_->setObjectName(QStringLiteral("db.default"));
  makeDefault_->setAutoDefault(false);
  connect(makeDefault_, &QPushButton::clicked, this, [this] {
    // The fallback is used while sel_ is not in dialects_, as before load() has its answer.
    qint64 flag = 256;
    for (const Dialect& d : dialects_)
      if (d.id == sel_) {
        flag = d.flag;
        break;
      }
    dflt_ = flag;
    // The default database must also be one in use, so its bit is set along with it: supported_ 1
    // and flag 4 give 5.
    supported_ |= flag;
    refresh();
  });
  accessoryRow->addWidget(defaultPill_);
  accessoryRow->addWidget(makeDefault_);
  auto* card = new Card(QString(), std::nullopt, false, accessory, form);
  // The card is built with an empty title and refresh() writes the selected dialect's name through
  // this pointer, so Card has to keep a label with this object name.
  cardTitle_ = card->findChild<QLabel*>(QStringLiteral("card.title"));
  column->addWidget(card);
  info_ = new QLabel;
  info_->setObjectName(QStringLiteral("db.info"));
  info_->setWordWrap(true);
  info_->setFont(Look::font(Look::Text::callout));
  info_->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(info_);
  error_ = new QLabel;
  error_->setObjectName(QStringLiteral("db.error"));
  error_->setWordWrap(true);
  error_->setFont(Look::font(Look::Text::callout));
  error_->setStyleSheet(QStringLiteral("color: #e5483d;"));
  column->addWidget(error_);
  column->addStretch(1);
  root->addWidget(content, 1);
  root->addWidget(Look::divider());

  auto* buttons = new QWidget;
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  import_ = new QPushButton(L(QStringLiteral("저장하고 DB 에서 가져오기…")));
  import_->setObjectName(QStringLiteral("db.import"));
  import_->setAutoDefault(false);
  auto* cancel = new QPushButton(L(QStringLiteral("취소")));
  cancel->setObjectName(QStringLiteral("db.cancel"));
  cancel->setAutoDefault(false);
  ok_ = new QPushButton(L(QStringLiteral("확인")));
  ok_->setObjectName(QStringLiteral("db.ok"));
  // Enter is meant to confirm. The other buttons turn autoDefault off, since a push button in a
  // dialog would otherwise become the default when it has focus.
  ok_->setDefault(true);
  for (QPushButton* b : {import_, cancel, ok_}) b->setMinimumHeight(30);
  connect(import_, &QPushButton::clicked, this, [this] { detach(saveAndImport()); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ok_, &QPushButton::clicked, this, [this] { detach(confirm()); });
  row->addWidget(import_);
  row->addStretch(1);
  row->addWidget(cancel);
  row->addWidget(ok_);
  buttons->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  root->addWidget(new SheetFoot(std::nullopt, buttons));

  // Has to come after the widgets are built, because refresh() writes to them. It shows the
  // locally stored connection until load() gets its answers.
  select(sel_);
  detach(load());
}

// The draft wins over the stored entry. The stored one is read here without being put into conns_,
// so merely looking at a dialect creates no draft.
DbConnection DbConfigSheet::shown() const {
  const auto it = conns_.find(sel_);
  return it != conns_.end() ? *it : DbConnection::load(sel_);
}

// sel_ is set first because shown(), the password lookup and refresh() all read it.
void DbConfigSheet::select(const QString& id) {
  sel_ = id;
  fields_.show(shown());
  fields_.password->setText(passwords_.value(sel_));
  refresh();
}

// Replaces the dialect's whole draft with what the six fields hold now. The password has its own
// handler and never enters conns_.
void DbConfigSheet::edit() {
  DbConnection c;
  fields_.readInto(c);
  conns_[sel_] = c;
  refresh();
}

// Call it whenever dialects_ changes and before the next refresh(), which uses the tile and check
// box of each dialect without a null test. The check boxes are children of their tiles and are
// deleted with them, so both maps are cleared together.
void DbConfigSheet::rebuildTiles() {
  for (DbTile* t : std::as_const(tiles_)) delete t;
  tiles_.clear();
  uses_.clear();
  for (const Dialect& d : dialects_) {
    auto* use = new QCheckBox;
    use->setObjectName(QStringLiteral("db.use.") + d.id);
    use->setAccessibleName(d.label);
    const qint64 flag = d.flag;
    // clicked comes from the user only, so setChecked in refresh() does not call back here.
    // Unticking flag 4 with supported_ 5 leaves 5 & ~4 = 1.
    connect(use, &QCheckBox::clicked, this, [this, flag](bool on) {
      supported_ = on ? supported_ | flag : supported_ & ~flag;
      refresh();
    });
    auto* tile = new DbTile(d.id, [this, id = d.id] { select(id); }, use);
    tiles_.insert(d.id, tile);
    uses_.insert(d.id, use);
    tileRow_->addWidget(tile);
  }
}

// Redraws from the members and changes none of the settings, so handlers alter state first and
// then call it.
void DbConfigSheet::refresh() {
  for (const Dialect& d : dialects_) {
    QString caption = d.flag == dflt_ ? L(QStringLiteral("기본 DB"))
                      : (d.flag & supported_) ? L(QStringLiteral("사용"))
                                              : L(QStringLiteral("쓰지 않음"));
    if (server_.count(d.id)) caption += L(QStringLiteral(" · 접속 정보 있음"));
    DbTile* tile = tiles_.value(d.id);
    tile->setSub(caption, d.flag == dflt_ ? green : Look::secondary(this));
    tile->setSelected(sel_ == d.id);
    QCheckBox* use = uses_.value(d.id);
    use->setChecked(d.flag & supported_);
    // The default's box is disabled, so the project cannot be left with a default that was
    // unticked here.
    use->setEnabled(d.flag != dflt_);
    use->setToolTip(d.flag == dflt_ ? L(QStringLiteral("기본 DB 는 끌 수 없습니다")) : L(QStringLiteral("이 프로젝트에서 사용")));
  }
  qint64 selFlag = 256;
  for (const Dialect& d : dialects_)
    if (d.id == sel_) {
      selFlag = d.flag;
      break;
    }
  defaultPill_->setVisible(selFlag == dflt_);
  makeDefault_->setVisible(selFlag != dflt_);
  cardTitle_->setText(L(QStringLiteral("{0} 접속 정보"), Dialects::label(sel_)));
  const bool oracle = sel_ == u"oracle";
  fields_.setDialect(sel_);
  const auto record = server_.find(sel_);
  // server_ is keyed by lower-case dbms, which lines up with the dialect ids. The password itself
  // is not shown, just a hint that one is kept.
  const bool kept = record != server_.end() && DbConnection::hasPassword(record->second);
  fields_.password->setPlaceholderText(kept ? L(QStringLiteral("서버에 저장됨 — 바꿀 때만")) : L(QStringLiteral("서버에 암호화해 저장")));
  const QFontMetrics fm(preview_->font());
  // The width is 780 less 40 for the column's margins, 32 for the form's and 16 for the label's
  // own: 692 pixels. Longer addresses lose their middle, so host and database name tend to stay
  // readable.
  preview_->setText(fm.elidedText(preview(sel_, shown()), Qt::ElideMiddle, 780 - 40 - 32 - 16));
  const QString sentence = oracle                 ? L(QStringLiteral("SQLcl 로 DBMS_METADATA 를 읽습니다."))
                           : sel_ == u"postgresql" ? L(QStringLiteral("pg_dump --schema-only 로 테이블 구조만 읽습니다."))
                                                   : L(QStringLiteral("mysqldump --no-data 로 테이블 구조만 읽습니다. MariaDB 도 같습니다."));
  info_->setText(sentence + L(QStringLiteral(" 체크한 DB 와 기본 DB 는 프로젝트 파일에 저장되고, 접속 정보는 Kestrova 서버에 내 것으로 저장됩니다(비밀번호는 서버에서 암호화, 다시 보여 주지 않음).")));
  error_->setVisible(saveError_.has_value());
  if (saveError_) error_->setText(QStringLiteral("⚠ ") + L(QStringLiteral("서버에 저장하지 못했습니다 — {0}"), *saveError_));
  // While a save runs neither save button starts another.
  ok_->setEnabled(!busy_);
  import_->setEnabled(!busy_);
}

QCoro::Task<void> DbConfigSheet::load() {
  QPointer<DbConfigSheet> self(this);
  if (!alive_) co_return;
  const auto answer = co_await model_.projectDatabases();
  // Without an answer loaded_ stays false, and ok() later refuses to write the project setting.
  if (!self || !alive_ || !answer) co_return;
  const nlohmann::json json = JSONValue(*answer).any();
  // Accepts whole and floating JSON numbers, cutting a fraction (4.0 gives 4). Other types give no
  // value, so callers choose the fallback.
  const auto number = [](const nlohmann::json& v) -> std::optional<qint64> {
    if (!v.is_number()) return std::nullopt;
    return v.is_number_float() ? qint64(v.get<double>()) : v.get<qint64>();
  };
  dialects_.clear();
  if (const auto list = json.find("dialects"); list != json.end() && list->is_array())
    for (const auto& d : *list) {
      if (!d.is_object()) continue;
      dialects_.append({textOf(d, "id"), textOf(d, "label"), number(d.value("flag", nlohmann::json())).value_or(0)});
    }
  const qint64 s = number(json.value("supported", nlohmann::json())).value_or(0);
  const std::optional<qint64> d = number(json.value("default", nlohmann::json()));
  // Keeps the default as an optional although dflt_ falls back to 256. A project without a default
  // therefore never looks unchanged in ok(), and saving writes one.
  stored_ = {s, d};
  loaded_ = true;
  supported_ = s;
  dflt_ = d.value_or(256);
  QString chosen;
  // The first dialect with the project's default flag is selected, else the first with flag 256,
  // else "postgresql". With default 4 and flags 1, 4, 256 the second one opens.
  for (const Dialect& x : dialects_)
    if (d && x.flag == *d && chosen.isEmpty()) chosen = x.id;
  for (const Dialect& x : dialects_)
    if (x.flag == 256 && chosen.isEmpty()) chosen = x.id;
  if (chosen.isEmpty()) chosen = QStringLiteral("postgresql");
  // Each listed dialect gets an entry, so ok() also covers those the user never opened.
  for (const Dialect& x : dialects_) conns_[x.id] = DbConnection::load(x.id);
  // The tiles must exist before select(), whose refresh() looks them up.
  rebuildTiles();
  select(chosen);
  auto records = co_await serverConnections(model_);
  if (!self || !alive_) co_return;
  server_ = std::move(records);
  // A server record replaces the local connection of its dialect.
  for (const auto& [key, record] : server_) conns_[key] = DbConnection::of(record, key);
  // Selects again, because the record may have replaced the connection on screen. sel_ is used
  // rather than `chosen`, as the user can have picked another tile during the wait.
  select(sel_);
}

// Does not test busy_ itself, so a caller must. Records go one at a time, and the first failure
// ends the save before later dialects and the project setting.
QCoro::Task<bool> DbConfigSheet::ok() {
  QPointer<DbConfigSheet> self(this);
  busy_ = true;
  // Saved before any request, so the typed details survive a failed or refused server save.
  DbConnection::save(conns_);
  saveError_.reset();
  refresh();
  // Once busy_ is set, exits with the sheet still alive go through here, or both save buttons
  // would stay disabled. It touches members, so test self before calling it after a wait.
  const auto finish = [&](bool result) {
    busy_ = false;
    // A typed password goes with one save only. After a failure the passwords of the dialects not
    // saved yet stay, so that a retry sends them.
    if (result) {
      passwords_.clear();
      fields_.password->clear();
    }
    refresh();
    return result;
  };
  for (const Dialect& d : dialects_) {
    const auto c = conns_.find(d.id);
    if (c == conns_.end()) continue;
    const auto existing = server_.find(d.id);
    const nlohmann::json* record = existing != server_.end() ? &existing->second : nullptr;
    const auto sent = body(d.id, d.label, *c, passwords_.value(d.id), record);
    if (!sent || (record && unchanged(*record, *sent))) continue;
    bool hasId = false;
    // A record with a usable id is updated by PUT; without one a new record is made by POST. The
    // id is escaped because it becomes a path segment.
    const QString id = record ? textOf(*record, "connectionId", &hasId) : QString();
    const auto segment = hasId ? escSegment(nlohmann::json(id.toStdString())) : std::nullopt;
    std::optional<QString> failure;
    nlohmann::json reply;
    const auto client = alive_ ? model_.account().client() : nullptr;
    if (!client) {
      // Being signed out is worded through the same function as a failed request, so both reach
      // the error line alike.
      failure = AppModel::words(std::make_exception_ptr(ServerError::network(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다."))))); 
    } else {
      try {
        if (segment) reply = co_await client->call(QStringLiteral("PUT"), QStringLiteral("/connections/") + *segment, *sent);
        else reply = co_await client->call(QStringLiteral("POST"), QStringLiteral("/connections"), *sent);
      } catch (...) {
        failure = AppModel::words(std::current_exception());
      }
    }
    // Tested before the results are used, since the lines below write to members. Until here the
    // outcome sits in locals of the coroutine.
    if (!self) co_return false;
    if (failure) {
      saveError_ = failure;
      co_return finish(false);
    }
    // The server answers the record it keeps: a retry updates it instead of making another.
    if (reply.is_object() && reply.contains("connectionId")) server_[d.id] = reply;
    passwords_.remove(d.id);
  }
  // Keeps stored bits that belong to no listed dialect. With stored 9, listed flags 1, 2 and 4,
  // and supported_ 10, ours is 7 and the mask is (9 & ~7) | 10 = 10, so bit 8 survives.
  qint64 ours = 0;
  for (const Dialect& d : dialects_) ours |= d.flag;
  const qint64 mask = (stored_.supported & ~ours) | supported_;
  // An unchanged setting needs no edit. Before a successful load stored_.dflt is empty, so this
  // test fails and the loaded_ check below is reached.
  if (mask == stored_.supported && stored_.dflt && dflt_ == *stored_.dflt) co_return finish(true);
  // Without the core's answer the sheet holds no setting of the project: nothing is sent, so the
  // fallbacks (0 and 256) never overwrite the project's real setting, and the sheet stays open
  // saying so rather than closing as if the setting were saved.
  if (!loaded_) {
    saveError_ = L(QStringLiteral("프로젝트의 데이터베이스 설정을 읽지 못해 그 설정은 저장하지 않았습니다"));
    co_return finish(false);
  }
  if (!alive_ || !model_.edits.run) co_return finish(true);
  CoreEngine::EditArgs args;
  // The arguments are positional: the mask first, then the default flag.
  args.push_back(mask);
  args.push_back(dflt_);
  // Through the window's edit link: the model's run, in the window's edit queue.
  const auto applied = co_await model_.edits.run(QStringLiteral("setProjectDatabases"), std::move(args));
  if (!self) co_return false;
  // Remembered only when the edit was applied, so a retry after a failure sends it again.
  if (applied) stored_ = {mask, dflt_};
  co_return finish(applied.has_value());
}

QCoro::Task<void> DbConfigSheet::confirm() {
  if (busy_) co_return;
  QPointer<DbConfigSheet> self(this);
  const bool saved = co_await ok();
  if (self && saved) accept();
}

// Once accept() is called the sheet may be destroyed, so the model pointer and the dialect are
// copied into locals and no member is used after it.
QCoro::Task<void> DbConfigSheet::saveAndImport() {
  if (busy_) co_return;
  QPointer<DbConfigSheet> self(this);
  QPointer<AppModel> model(&model_);
  const bool saved = co_await ok();
  if (!self || !saved || !model) co_return;
  const QString dialect = sel_;
  // The sheet closes (clearing the dialog); the import sheet follows a moment later.
  accept();
  QTimer pause;
  pause.setSingleShot(true);
  pause.start(300);
  co_await pause;
  // The model is tested again because it can go away during the 300 ms pause. The dialect is set
  // before the dialog name, so it is in place when the dialog changes.
  if (!model) co_return;
  model->importDialect = dialect;
  model->setDialog(QStringLiteral("importDdl:db"));
}
