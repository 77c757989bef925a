/*
 * Builds the sheet that lists the account's server projects in tabs and keeps it in step with the
 * account. The rows are derived afresh on each change: a tab's records are filtered by the search
 * and the chosen tags, sorted by the tab's key and handed to the list model. Choices live in tab_,
 * query_, sorts_ and state_, so a handler writes there first and then calls update() or the
 * narrower update functions its change needs. The constructor fills sorts_ and runs build() before
 * the first update(), which relies on both.
 */
#include "Projects/ServerProjectsSheet.h"

#include "Views/BandTone.h"
#include "Views/Card.h"
#include "Views/Detach.h"
#include "Views/Glyph.h"
#include "Views/Look.h"
#include "Views/SearchBox.h"
#include "Views/SegStrip.h"
#include "Views/Segments.h"
#include "Views/SheetBand.h"
#include "Views/SheetFoot.h"
#include "Views/SheetParts.h"
#include "Views/TagChip.h"
#include "Views/TagEditor.h"
#include "Window/AppModel.h"
#include "Window/ServerAccount.h"

#include "KestrovaServer/Words.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order here is the order of the buttons in the strip. tabs() tells which of these are offered
// at the moment.
constexpr ServerProjectsSheet::Tab allTabs[] = {ProjectTab::mine, ProjectTab::sharing, ProjectTab::shared, ProjectTab::trash};

