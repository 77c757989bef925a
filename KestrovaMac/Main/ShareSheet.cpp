/*
 * Runs the dialog that shares the open project or one of its diagrams, and lists and revokes
 * existing shares. Input handlers change the members, and showPerms, showFound and showItems
 * redraw the widgets from them, so a change of state needs the matching show call after it.
 * ShareRules decides what is allowed and what is sent. Server calls are coroutines that can
 * outlive the dialog: each holds a QPointer to it and checks that after a wait before touching
 * members. The find coroutine also compares its ticket, while share and revoke hold busy_ for
 * their whole run.
 */
#include "Main/ShareSheet.h"

#include "Views/QueryEscape.h"
#include "Views/AppIcons.h"
#include "Main/MainHooks.h"
#include "Main/ShareRules.h"
#include "Views/Ago.h"
#include "Views/BandTone.h"
#include "Views/Card.h"
#include "Views/Divider.h"
#include "Views/IconBar.h"
#include "Views/Initial.h"
#include "Views/Look.h"
#include "Views/Pill.h"
#include "Views/SearchBox.h"
#include "Projects/ServerProjectsSheet.h"
#include "Views/SheetBand.h"
#include "Views/SheetFoot.h"
#include "Window/AppModel.h"

#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using nlohmann::json;

namespace {

// Names and addresses show as people typed them, never as markup.
QLabel* plain(const QString& text) {
  auto* label = new QLabel(text);
  // Without this QLabel guesses the format, and a name that looks like HTML would be rendered as
  // rich text.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel* secondary(const QString& text) {
  QLabel* label = plain(text);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// The calls go through the window's signed-in client; without one they fail as the client's
// network error does.
std::shared_ptr<KestrovaClient> clientOf(const QPointer<AppModel>& model) {
  std::shared_ptr<KestrovaClient> client = model ? model->account().client() : nullptr;
  // The coroutines call this inside their try blocks, so a missing client ends in the same catch
  // as a failed request.
  if (!client) throw ServerError::network(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
  return client;
}

QString projectPath(const QPointer<AppModel>& model) {
  // The project is looked up at each call, not kept from when the sheet opened. An id of p1 gives
  // /projects/p1/shares, and revoke appends a slash and the share's id to that.
  const QString id = model && model->opened() ? model->opened()->id : QString();
  return QStringLiteral("/projects/") + esc(std::optional<QString>(id)) + QStringLiteral("/shares");
}

// The clicked row may be among those going: they leave once the click is over.
void clearRows(QVBoxLayout* rows) {
  // takeAt hands over the layout item but not its widget, so both have to go: the item by delete,
  // the widget by deleteLater.
  while (QLayoutItem* item = rows->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Deletion waits for the event loop; until then a row that left the layout would stay drawn
      // at its old place over the new ones.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

// A wrapped line that always takes the room of the longest of its texts, so that changing or
// emptying it moves nothing below it.
class SteadyLine : public QLabel {
public:
  // The texts are only measured, never shown by themselves; what shows is set with setText. A text
  // missing from this list could need more room than the line keeps.
  explicit SteadyLine(QStringList texts) : texts_(std::move(texts)) {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Layouts ask for heightForWidth only when the size policy says so; overriding the methods is
    // not enough.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    int most = 0;
    // The tall rectangle leaves the wrapped height unlimited, and the width is at least 1. If one
    // text wraps to two lines and another to three, the height of three is returned whichever is
    // showing.
    const QRect room(0, 0, std::max(1, width), 100000);
    for (const QString& t : texts_) most = std::max(most, fontMetrics().boundingRect(room, Qt::TextWordWrap, t).height());
    return most;
  }
  // The width comes from the row; the height follows it.
  QSize sizeHint() const override { return {200, heightForWidth(width() > 1 ? width() : 400)}; }
  // Before the first layout the width is not meaningful, so the height is worked out for 400. The
  // minimum width of 0 lets the row shrink the line and wrap it further.
  QSize minimumSizeHint() const override { return {0, heightForWidth(width() > 1 ? width() : 400)}; }

protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // A new width can change the wrapping, so the layout is asked again. The comparison ends this
    // once the height fits; without it each resize would ask for another layout.
    if (height() != heightForWidth(width())) updateGeometry();
  }

private:
  QStringList texts_;
};

const QColor azure(0, 122, 255);
const QColor green(52, 199, 89);

} // namespace

ShareSheet::ShareSheet(AppModel& model, QWidget* parent)
    : QDialog(parent), model_(&model), perms_(ShareRules::initialPerms()) {
  setObjectName(QStringLiteral("share.sheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(L(QStringLiteral("공유")));
  setFixedSize(760, 640);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  progress_ = new QProgressBar;
  // A range of 0 to 0 makes the bar a moving busy indicator, since the calls report no progress.
  progress_->setRange(0, 0);
  progress_->setFixedWidth(60);
  progress_->setTextVisible(false);
  progress_->setVisible(false);
  const QString name = model.opened() ? model.opened()->name : QString();
  root->addWidget(new SheetBand(AppIcons::icon(QStringLiteral("person.2.fill"), Qt::white), BandTone::green(),
                                L(QStringLiteral("공유")),
                                L(QStringLiteral("「{0}」 · 공유받은 사람은 다시 공유할 수 없습니다"), name), progress_));
  root->addWidget(divider());

  // The form.
  auto* form = new QWidget;
  auto* formColumn = new QVBoxLayout(form);
  formColumn->setContentsMargins(14, 14, 14, 14);
  formColumn->setSpacing(12);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(12);
  // Labels align to the top because the recipient and rights rows can be taller than one line of
  // text.
  auto rowLabel = [](const QString& text) {
    QLabel* label = secondary(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return label;
  };

  auto* recipient = new QVBoxLayout;
  recipient->setSpacing(6);
  email_ = new SearchBox(L(QStringLiteral("이름 · 전자우편으로 찾기")));
  email_->setObjectName(QStringLiteral("share.email"));
  email_->field()->setObjectName(QStringLiteral("share.email.field"));
  // The suggestion list: on the text background, rounded, with a faint border, floating over
  // the form below the field (it arrives while a person may be reaching for a control there).
  auto* suggestionBox = new QFrame(this);
  suggestionBox->setObjectName(QStringLiteral("shareSuggestions"));
  suggestionBox->setStyleSheet(QStringLiteral(
      "QFrame#shareSuggestions { background: palette(base); border: 1px solid palette(mid); border-radius: 7px; }"));
  suggestions_ = suggestionBox;
  suggestionRows_ = new QVBoxLayout(suggestions_);
  suggestionRows_->setContentsMargins(0, 0, 0, 0);
  suggestionRows_->setSpacing(0);
  suggestions_->setVisible(false);
  recipient->addWidget(email_);
  grid->addWidget(rowLabel(L(QStringLiteral("받는 사람"))), 0, 0);
  grid->addLayout(recipient, 0, 1);

  auto* scopeRow = new QHBoxLayout;
  scopeRow->setSpacing(12);
  scope_ = new IconBar({{true, QIcon(), L(QStringLiteral("프로젝트 전체"))}, {false, QIcon(), L(QStringLiteral("다이어그램 하나"))}},
                       true, true, QStringLiteral("share.scope"));
  scope_->setAccessibleName(L(QStringLiteral("범위")));
  diagram_ = new QComboBox;
  diagram_->setObjectName(QStringLiteral("share.diagram"));
  diagram_->setAccessibleName(L(QStringLiteral("공유할 다이어그램")));
  diagram_->setMaximumWidth(260);
  if (model.opened()) {
    // The id travels as item data behind the name. Later code looks up and reads by that id, so
    // two diagrams with the same name stay distinct.
    for (const auto& d : model.opened()->diagrams) diagram_->addItem(d.name, d.id);
  }
  diagram_->setVisible(false);
  scopeRow->addWidget(scope_);
  scopeRow->addWidget(diagram_);
  scopeRow->addStretch(1);
  grid->addWidget(rowLabel(L(QStringLiteral("범위"))), 1, 0);
  grid->addLayout(scopeRow, 1, 1);

  auto* rights = new QVBoxLayout;
  rights->setSpacing(6);
  auto* boxesRow = new QHBoxLayout;
  boxesRow->setSpacing(14);
  for (const ShareRules::Right& r : ShareRules::names()) {
    const QString key = QString::fromLatin1(r.key);
    auto* box = new QCheckBox(r.label);
    box->setObjectName(QStringLiteral("share.perm.") + key);
    // clicked comes only from the user, unlike toggled, so the setChecked calls in showPerms do
    // not come back here. All boxes are redrawn because one click can change two rights: ticking
    // saveOwner also ticks edit.
    connect(box, &QCheckBox::clicked, this, [this, key](bool on) {
      perms_ = ShareRules::toggled(perms_, key, on);
      showPerms();
    });
    boxes_.insert(key, box);
    boxesRow->addWidget(box);
  }
  boxesRow->addStretch(1);
  // Given every possible hint up front, so the line reserves the tallest one's room even while
  // view-only rights leave it empty.
  hint_ = new SteadyLine(ShareRules::hints());
  hint_->setObjectName(QStringLiteral("share.hint"));
  hint_->setFont(Look::font(Look::Text::caption));
  hint_->setForegroundRole(QPalette::PlaceholderText);
  rights->addLayout(boxesRow);
  rights->addWidget(hint_);
  grid->addWidget(rowLabel(L(QStringLiteral("권한"))), 2, 0);
  grid->addLayout(rights, 2, 1);
  grid->setColumnStretch(1, 1);
  formColumn->addLayout(grid);
  submit_ = new QPushButton(AppIcons::icon(QStringLiteral("paperplane.fill")), L(QStringLiteral("공유")));
  submit_->setObjectName(QStringLiteral("share.submit"));
  // Return in the dialog triggers this button. The close button below gives up auto-default, or it
  // would take Return over while it has the focus.
  submit_->setDefault(true);
  auto* submitRow = new QHBoxLayout;
  submitRow->addStretch(1);
  submitRow->addWidget(submit_);
  formColumn->addLayout(submitRow);

  // The list.
  auto* list = new QWidget;
  listRows_ = new QVBoxLayout(list);
  listRows_->setContentsMargins(0, 0, 0, 0);
  listRows_->setSpacing(0);
  listCard_ = new Card(L(QStringLiteral("공유한 사람")), std::nullopt, false, nullptr, list);
  // Both cards' content takes the sheet's whole width.
  listCard_->box()->layout()->setAlignment(list, Qt::AlignTop);

  auto* info = new QWidget;
  auto* infoRow = new QHBoxLayout(info);
  infoRow->setContentsMargins(0, 0, 0, 0);
  auto* infoIcon = new QLabel;
  infoIcon->setPixmap(AppIcons::icon(QStringLiteral("info.circle"), Look::secondary(this)).pixmap(14, 14));
  infoIcon->setAlignment(Qt::AlignTop);
  QLabel* infoText = secondary(
      L(QStringLiteral("편집은 「공유자 저장소에 저장」이 함께 있어야 이 프로젝트에 저장됩니다(없으면 그 사람 화면에서만 바뀜). 같은 사람에게 같은 범위로 다시 공유하면 권한이 바뀝니다.")));
  infoText->setWordWrap(true);
  infoText->setFont(Look::font(Look::Text::callout));
  infoRow->addWidget(infoIcon);
  infoRow->addWidget(infoText, 1);

  auto* column = new QWidget;
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(20, 20, 20, 20);
  columnLayout->setSpacing(18);
  auto* formCard = new Card(L(QStringLiteral("새 공유")), std::nullopt, false, nullptr, form);
  formCard->box()->layout()->setAlignment(form, Qt::AlignTop);
  columnLayout->addWidget(formCard);
  columnLayout->addWidget(listCard_);
  columnLayout->addWidget(info);
  columnLayout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("share.scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(column);
  // The floating suggestions follow their field when the form scrolls.
  connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeSuggestions(); });
  root->addWidget(scroll, 1);
  root->addWidget(divider());

  auto* buttons = new QWidget;
  auto* buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  auto* close = new QPushButton(L(QStringLiteral("닫기")));
  close->setObjectName(QStringLiteral("share.close"));
  close->setAutoDefault(false);
  buttonRow->addWidget(close);
  foot_ = new SheetFoot(std::nullopt, buttons);
  root->addWidget(foot_);

  pause_ = new QTimer(this);
  // One search per pause in typing: emailChanged stops and restarts this timer, so it fires only
  // after searchPauseMs without a change. Text and ticket are read when it fires, and so belong
  // together.
  pause_->setSingleShot(true);
  pause_->setTimerType(Qt::PreciseTimer);
  pause_->setInterval(searchPauseMs);
  connect(pause_, &QTimer::timeout, this, [this] { start(find(ShareRules::trimmed(email_->text()), ticket_)); });
  connect(email_, &SearchBox::textChanged, this, &ShareSheet::emailChanged);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(submit_, &QPushButton::clicked, this, [this] {
    // The rule is tested again at the click, so starting a share does not rest on the button's
    // enabled state alone.
    if (ShareRules::canShare(busy_, email_->text(), wholeProject_, target_)) start(share());
  });
  connect(scope_, &IconBar::selected, this, [this](const QVariant& id) {
    wholeProject_ = id.toBool();
    // Narrowing to one diagram clears edit and saveOwner. Going back to the whole project enables
    // their boxes again but does not restore the ticks, because scoped only takes rights away.
    perms_ = ShareRules::scoped(perms_, wholeProject_);
    diagram_->setVisible(!wholeProject_);
    showPerms();
  });
  // activated is sent for a user's choice only, so the setCurrentIndex call below does not run
  // this handler.
  connect(diagram_, &QComboBox::activated, this, [this](int index) {
    target_ = diagram_->itemData(index).toString();
    showPerms();
  });

  // The one-diagram scope starts on the diagram in view, else the project's first.
  if (model.diagramId()) target_ = *model.diagramId();
  else if (model.opened() && !model.opened()->diagrams.isEmpty()) target_ = model.opened()->diagrams.first().id;
  // The selection follows target_, not the other way round. An id that is not in the list makes
  // findData return -1, which leaves the box without a selection.
  diagram_->setCurrentIndex(diagram_->findData(target_));
  // The widgets are filled from the state before the first request, so the list shows its loading
  // bar while load waits for the answer.
  showPerms();
  showItems();
  start(load());
}

void ShareSheet::setBusy(bool busy) {
  busy_ = busy;
  progress_->setVisible(busy);
  // The submit button takes busy_ through canShare, and each revoke button takes it only when its
  // row is built, so both the form and the list have to be redrawn.
  showPerms();
  showItems();
}

void ShareSheet::setError(std::optional<QString> error) { foot_->setError(std::move(error)); }

void ShareSheet::showPerms() {
  for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
    // Boxes and rights share the same keys. Setting every box from perms_ also puts back a box
    // whose click the rules did not accept.
    it.value()->setChecked(perms_.value(it.key(), false));
    it.value()->setEnabled(ShareRules::enabled(it.key(), wholeProject_));
  }
  // The line keeps its room while it says nothing: the share button below never moves.
  hint_->setText(ShareRules::hint(perms_).value_or(QString()));
  submit_->setEnabled(ShareRules::canShare(busy_, email_->text(), wholeProject_, target_));
}

void ShareSheet::emailChanged() {
  // Comes before the early return below, because the submit button has to follow the text even
  // when no search starts.
  showPerms();
  // Typing "ki" may start a search with ticket 5; typing "kim" raises ticket_ to 6, and the late
  // answer carrying 5 is dropped in find.
  ++ticket_; // an answer for an older text never lands
  pause_->stop();
  const QString text = ShareRules::trimmed(email_->text());
  // An empty field has nothing to search for, and the id just picked from the list needs no second
  // search that would open the list again.
  if (text.isEmpty() || text == picked_) {
    found_.clear();
    showFound();
    return;
  }
  // Earlier suggestions stay up while the next search is pending, so the list does not blink at
  // each key.
  showFound();
  pause_->start();
}

// The text is taken by value, because the coroutine goes on after the caller's string is gone.
QCoro::Task<void> ShareSheet::find(QString text, int ticket) {
  QPointer<ShareSheet> self(this);
  QList<json> found;
  try {
    const auto client = clientOf(model_);
    const json data = co_await client->call(QStringLiteral("GET"), QStringLiteral("/members?q=") + esc(std::optional<QString>(text)));
    found = ShareRules::items(data);
  } catch (...) {
    // A failed search shows no suggestions and says nothing.
  }
  // self has to be tested first: ticket_ is a member and can't be read once the sheet is
  // destroyed. A failed search gets here with found empty, and so clears the old suggestions.
  if (!self || ticket != ticket_) co_return;
  found_ = found;
  showFound();
}

void ShareSheet::showFound() {
  clearRows(suggestionRows_);
  // The text is compared with the picked id as well, so the list stays closed once the field holds
  // the choice.
  const bool shown = !found_.isEmpty() && email_->text() != picked_;
  suggestions_->setVisible(shown);
  if (!shown) return;
  for (int i = 0; i < found_.size(); ++i) {
    const json& member = found_[i];
    const QString loginId = ShareRules::textOf(member, "loginId");
    const QString name = ShareRules::textOf(member, "name");
    if (i > 0) suggestionRows_->addWidget(divider(40));
    auto* row = new QPushButton;
    row->setObjectName(QStringLiteral("share.pick.") + loginId);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    auto* parts = new QHBoxLayout(row);
    parts->setContentsMargins(8, 5, 8, 5);
    parts->setSpacing(8);
    // The login id stands in for a missing name in the avatar, as the address does in shareRow.
    auto* avatar = new Initial(name.isEmpty() ? loginId : name, loginId, 24);
    QLabel* nameLabel = plain(name);
    nameLabel->setFont(Look::font(Look::Text::body, QFont::Medium));
    QLabel* idLabel = secondary(loginId);
    for (QWidget* w : {static_cast<QWidget*>(avatar), static_cast<QWidget*>(nameLabel), static_cast<QWidget*>(idLabel)})
      w->setAttribute(Qt::WA_TransparentForMouseEvents);
    parts->addWidget(avatar);
    parts->addWidget(nameLabel);
    parts->addWidget(idLabel);
    parts->addStretch(1);
    // A QPushButton takes its size from its own text and icon, not from a layout placed in it, so
    // the height has to be given.
    row->setMinimumHeight(34);
    connect(row, &QPushButton::clicked, this, [this, loginId] {
      // picked_ is set before the text, so that emailChanged, when the new text reaches it, finds
      // the two equal and starts no search. loginId is the lambda's own copy, since showFound
      // discards the row it came from.
      picked_ = loginId;
      found_.clear();
      email_->setText(loginId);
      showFound();
    });
    suggestionRows_->addWidget(row);
  }
  placeSuggestions();
}

void ShareSheet::placeSuggestions() {
  if (!suggestions_->isVisible()) return;
  // Laid out now: the rows were just added (and are shown only once shown by hand, since the
  // box is visible already), and the box takes their height at once.
  for (int i = 0; i < suggestionRows_->count(); ++i)
    if (QWidget* row = suggestionRows_->itemAt(i)->widget()) row->show();
  suggestionRows_->activate();
  const QSize size(email_->width(), suggestionRows_->totalSizeHint().height());
  // The box is a child of the sheet while the field sits inside the scrolled form, so the position
  // is mapped to the sheet. For a field 28 high the box starts 32 below the field's top.
  suggestions_->setGeometry(QRect(email_->mapTo(this, QPoint(0, email_->height() + 4)), size));
  suggestions_->raise();
}

void ShareSheet::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  placeSuggestions();
}

QString ShareSheet::diagramName(const QString& id) const {
  if (model_ && model_->opened()) {
    for (const auto& d : model_->opened()->diagrams)
      if (d.id == id) return d.name;
  }
  // A diagram that the open project does not hold is shown by its id.
  return id;
}

QWidget* ShareSheet::shareRow(const json& record) {
  auto* row = new QWidget;
  auto* parts = new QHBoxLayout(row);
  parts->setContentsMargins(14, 9, 14, 9);
  parts->setSpacing(12);
  const QString email = ShareRules::textOf(record, "granteeEmail");
  const QString name = ShareRules::textOf(record, "granteeName");
  parts->addWidget(new Initial(name.isEmpty() ? email : name, email, 32), 0, Qt::AlignVCenter);

  auto* middle = new QVBoxLayout;
  middle->setSpacing(3);
  auto* who = new QHBoxLayout;
  who->setSpacing(6);
  QLabel* nameLabel = plain(name);
  nameLabel->setFont(Look::font(Look::Text::body, QFont::DemiBold));
  nameLabel->setVisible(!name.isEmpty());
  who->addWidget(nameLabel);
  who->addWidget(secondary(email));
  who->addStretch(1);
  auto* pills = new QHBoxLayout;
  pills->setSpacing(4);
  const QString diagram = ShareRules::textOf(record, "diagramId");
  const auto d = record.find("diagramId");
  // The raw value is tested because textOf gives an empty string for both null and absent. Null is
  // what body sends for a whole-project share.
  if (d == record.end() || !d->is_string()) pills->addWidget(new Pill(L(QStringLiteral("프로젝트 전체")), azure));
  else
    pills->addWidget(new Pill(diagramName(diagram), Look::secondary(this),
                              AppIcons::icon(QStringLiteral("rectangle.on.rectangle"))));
  for (const ShareRules::Right& r : ShareRules::names())
    if (ShareRules::granted(record, r.key)) pills->addWidget(new Pill(r.label, green));
  pills->addStretch(1);
  middle->addLayout(who);
  middle->addLayout(pills);
  parts->addLayout(middle, 1);
  parts->addSpacing(12);

  const QString registered = ShareRules::textOf(record, "registeredOn");
  auto* date = new QWidget;
  date->setFixedWidth(84);
  date->setToolTip(ServerProjectsSheet::when(registered));
  auto* dateColumn = new QVBoxLayout(date);
  dateColumn->setContentsMargins(0, 0, 0, 0);
  dateColumn->setSpacing(1);
  auto* agoLabel = new QLabel(ago(registered));
  agoLabel->setFont(Look::font(Look::Text::callout));
  auto* caption = new QLabel(L(QStringLiteral("공유한 때")));
  caption->setFont(Look::font(Look::Text::caption));
  caption->setForegroundRole(QPalette::PlaceholderText);
  dateColumn->addWidget(agoLabel);
  dateColumn->addWidget(caption);
  parts->addWidget(date, 0, Qt::AlignVCenter);

  auto* revoke = new QPushButton(L(QStringLiteral("회수")));
  revoke->setObjectName(QStringLiteral("share.revoke"));
  revoke->setEnabled(!busy_);
  QPalette red = revoke->palette();
  red.setColor(QPalette::ButtonText, QColor(220, 53, 69));
  revoke->setPalette(red);
  const QString shareId = ShareRules::textOf(record, "shareId");
  connect(revoke, &QPushButton::clicked, this, [this, shareId] {
    // this-> is needed because the local button named revoke hides the method. The lambda keeps
    // only the id, not the record, as the list may be replaced before the click.
    if (!busy_) start(this->revoke(shareId));
  });
  parts->addWidget(revoke, 0, Qt::AlignVCenter);
  return row;
}

void ShareSheet::showItems() {
  clearRows(listRows_);
  // No value in items_ means no list has arrived yet, which is not the same as an empty list: the
  // first shows no count and a moving bar, the second a count of 0 and a sentence.
  listCard_->setCount(items_ ? std::optional<int>(int(items_->size())) : std::nullopt);
  if (!items_ || items_->isEmpty()) {
    QWidget* filler;
    if (!items_) {
      auto* bar = new QProgressBar;
      bar->setRange(0, 0);
      bar->setTextVisible(false);
      bar->setMaximumHeight(6);
      filler = bar;
    } else {
      QLabel* empty = secondary(L(QStringLiteral("아직 공유하지 않았습니다.")));
      empty->setAlignment(Qt::AlignCenter);
      filler = empty;
    }
    auto* pad = new QWidget;
    auto* padLayout = new QVBoxLayout(pad);
    padLayout->setContentsMargins(14, 20, 14, 20);
    padLayout->addWidget(filler);
    listRows_->addWidget(pad);
    return;
  }
  for (int i = 0; i < items_->size(); ++i) {
    // The divider goes before every row but the first, so three rows get two dividers and none
    // trails.
    if (i > 0) listRows_->addWidget(divider(58));
    QWidget* row = shareRow((*items_)[i]);
    row->setObjectName(QStringLiteral("share.row.%1").arg(i));
    listRows_->addWidget(row);
  }
}

QCoro::Task<void> ShareSheet::load() {
  QPointer<ShareSheet> self(this);
  // The pointer is copied into the coroutine, so later steps need not reach it through the sheet.
  const QPointer<AppModel> model = model_;
  const QString path = projectPath(model);
  try {
    const auto client = clientOf(model);
    const json data = co_await client->call(QStringLiteral("GET"), path);
    if (!self) co_return;
    // Replaced only after a reply, so a failed reload leaves the earlier list in place and reports
    // the error in the foot.
    items_ = ShareRules::items(data);
    showItems();
  } catch (...) {
    if (self) setError(AppModel::words(std::current_exception()));
  }
}

QCoro::Task<void> ShareSheet::share() {
  QPointer<ShareSheet> self(this);
  const QPointer<AppModel> model = model_;
  setBusy(true);
  setError(std::nullopt);
  // The body is built before the wait, so changes made to the form during the call do not alter
  // the request.
  const json body = ShareRules::body(email_->text(), wholeProject_, target_, perms_);
  try {
    const auto client = clientOf(model);
    const json data = co_await client->call(QStringLiteral("PUT"), projectPath(model), body);
    if (!self) co_return;
    // The reply to PUT is read as the new list itself, so no reload follows, unlike after a
    // revoke.
    items_ = ShareRules::items(data);
    email_->setText(QString());
    perms_ = ShareRules::initialPerms();
    // Comes last because it redraws the form and the list from the members set just above. On
    // failure the address and rights are left as they were, so the user can try again.
    setBusy(false);
  } catch (...) {
    if (!self) co_return;
    setError(AppModel::words(std::current_exception()));
    setBusy(false);
  }
}

// The id must be a copy: setBusy rebuilds the list, which discards the clicked button together
// with the lambda that held the id while the request is still running.
QCoro::Task<void> ShareSheet::revoke(QString shareId) {
  QPointer<ShareSheet> self(this);
  const QPointer<AppModel> model = model_;
  setBusy(true);
  setError(std::nullopt);
  try {
    const auto client = clientOf(model);
    co_await client->call(QStringLiteral("DELETE"), projectPath(model) + QStringLiteral("/") + esc(std::optional<QString>(shareId)));
  } catch (...) {
    if (!self) co_return;
    setError(AppModel::words(std::current_exception()));
    setBusy(false);
    // A failed delete stops here, without a reload, so the list keeps the share and the error
    // stays in the foot.
    co_return;
  }
  if (!self) co_return;
  // busy_ stays on through the reload, so no second revoke can start from the old rows. load
  // catches its own errors, so a failed reload still reaches the line that ends the busy state.
  co_await load();
  if (self) setBusy(false);
}