// One tab of the strip: its title and a count badge on the segment track.
class TabButton : public QAbstractButton {
public:
  TabButton(QString title, QWidget* parent) : QAbstractButton(parent) {
    setText(std::move(title));
    // A click on the tab that is already checked unchecks it for a moment; the click handler ends
    // in updateTabs(), which sets the check mark from tab_ again.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
  }
  void setBadge(QString badge) {
    badge_ = std::move(badge);
    // The badge is part of the width, so the layout has to ask for the size again: "9" turning
    // into "10" needs a wider button.
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    // The title is measured in the bold face even while the button is unchecked, so checking it
    // does not change its width.
    const QFont t = Look::font(Look::Text::callout, QFont::DemiBold);
    const QFont b = Look::digits(Look::font(Look::Text::caption, QFont::DemiBold));
    // Title, a gap of 6, the badge with 12 of padding, and 10 at each side: a title of 50 and a
    // badge text of 8 give 50 + 6 + 8 + 12 + 20 = 96. paintEvent uses the same numbers, so a
    // change belongs in both.
    const int w = QFontMetrics(t).horizontalAdvance(text()) + 6 + QFontMetrics(b).horizontalAdvance(badge_) + 12 + 20;
    return {w, QFontMetrics(t).height() + 10};
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    SegmentThumb::paint(p, QRectF(rect()), isChecked(), Look::dark(this));
    const QFont t = Look::font(Look::Text::callout, isChecked() ? QFont::DemiBold : QFont::Normal);
    const QFont b = Look::digits(Look::font(Look::Text::caption, QFont::DemiBold));
    const QColor accent = Look::accent(this);
    int x = 10;
    p.setFont(t);
    p.setPen(isChecked() ? Look::primary(this) : Look::secondary(this));
    const int tw = QFontMetrics(t).horizontalAdvance(text());
    p.drawText(QRect(x, 0, tw + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += tw + 6;
    const int bw = QFontMetrics(b).horizontalAdvance(badge_) + 12;
    const int bh = QFontMetrics(b).height() + 2;
    // Dividing by 2.0 keeps the half pixel: a height of 29 and a badge of 16 put its top at 6.5,
    // where integer division would give 6.
    const QRectF badge(x, (height() - bh) / 2.0, bw, bh);
    Look::capsule(p, badge, isChecked() ? Look::withAlpha(accent, 0.16) : Look::primary(this, 0.08));
    p.setFont(b);
    p.setPen(isChecked() ? accent : Look::secondary(this));
    p.drawText(badge, Qt::AlignCenter, badge_);
  }

private:
  QString badge_;
};

QString keyLabel(FileList::Key key) {
  // The key's own name: the table translates whole words, so none is cut from a longer one.
  const char* source = "고친 날";
  switch (key) {
  case FileList::Key::name: source = "이름"; break;
  case FileList::Key::created: source = "만든 날"; break;
  case FileList::Key::modified: source = "고친 날"; break;
  case FileList::Key::shared: source = "공유한 날"; break;
  case FileList::Key::trashed: source = "버린 날"; break;
  }
  return L(QString::fromUtf8(source));
}

QString prompt(ProjectTab tab) {
  switch (tab) {
  case ProjectTab::sharing: return L(QStringLiteral("이름 · 받은 사람 · #태그"));
  case ProjectTab::shared: return L(QStringLiteral("이름 · 공유한 사람 · #태그"));
  // Mine and trash share this text because both are searched by name and source file.
  default: return L(QStringLiteral("이름 · 올린 파일 · #태그"));
  }
}

// Shown when a tab holds no records at all. When there are records and the filter hides them,
// rows() uses noMatch() instead.
QString emptyText(ProjectTab tab) {
  switch (tab) {
  case ProjectTab::mine:
    return L(QStringLiteral("서버에 올린 파일이 없습니다. 프로젝트 파일 · .kest 를 연 뒤 「프로젝트 ▸ 서버에 올리기」로 올리세요."));
  case ProjectTab::sharing:
    return L(QStringLiteral("다른 사람에게 공유한 파일이 없습니다. 파일을 연 뒤 「프로젝트 ▸ 공유…」로 공유하세요."));
  case ProjectTab::shared: return L(QStringLiteral("공유받은 파일이 없습니다. 다른 회원이 공유하면 여기에 나타납니다."));
  case ProjectTab::trash: return L(QStringLiteral("휴지통이 비어 있습니다. 🗑 로 옮긴 파일이 여기에 모입니다."));
  }
  return {};
}

// The fields a search looks through. Recipients are added only on request: the sharing tab asks
// for them and the mine tab does not, so a recipient's name finds a file in the first and not in
// the second.
QList<std::optional<QString>> projectTexts(const ProjectItem& p, bool members) {
  QList<std::optional<QString>> texts{p.name, p.sourceFile};
  if (members && p.sharedWith)
    for (const auto& person : *p.sharedWith) {
      texts.append(person.name);
      texts.append(person.loginId);
    }
  return texts;
}

std::optional<QString> projectValue(const ProjectItem& p, FileList::Key key) {
  switch (key) {
  case FileList::Key::name: return p.name;
  case FileList::Key::created: return p.registeredOn;
  case FileList::Key::shared: return p.lastSharedOn;
  // Takes modified and also trashed, a key for which a project in these lists has no date of its
  // own.
  default: return p.modifiedOn;
  }
}

} // namespace

// ---- Texts ----

QString ServerProjectsSheet::raw(Tab tab) {
  // These names are not translated, because they serve as keys: for the remembered sort order, for
  // the tab buttons' object names and for the sort strip's "tab" property. They have to stay
  // distinct, or one tab would find another's button.
  switch (tab) {
  case Tab::mine: return QStringLiteral("mine");
  case Tab::sharing: return QStringLiteral("sharing");
  case Tab::shared: return QStringLiteral("shared");
  case Tab::trash: return QStringLiteral("trash");
  }
  return {};
}

QString ServerProjectsSheet::title(Tab tab) {
  switch (tab) {
  case Tab::mine: return L(QStringLiteral("내 파일"));
  case Tab::sharing: return L(QStringLiteral("공유한 파일"));
  case Tab::shared: return L(QStringLiteral("공유받은 파일"));
  case Tab::trash: return L(QStringLiteral("휴지통"));
  }
  return {};
}

QString ServerProjectsSheet::people(const std::vector<ProjectItem::Person>& people) {
  // A person whose name is absent or empty is shown by login id.
  const auto shown = [](const ProjectItem::Person& p) { return p.name && !p.name->isEmpty() ? *p.name : p.loginId; };
  if (people.empty()) return {};
  if (people.size() <= 2) {
    QStringList names;
    for (const auto& p : people) names.append(shown(p));
    return names.join(QStringLiteral(" · "));
  }
  // From three people on, the first is named and the rest are counted: four people give the first
  // name and the number 3.
  return L(QStringLiteral("{0} 외 {1}명"), shown(people.front()), qint64(people.size() - 1));
}

// ---- Derived values ----

FileList::Sort ServerProjectsSheet::sort() const {
  // Looked up with find, since operator[] would insert an entry and cannot be used in a const
  // method.
  const auto it = sorts_.find(tab_);
  return it != sorts_.end() ? it->second : FileList::sort(raw(tab_));
}

template <typename T, typename Texts>
QList<T> ServerProjectsSheet::shownOf(const QList<T>& items, Tab tab, Texts texts) const {
  // The query is parsed once, before the loop. The kept items stay in the order they came in;
  // sorting is left to the caller.
  const FileList::Query query = FileList::parse(query_);
  QList<T> kept;
  for (const T& item : items)
    if (FileList::matches(query, state_.chosen, texts(item), item.tags)) kept.append(item);
  return kept;
}

QList<ProjectItem> ServerProjectsSheet::sharing() const {
  QList<ProjectItem> out;
  if (!model_) return out;
  // An absent recipient list and an empty one both mean not shared.
  for (const ProjectItem& p : model_->account().projects)
    if (p.sharedWith && !p.sharedWith->empty()) out.append(p);
  return out;
}

QList<ProjectItem> ServerProjectsSheet::mine() const {
  if (!model_) return {};
  const auto& all = model_->account().projects;
  const QList<ProjectItem> items(all.begin(), all.end());
  // Filters first and sorts what is left. at() throws for a tab without an entry, so sorts_ must
  // hold one for each tab before any list is derived; the constructor sees to that.
  return FileList::sorted(shownOf(items, Tab::mine, [](const ProjectItem& p) { return projectTexts(p, false); }),
                          sorts_.at(Tab::mine), projectValue);
}

QList<ProjectItem> ServerProjectsSheet::ours() const {
  // Needs no model check of its own: sharing() returns an empty list once the model is gone.
  return FileList::sorted(shownOf(sharing(), Tab::sharing, [](const ProjectItem& p) { return projectTexts(p, true); }),
                          sorts_.at(Tab::sharing), projectValue);
}

QList<SharedItem> ServerProjectsSheet::theirs() const {
  if (!model_) return {};
  const auto& all = model_->account().shared;
  const QList<SharedItem> items(all.begin(), all.end());
  const auto texts = [](const SharedItem& s) {
    return QList<std::optional<QString>>{s.name, s.ownerName, s.ownerEmail};
  };
  return FileList::sorted(shownOf(items, Tab::shared, texts), sorts_.at(Tab::shared),
                          [](const SharedItem& s, FileList::Key key) -> std::optional<QString> {
                            switch (key) {
                            case FileList::Key::name: return s.name;
                            case FileList::Key::created: return s.registeredOn;
                            case FileList::Key::shared:
                            // A shared file has a single date for both keys, the day it was
                            // shared.
                            case FileList::Key::trashed: return s.sharedOn;
                            default: return s.modifiedOn;
                            }
                          });
}

QList<TrashItem> ServerProjectsSheet::binned() const {
  if (!model_) return {};
  const auto& all = ServerAccount::of(*model_).trash();
  const QList<TrashItem> items(all.begin(), all.end());
  const auto texts = [](const TrashItem& t) { return QList<std::optional<QString>>{t.name, t.sourceFile}; };
  return FileList::sorted(shownOf(items, Tab::trash, texts), sorts_.at(Tab::trash),
                          [](const TrashItem& t, FileList::Key key) -> std::optional<QString> {
                            switch (key) {
                            case FileList::Key::name: return t.name;
                            case FileList::Key::created: return t.registeredOn;
                            case FileList::Key::shared:
                            // For a file in the trash both keys give the day it was thrown away.
                            case FileList::Key::trashed: return t.trashedOn;
                            default: return t.modifiedOn;
                            }
                          });
}

// Counts before any filter. The badges show this number, and rows() uses it to tell an empty tab
// from a search without a match.
int ServerProjectsSheet::count(Tab tab) const {
  if (!model_) return 0;
  switch (tab) {
  case Tab::mine: return int(model_->account().projects.size());
  case Tab::sharing: return int(sharing().size());
  case Tab::shared: return int(model_->account().shared.size());
  case Tab::trash: return int(ServerAccount::of(*model_).trash().size());
  }
  return 0;
}

// Counts what is left after the search and the chosen tags, by deriving the tab's whole list
// again.
int ServerProjectsSheet::shown() const {
  switch (tab_) {
  case Tab::mine: return int(mine().size());
  case Tab::sharing: return int(ours().size());
  case Tab::shared: return int(theirs().size());
  case Tab::trash: return int(binned().size());
  }
  return 0;
}

// Counts the tags of the tab's unfiltered records. The chips therefore stay in place when a tag is
// chosen, and a chosen tag can be clicked again to release it.
QList<FileList::TagCount> ServerProjectsSheet::bar() const {
  QList<std::optional<QStringList>> lists;
  if (!model_) return {};
  switch (tab_) {
  case Tab::mine:
    for (const auto& p : model_->account().projects) lists.append(p.tags);
    break;
  case Tab::sharing:
    for (const auto& p : sharing()) lists.append(p.tags);
    break;
  case Tab::shared:
    for (const auto& s : model_->account().shared) lists.append(s.tags);
    break;
  case Tab::trash:
    for (const auto& t : ServerAccount::of(*model_).trash()) lists.append(t.tags);
    break;
  }
  return FileList::counts(lists);
}

// Gathers the tags of all lists whatever tab is shown, for the tag editor. The sharing tab adds
// nothing here, as its records are already among the projects.
QStringList ServerProjectsSheet::known() const {
  QList<std::optional<QStringList>> lists;
  if (!model_) return {};
  for (const auto& p : model_->account().projects) lists.append(p.tags);
  for (const auto& s : model_->account().shared) lists.append(s.tags);
  for (const auto& t : ServerAccount::of(*model_).trash()) lists.append(t.tags);
  QStringList out;
  for (const auto& c : FileList::counts(lists)) out.append(c.tag);
  return out;
}

QString ServerProjectsSheet::noMatch() const {
  QString trimmed = query_;
  while (!trimmed.isEmpty() && (trimmed.front() == u' ' || trimmed.front() == u'\t')) trimmed.remove(0, 1);
  while (!trimmed.isEmpty() && (trimmed.back() == u' ' || trimmed.back() == u'\t')) trimmed.chop(1);
  // The trimmed copy only decides which message fits; the text quotes the query as typed. A query
  // of two spaces counts as blank and gives the message about tags.
  if (!trimmed.isEmpty()) return L(QStringLiteral("「{0}」와 맞는 파일이 없습니다."), query_);
  return L(QStringLiteral("고른 태그와 맞는 파일이 없습니다."));
}

QString ServerProjectsSheet::note() const {
  switch (tab_) {
  case Tab::mine: return L(QStringLiteral("🏷 로 태그를 달고 #태그 로 찾습니다(나만 봄). 🗑 은 휴지통으로 — 휴지통 탭에서 되돌립니다."));
  case Tab::sharing: return L(QStringLiteral("공유를 바꾸거나 거두려면 ⋯ ▸ 「열어서 공유 관리…」를 누르세요. 태그는 나만 봅니다."));
  case Tab::shared:
    return L(QStringLiteral("공유받은 파일은 받은 권한만큼 열립니다 — 보기만이면 편집 · 저장 · 인쇄가 꺼집니다. 태그는 나만 봅니다."));
  case Tab::trash: {
    // No days are known when the model is gone or the server has named none; the sentence then
    // says 7.
    const auto days = model_ ? ServerAccount::of(*model_).trashDays() : std::nullopt;
    return L(QStringLiteral("휴지통의 파일은 버린 지 {0}일이 지나면 저절로 지워집니다(기간은 파일 ▸ 설정…). 되돌리면 공유 · 태그도 그대로 돌아옵니다."),
             days.value_or(7));
  }
  }
  return {};
}

QList<ServerProjectsSheet::Tab> ServerProjectsSheet::tabs() const {
  QList<Tab> out{Tab::mine, Tab::sharing, Tab::shared};
  // The trash tab depends on the server naming a number of days. update() leaves a tab that drops
  // out of this list.
  if (model_ && ServerAccount::of(*model_).trashDays()) out.append(Tab::trash);
  return out;
}

void ServerProjectsSheet::toggle(const QString& tag) {
  const QString low = tag.toLower();
  // Tags are compared without regard to case: with "Work" chosen, toggling "work" removes one
  // entry, so n is 1 and nothing is appended. With n at 0 the tag was not chosen and is added.
  const auto n = state_.chosen.removeIf([&](const QString& c) { return c.toLower() == low; });
  if (n == 0) state_.chosen.append(tag);
  updateBar();
  updateRows();
}

QList<ProjectRow> ServerProjectsSheet::rows() const {
  QList<ProjectRow> out;
  const auto add = [&](auto list, int unfiltered) {
    // With 0 records and no refresh running, the empty text is shown. With 5 records of which none
    // match, the no-match text is shown. While a refresh runs neither appears, since the records
    // may still be on their way.
    if (unfiltered > 0 || loading_) {
      if (list.isEmpty() && !loading_) out.append({tab_, noMatch()});
    } else {
      out.append({tab_, emptyText(tab_)});
    }
    for (auto& item : list) out.append({tab_, std::move(item)});
  };
  switch (tab_) {
  case Tab::mine: add(mine(), count(Tab::mine)); break;
  case Tab::sharing: add(ours(), count(Tab::sharing)); break;
  case Tab::shared: add(theirs(), count(Tab::shared)); break;
  case Tab::trash: add(binned(), count(Tab::trash)); break;
  }
  return out;
}

// ---- The sheet ----

ServerProjectsSheet::ServerProjectsSheet(AppModel& model, std::function<void(const WindowTarget&)> openWindow, QWidget* parent)
    : QDialog(parent), model_(&model), openWindow_(std::move(openWindow)) {
  setObjectName(QStringLiteral("projects.sheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(L(QStringLiteral("서버에서 열기")));
  setFixedSize(900, 660);
  // Has to come before update(), because the derived lists read sorts_ with at().
  for (const Tab t : allTabs) sorts_[t] = FileList::sort(raw(t));
  build();
  ServerAccount& account = ServerAccount::of(model);
  connect(&account, &WindowAccount::listsChanged, this, &ServerProjectsSheet::update);
  connect(&account, &ServerAccount::trashChanged, this, &ServerProjectsSheet::update);
  connect(&account, &ServerAccount::trashDaysChanged, this, &ServerProjectsSheet::update);
  // An error changes the footer alone, so the lists are not derived again for it.
  connect(&model, &AppModel::errorChanged, this, &ServerProjectsSheet::updateFoot);
  // Shows the lists the account already holds before the refresh asks for newer ones.
  update();
  startRefresh();
}

ServerProjectsSheet::~ServerProjectsSheet() = default;

// Makes the widgets and connects them once. Texts, counts and rows that depend on the tab or the
// account are filled in later by the update functions, so this must have run before any of them.
void ServerProjectsSheet::build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* trailing = new QWidget;
  auto* trailingRow = new QHBoxLayout(trailing);
  trailingRow->setContentsMargins(0, 0, 0, 0);
  trailingRow->setSpacing(8);
  // Shown while a refresh runs (the first starts as the sheet is made).
  spinner_ = SheetParts::spinner(QStringLiteral("projects.loading"));
  tabStrip_ = new SegmentTrack;
  tabStrip_->setObjectName(QStringLiteral("projects.tabs"));
  trailingRow->addWidget(spinner_);
  trailingRow->addWidget(tabStrip_);
  root->addWidget(new SheetBand(symbol(QStringLiteral("icloud.and.arrow.down")), BandTone::blue(), L(QStringLiteral("서버에서 열기")),
                                L(QStringLiteral("서버에 있는 파일을 엽니다 — 편집하면 서버에 바로 저장됩니다.")), trailing));
  root->addWidget(Look::divider());

  // The card's accessory: empty trash, the sort control, the search.
  auto* accessory = new QWidget;
  auto* acc = new QHBoxLayout(accessory);
  acc->setContentsMargins(0, 0, 0, 0);
  acc->setSpacing(8);
  emptyTrash_ = new QPushButton(L(QStringLiteral("휴지통 비우기")));
  emptyTrash_->setObjectName(QStringLiteral("trash.empty"));
  emptyTrash_->setFlat(true);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Return in the search
  // field would then press one of them. The sheet's other plain buttons are set the same way for
  // the same reason.
  emptyTrash_->setAutoDefault(false);
  emptyTrash_->setStyleSheet(QStringLiteral("QPushButton { color: #e5483d; border: none; }"));
  connect(emptyTrash_, &QPushButton::clicked, this, &ServerProjectsSheet::askEmpty);
  auto* sortRow = new QWidget;
  auto* sortLayout = new QHBoxLayout(sortRow);
  sortLayout->setContentsMargins(0, 0, 0, 0);
  sortLayout->setSpacing(4);
  sortStrip_ = new SegStrip({}, {}, QStringLiteral("projects.sort"));
  connect(sortStrip_, &SegStrip::selectionChanged, this, [this](const QVariant& id) { pickKey(id.toString()); });
  direction_ = new QToolButton;
  direction_->setObjectName(QStringLiteral("projects.sortdir"));
  direction_->setAutoRaise(true);
  direction_->setFixedWidth(18);
  connect(direction_, &QToolButton::clicked, this, &ServerProjectsSheet::flipDirection);
  sortLayout->addWidget(sortStrip_);
  sortLayout->addWidget(direction_);
  search_ = new SearchBox(prompt(tab_));
  search_->setObjectName(QStringLiteral("projects.searchbox"));
  search_->field()->setObjectName(QStringLiteral("projects.search"));
  search_->setFixedWidth(210);
  connect(search_, &SearchBox::textChanged, this, [this](const QString& text) {
    // The tag bar is left as it is, since its counts do not depend on the search.
    query_ = text;
    updateRows();
  });
  acc->addWidget(emptyTrash_);
  acc->addWidget(sortRow);
  acc->addWidget(search_);

  // The tag bar and the list.
  barArea_ = new QScrollArea;
  barArea_->setObjectName(QStringLiteral("tagbar"));
  barArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  barArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  barArea_->setFrameShape(QFrame::NoFrame);
  barArea_->setWidgetResizable(true);
  // The bar stands on the card's tint.
  barArea_->viewport()->setAutoFillBackground(false);
  list_ = new ProjectListView(state_);
  list_->setObjectName(QStringLiteral("projects.list"));
  list_->delegate()->pressed = [this](const ProjectRow& row, const ProjectRowGeometry::Part& part, const QRect& at) {
    pressed(row, part, at);
  };
  // Shared rows carry their actions in a context menu.
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const ProjectRow* row = list_->rows()->row(list_->indexAt(at).row());
    // rowMenu opens at the rectangle's bottom left. For a rectangle of one by one pixel that is
    // the clicked point itself.
    if (row && std::holds_alternative<SharedItem>(row->item)) rowMenu(*row, QRect(at, QSize(1, 1)));
  });
  list_->delegate()->doubleClicked = [this](const ProjectRow& row) {
    // A trashed file has to be restored before it can be opened, and double clicks on the row
    // under edit belong to the editing.
    if (row.tab == Tab::trash || state_.editing == row.id()) return;
    open(row.id());
  };
  auto* content = new QWidget;
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  contentColumn->setSpacing(0);
  contentColumn->addWidget(barArea_);
  contentColumn->addWidget(list_, 1);
  card_ = new Card(title(tab_), 0, true, accessory, nullptr);
  card_->setObjectName(QStringLiteral("projects.table"));
  // The cast relies on the card's box having a vertical layout.
  auto* inside = static_cast<QVBoxLayout*>(card_->box()->layout());
  // takeAt only detaches the layout item and leaves it to the caller to delete. It picks the last
  // item by position, so it must run before the content is added.
  delete inside->takeAt(inside->count() - 1); // the card's stretch: the list takes the height
  inside->addWidget(content, 1);

  hint_ = new QLabel;
  hint_->setObjectName(QStringLiteral("projects.hint"));
  hint_->setWordWrap(true);
  hint_->setFont(Look::font(Look::Text::callout));
  hint_->setForegroundRole(QPalette::PlaceholderText);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(20, 20, 20, 20);
  body->setSpacing(10);
  body->addWidget(card_, 1);
  body->addWidget(hint_);
  root->addLayout(body, 1);
  root->addWidget(Look::divider());

  // The footer: the report with its Undo, Refresh and Close.
  auto* buttons = new QWidget;
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  report_ = new QWidget;
  auto* reportRow = new QHBoxLayout(report_);
  reportRow->setContentsMargins(0, 0, 0, 0);
  reportRow->setSpacing(8);
  reportText_ = new QLabel;
  reportText_->setObjectName(QStringLiteral("projects.report"));
  reportText_->setFont(Look::font(Look::Text::callout));
  reportText_->setForegroundRole(QPalette::PlaceholderText);
  undo_ = new QPushButton(L(QStringLiteral("되돌리기")));
  undo_->setObjectName(QStringLiteral("projects.undo"));
  undo_->setFlat(true);
  undo_->setAutoDefault(false);
  undo_->setCursor(Qt::PointingHandCursor);
  undo_->setStyleSheet(QStringLiteral("QPushButton { border: none; color: palette(link); }"));
  connect(undo_, &QPushButton::clicked, this, [this] {
    if (!done_ || !done_->undo) return;
    // Id and name are copied out first: setDone(std::nullopt) destroys the pair they come from.
    const auto [id, name] = *done_->undo;
    setDone(std::nullopt);
    restore(id, name);
  });
  reportRow->addWidget(reportText_, 1);
  reportRow->addWidget(undo_);
  auto* refresh = new QPushButton(symbol(QStringLiteral("arrow.clockwise")), L(QStringLiteral("새로 고침")));
  refresh->setObjectName(QStringLiteral("projects.refresh"));
  refresh->setAutoDefault(false);
  connect(refresh, &QPushButton::clicked, this, &ServerProjectsSheet::startRefresh);
  auto* close = new QPushButton(L(QStringLiteral("닫기")));
  close->setObjectName(QStringLiteral("projects.close"));
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  row->addWidget(report_, 1);
  row->addWidget(refresh);
  row->addWidget(close);
  foot_ = new SheetFoot(std::nullopt, buttons);
  root->addWidget(foot_);
}

namespace {
// The sheet's own refresh: `loading` while it runs; the sheet may be gone when it ends.
QCoro::Task<void> refreshing(QPointer<ServerProjectsSheet> sheet, QPointer<AppModel> model, std::function<void(bool)> set) {
  if (!model) co_return;
  if (const auto& refresh = model->account().refreshLists) co_await refresh(*model);
  if (sheet) set(false);
}
} // namespace

void ServerProjectsSheet::startRefresh() {
  if (!model_) return;
  // Loading is switched on before the task starts. A task that ends without waiting switches it
  // off at once, and the other order would leave the spinner running.
  setLoading(true);
  QPointer<ServerProjectsSheet> self(this);
  detach(refreshing(self, model_, [self](bool on) {
    if (self) self->setLoading(on);
  }));
}

void ServerProjectsSheet::setLoading(bool on) {
  loading_ = on;
  spinner_->setVisible(on);
  // The whole sheet is brought up to date, because the badges and the messages in the list depend
  // on loading_ too.
  update();
}

// Tags are chosen per tab and are dropped here, while the search text stays and filters the new
// tab as well.
void ServerProjectsSheet::setTab(Tab tab) {
  tab_ = tab;
  state_.chosen.clear();
  // The editor is closed here and not left to updateRows(), which closes it only if its row is
  // missing: a shared project has a row with the same id in both mine and sharing.
  setEditing(std::nullopt);
  list_->scrollToTop();
  update();
}

void ServerProjectsSheet::pickKey(const QString& key) {
  // A newly picked key starts in its usual direction: names ascending, dates descending, so the
  // latest come first.
  const FileList::Sort s{key, FileList::keyOf(key) == FileList::Key::name};
  sorts_[tab_] = s;
  // Remembered under the tab's name, so that each tab keeps an order of its own.
  FileList::remember(s, raw(tab_));
  updateSort();
  updateRows();
}

void ServerProjectsSheet::flipDirection() {
  FileList::Sort s = sort();
  s.ascending = !s.ascending;
  sorts_[tab_] = s;
  FileList::remember(s, raw(tab_));
  updateSort();
  updateRows();
}

void ServerProjectsSheet::setDone(std::optional<Done> done) {
  done_ = std::move(done);
  updateFoot();
}

void ServerProjectsSheet::setEditing(std::optional<QString> id) {
  // A repeated call ends here, so an editor already open for this id is not built again and what
  // was typed in it stays.
  if (state_.editing == id) return;
  // Set before openEditor(), whose relayout already reads the editing row from state_.
  state_.editing = std::move(id);
  if (!state_.editing) {
    // The editor's own close callback leads here, so deleting it at once would destroy it in the
    // middle of its call. deleteLater waits until control is back in the event loop.
    if (editor_) editor_->deleteLater();
    list_->setEditor(nullptr);
  } else {
    openEditor(*state_.editing);
  }
  list_->relayout();
}

// Hides QWidget::update, which would merely repaint. The tab is settled first, as all the steps
// below read it, and updateSort() comes before updateRows() because the rows read the sort key
// from state_.
void ServerProjectsSheet::update() {
  // A tab the server no longer offers (the trash) falls back to the first.
  if (!tabs().contains(tab_)) {
    tab_ = Tab::mine;
    state_.chosen.clear();
    state_.editing.reset();
  }
  updateTabs();
  updateSort();
  updateBar();
  updateRows();
  updateFoot();
}

void ServerProjectsSheet::updateTabs() {
  auto* layout = tabStrip_->layout();
  const QList<Tab> shownTabs = tabs();
  // The badges show "…" only while the first projects are awaited. A later refresh keeps the
  // numbers in place until new lists arrive.
  const bool waiting = loading_ && model_ && model_->account().projects.empty();
  for (const Tab t : allTabs) {
    const QString name = QStringLiteral("projects.tab.") + raw(t);
    auto* button = tabStrip_->findChild<TabButton*>(name);
    if (!shownTabs.contains(t)) {
      // Deleting a null pointer does nothing, so a tab that never had a button needs no test.
      delete button;
      continue;
    }
    // An existing button is kept and only brought up to date, so a click that leads back here does
    // not lose the button it came from.
    if (!button) {
      button = new TabButton(title(t), tabStrip_);
      button->setObjectName(name);
      connect(button, &QAbstractButton::clicked, this, [this, t] { setTab(t); });
      // In the order of the tabs.
      int at = 0;
      // Counts the buttons that stand before this one. If the trash is offered later, mine,
      // sharing and shared are found and its button goes in at index 3.
      for (const Tab before : allTabs) {
        if (before == t) break;
        if (tabStrip_->findChild<TabButton*>(QStringLiteral("projects.tab.") + raw(before))) ++at;
      }
      static_cast<QHBoxLayout*>(layout)->insertWidget(at, button);
    }
    button->setChecked(t == tab_);
    button->setBadge(waiting ? QStringLiteral("…") : QString::number(count(t)));
  }
  // The label belongs to the card and is found by its object name, so a card without one is left
  // alone.
  auto* titleLabel = card_->findChild<QLabel*>(QStringLiteral("card.title"));
  if (titleLabel) titleLabel->setText(title(tab_));
  search_->field()->setPlaceholderText(prompt(tab_));
  hint_->setText(note());
  // Shown on the trash tab alone, and there only while it holds something.
  emptyTrash_->setVisible(tab_ == Tab::trash && model_ && !ServerAccount::of(*model_).trash().empty());
}

void ServerProjectsSheet::updateSort() {
  const FileList::Sort s = sort();
  QList<SegStrip::Item> items;
  for (const FileList::Key k : FileList::keys(raw(tab_))) items.append({FileList::raw(k), keyLabel(k), std::nullopt});
  // The strip is rebuilt only when the tab's keys change, so a click never deletes its own button.
  if (sortStrip_->property("tab").toString() != raw(tab_)) {
    // Before the first call the property is not set and equals no tab's name, so the strip is
    // filled then. After that a change of tab leads here, and a click on a key leads to the other
    // branch.
    sortStrip_->setItems(items, FileList::raw(FileList::keyOf(s.key)));
    sortStrip_->setProperty("tab", raw(tab_));
  } else {
    sortStrip_->setSelection(FileList::raw(FileList::keyOf(s.key)));
  }
  direction_->setText(s.ascending ? QStringLiteral("↑") : QStringLiteral("↓"));
  const bool byName = FileList::keyOf(s.key) == FileList::Key::name;
  direction_->setToolTip(byName ? (s.ascending ? L(QStringLiteral("가나다순")) : L(QStringLiteral("가나다 거꾸로")))
                                : (s.ascending ? L(QStringLiteral("오래된 것부터")) : L(QStringLiteral("최근 것부터"))));
  // The rows read the key from here, so this must be up to date before updateRows() lays them out.
  state_.sortKey = FileList::keyOf(s.key);
}

void ServerProjectsSheet::updateBar() {
  const QList<FileList::TagCount> counts = bar();
  barArea_->setVisible(!counts.isEmpty());
  // The old strip stays in the hidden area until tags appear again.
  if (counts.isEmpty()) return;
  auto* strip = new QWidget;
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(12, 7, 12, 7);
  row->setSpacing(5);
  auto* word = new QLabel(L(QStringLiteral("태그")));
  word->setFont(Look::font(Look::Text::caption));
  word->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(word);
  for (const auto& c : counts) {
    bool on = false;
    // Compared as in toggle(), without regard to case, so a chip is lit for exactly the tags that
    // a click would release.
    for (const QString& chosen : state_.chosen) on = on || chosen.toLower() == c.tag.toLower();
    auto* chip = new TagChipButton(QStringLiteral("#") + c.tag + QStringLiteral(" ") + QString::number(c.count), on);
    chip->setObjectName(QStringLiteral("tagbar.") + c.tag);
    // The tag is captured by value, because the list of counts is gone by the time of the click.
    connect(chip, &QAbstractButton::clicked, this, [this, tag = c.tag] { toggle(tag); });
    row->addWidget(chip);
  }
  if (!state_.chosen.isEmpty()) {
    auto* clear = new QPushButton(L(QStringLiteral("거르기 풀기")));
    clear->setObjectName(QStringLiteral("tagbar.clear"));
    clear->setFlat(true);
    clear->setAutoDefault(false);
    clear->setFont(Look::font(Look::Text::caption));
    clear->setStyleSheet(QStringLiteral("QPushButton { border: none; color: palette(link); }"));
    connect(clear, &QPushButton::clicked, this, [this] {
      state_.chosen.clear();
      updateBar();
      updateRows();
    });
    row->addWidget(clear);
  }
  row->addStretch(1);
  // The old strip may hold the chip being clicked: it goes once the click is done.
  if (QWidget* old = barArea_->takeWidget()) old->deleteLater();
  barArea_->setWidget(strip);
  strip->setAutoFillBackground(false); // setWidget fills it; the bar stands on the card's tint
  // The area has no scroll bars and takes its height from the new strip, so it is set again after
  // each rebuild.
  barArea_->setFixedHeight(strip->sizeHint().height());
}

void ServerProjectsSheet::updateRows() {
  state_.trashKept = model_ && ServerAccount::of(*model_).trashDays().has_value();
  // Taken once for the whole list, so that all rows reckon from the same moment.
  state_.now = QDateTime::currentDateTimeUtc();
  const QList<ProjectRow> shownRows = rows();
  int n = 0;
  // A message is a row of the model but not a file: a tab with nothing but the empty text counts
  // 0.
  for (const ProjectRow& r : shownRows) n += r.isMessage() ? 0 : 1;
  list_->rows()->setRows(shownRows);
  card_->setCount(n);
  // The editor's row may have left the list (a search, a refresh).
  if (state_.editing && list_->rows()->rowOf(*state_.editing) < 0) setEditing(std::nullopt);
  list_->relayout();
}

void ServerProjectsSheet::updateFoot() {
  const auto error = model_ ? model_->error() : std::nullopt;
  foot_->setError(error);
  // An error takes the place of the report. done_ is kept meanwhile, so the report and its Undo
  // come back when the error is cleared.
  const bool showReport = done_.has_value() && !error;
  // The container stays visible even when its text and button are hidden: it holds the stretch of
  // the row, which keeps Refresh and Close at the right edge.
  report_->setVisible(true);
  reportText_->setVisible(showReport);
  undo_->setVisible(showReport && done_->undo.has_value());
  if (showReport) reportText_->setText(done_->text);
}
