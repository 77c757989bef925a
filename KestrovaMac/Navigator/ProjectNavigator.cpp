/*
 * Builds a panel that shows either an empty page or a list of recent entries, with a filter field
 * and a plus menu below it. Signals from the account, the model and the filter field lead to fill,
 * which rebuilds the rows from the model and ends in follow, which selects the open project's row.
 * Selection works both ways: a row the user picks goes through chosen to the model's reopen, while
 * following_ mutes chosen when the code itself moves the selection. Rows keep an entry's id rather
 * than the entry, so chosen and the context menu look it up again in shownRecent.
 */
#include "Navigator/ProjectNavigator.h"

#include "KestrovaServer/Words.h"
#include "Views/AppIcons.h"
#include "Views/EmptyState.h"
#include "Navigator/FileManager.h"
#include "Views/FilterBar.h"
#include "Navigator/NavigatorRules.h"
#include "Window/AppModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Holds an entry's id on its row. Section titles never set it, so an empty string read from this
// role marks a row that is no entry.
constexpr int IdRole = Qt::UserRole + 1;
}

ProjectNavigator::ProjectNavigator(AppModel& model, OpenWindow openWindow, QWidget* parent)
    : QWidget(parent), model_(model), openWindow_(std::move(openWindow)) {
  // The context menu reads showFile when its action is triggered, so a replacement set later also
  // applies to menus already made.
  showFile = [](const QString& path) { FileManager::showItem(path); };
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  pages_ = new QStackedWidget(this);

  auto* empty = new QWidget(pages_);
  auto* emptyStack = new QVBoxLayout(empty);
  emptyStack->addWidget(new EmptyState(QStringLiteral("clock"), L(QStringLiteral("즐겨찾기 · 최근 연 파일이 없습니다")),
                                       L(QStringLiteral("서버의 프로젝트는 「서버에서 열기…」, 이 컴퓨터의 프로젝트 파일은 「열기…」로 여세요")),
                                       empty),
                        1);
  auto* buttons = new QHBoxLayout;
  auto* fromServer = new QPushButton(L(QStringLiteral("서버에서 열기…")), empty);
  fromServer->setObjectName(QStringLiteral("projects.server"));
  auto* open = new QPushButton(L(QStringLiteral("열기…")), empty);
  open->setObjectName(QStringLiteral("projects.open"));
  buttons->addStretch(1);
  buttons->addWidget(fromServer);
  buttons->addWidget(open);
  buttons->addStretch(1);
  emptyStack->addLayout(buttons);
  emptyStack->addStretch(1);
  // The empty page has to be added first: fill picks pages by index, 0 for this one and 1 for the
  // list.
  pages_->addWidget(empty);

  list_ = new QTreeWidget(pages_);
  list_->setObjectName(QStringLiteral("projects.list"));
  list_->setColumnCount(2);
  list_->header()->hide();
  // A tree's last section stretches by default. Turned off here so that column 0 takes the free
  // width and column 1 is only as wide as its star icon.
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  list_->setRootIsDecorated(false);
  list_->setIndentation(0);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setTextElideMode(Qt::ElideMiddle);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  pages_->addWidget(list_);
  stack->addWidget(pages_, 1);

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("projects.menu"));
  auto* plus = new QToolButton(this);
  plus->setIcon(AppIcons::icon(QStringLiteral("plus")));
  plus->setAutoRaise(true);
  plus->setPopupMode(QToolButton::InstantPopup);
  plus->setMenu(menu_);
  plus->setToolTip(L(QStringLiteral("서버에서 열기 · 열기 · 서버에 올리기 · 최근 항목 지우기")));
  plus->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
  auto* bar = new FilterBar(L(QStringLiteral("최근 연 파일 찾기")), QStringLiteral("filter.projects"), plus, this);
  filter_ = bar->field();
  stack->addWidget(bar);

  // Tests the sign-in again at the click, so a click while signed out ends in an error message
  // rather than in the dialog.
  const auto fromServerAction = [this] {
    if (signedIn())
      model_.setDialog(QStringLiteral("projects"));
    else
      model_.setError(L(QStringLiteral("서버에서 열려면 로그인하세요")));
  };
  connect(fromServer, &QPushButton::clicked, this, fromServerAction);
  connect(open, &QPushButton::clicked, this, [this] { model_.chooseFile(); });
  // The menu is rebuilt each time it is about to show, so its enabled states match the model at
  // that moment and no other signal has to keep them current.
  connect(menu_, &QMenu::aboutToShow, this, &ProjectNavigator::refreshMenu);
  connect(filter_, &QLineEdit::textChanged, this, &ProjectNavigator::fill);
  // This signal comes for keyboard moves and for the code's own setCurrentItem as well as for
  // clicks, which is why chosen tests following_.
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { chosen(item); });
  connect(list_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // A point below the last row or on a section title gives an empty id, and then no menu opens.
    const QString id = list_->itemAt(at) ? list_->itemAt(at)->data(0, IdRole).toString() : QString();
    for (const RecentFile& entry : model_.shownRecent())
      if (!id.isEmpty() && entry.id == id) {
        QMenu* menu = menuFor(entry, this);
        // popup returns at once, so the menu has to outlive this function. Deleting it on close
        // keeps one menu per right click from piling up as children of the navigator.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(list_->viewport()->mapToGlobal(at));
        return;
      }
  });
  // The server's lists decide which server entries are shown: one it no longer lists goes.
  for (auto signal : {&WindowAccount::recentChanged, &WindowAccount::listsChanged})
    connect(&model.account(), signal, this, &ProjectNavigator::fill);
  connect(&model.account(), &WindowAccount::clientChanged, this, [this, fromServer] {
    fromServer->setEnabled(signedIn());
    fill();
  });
  connect(&model, &AppModel::openedChanged, this, &ProjectNavigator::fill);
  fromServer->setEnabled(signedIn());
  // Fills the menu once now, so that projectsMenu has actions before the menu is first opened.
  refreshMenu();
  fill();
}

bool ProjectNavigator::signedIn() const { return model_.account().client() != nullptr; }

// Rebuilds the whole list. The page depends on whether the model has entries, not on the filter,
// so a filter that matches nothing leaves the list page with the recent title alone.
void ProjectNavigator::fill() {
  const QList<RecentFile> shown = model_.shownRecent();
  pages_->setCurrentIndex(shown.isEmpty() ? 0 : 1);
  const QString openId = model_.opened() ? model_.opened()->id : QString();
  const QString filter = filter_->text();
  // Clearing and refilling can change the current item and so call chosen. The flag stays set
  // until follow has put the selection back.
  following_ = true;
  list_->clear();
  const auto section = [this](const QString& title) {
    // Constructing the item with list_ as its parent appends it at once, so the order of the calls
    // to section and rows is the order on screen.
    auto* item = new QTreeWidgetItem(list_, {title});
    item->setFlags(Qt::ItemIsEnabled);
    // Works only once the item is in the tree, which the constructor above has seen to.
    item->setFirstColumnSpanned(true);
    QFont font = list_->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    item->setFont(0, font);
    item->setForeground(0, list_->palette().color(QPalette::PlaceholderText));
  };
  const auto rows = [&](bool pinned) {
    for (const RecentFile& entry : shown) {
      // Each call of rows takes one half of the entries, pinned or not, and keeps the order of
      // shownRecent within it.
      if (entry.isPinned() != pinned || !NavigatorRules::matches(entry, filter)) continue;
      const QString caption = NavigatorRules::caption(entry, model_.account().projects);
      auto* item = new QTreeWidgetItem(list_, {entry.name + QLatin1Char('\n') + caption});
      item->setData(0, IdRole, entry.id);
      item->setData(0, Qt::AccessibleTextRole, QStringLiteral("recent.") + entry.id);
      item->setIcon(0, AppIcons::icon(NavigatorRules::kindSymbol(entry.kind)));
      item->setToolTip(0, L(QStringLiteral("{0}\n{1}\n연 때 {2}"), entry.name, caption,
                            QLocale().toString(entry.at, QLocale::ShortFormat)));
      if (entry.id == openId) {
        QFont bold = list_->font();
        bold.setWeight(QFont::DemiBold);
        item->setFont(0, bold);
      }
      if (entry.isPinned()) item->setIcon(1, AppIcons::icon(QStringLiteral("star.fill"), QColor(0xff, 0xcc, 0x00)));
    }
  };
  bool anyPinned = false;
  // The favourites title appears only if a pinned entry also passes the filter: with two pinned
  // entries and a filter that matches only an unpinned one, it is left out.
  for (const RecentFile& entry : shown) anyPinned |= entry.isPinned() && NavigatorRules::matches(entry, filter);
  if (anyPinned) {
    section(L(QStringLiteral("즐겨찾기")));
    rows(true);
  }
  section(L(QStringLiteral("최근 연 파일")));
  rows(false);
  follow();
  following_ = false;
}

// The open project's row is the chosen one; choosing it by the window never reopens anything.
void ProjectNavigator::follow() {
  const QString openId = model_.opened() ? model_.opened()->id : QString();
  // Restores the earlier value at the end instead of clearing the flag, because fill calls this
  // with following_ already set.
  const bool was = following_;
  following_ = true;
  // Starts from no current row, so an open project without a row, filtered out for example, leaves
  // nothing chosen.
  list_->setCurrentItem(nullptr);
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    // Section titles have an empty id too; without the first test they would match when no project
    // is open.
    if (!openId.isEmpty() && item->data(0, IdRole).toString() == openId) {
      list_->setCurrentItem(item);
      break;
    }
  }
  following_ = was;
}

void ProjectNavigator::chosen(QTreeWidgetItem* item) {
  if (following_ || !item) return;
  const QString id = item->data(0, IdRole).toString();
  // Choosing the open project's row does nothing, unless that project is marked gone: then it is
  // reopened.
  if (id.isEmpty() || (model_.opened() && model_.opened()->id == id && !model_.opened()->gone)) return;
  for (const RecentFile& entry : model_.shownRecent())
    if (entry.id == id) {
      // Do not use item after this call: if it leads to openedChanged, fill clears the list and
      // deletes its items.
      model_.reopen(entry);
      return;
    }
}

void ProjectNavigator::refreshMenu() {
  // clear deletes the actions the menu owns, and their connections with them, so a rebuild never
  // leaves a handler connected twice.
  menu_->clear();
  const bool in = signedIn();
  QAction* server = menu_->addAction(L(QStringLiteral("서버에서 열기…")));
  server->setEnabled(in);
  connect(server, &QAction::triggered, this, [this] {
    if (signedIn())
      model_.setDialog(QStringLiteral("projects"));
    else
      model_.setError(L(QStringLiteral("서버에서 열려면 로그인하세요")));
  });
  connect(menu_->addAction(L(QStringLiteral("열기… (이 컴퓨터의 프로젝트 파일 · .kest)"))), &QAction::triggered, this,
          [this] { model_.chooseFile(); });
  QAction* upload = menu_->addAction(L(QStringLiteral("서버에 올리기")));
  upload->setEnabled(in && model_.opened() && !model_.opened()->revision);
  connect(upload, &QAction::triggered, this, [this] { model_.upload(); });
  menu_->addSeparator();
  QAction* clear = menu_->addAction(L(QStringLiteral("최근 항목 지우기 (즐겨찾기는 남김)")));
  // With favourites alone there is nothing to clear, and the action stays disabled.
  bool unpinned = false;
  for (const RecentFile& entry : model_.shownRecent()) unpinned |= !entry.isPinned();
  clear->setEnabled(unpinned);
  connect(clear, &QAction::triggered, this, [this] { model_.clearRecent(); });
}

QMenu* ProjectNavigator::menuFor(const RecentFile& entry, QWidget* parent) {
  auto* menu = new QMenu(parent);
  // The QPointer turns null when the model is destroyed, so a late trigger does nothing. Entries
  // are captured by value because the model's list may change while the menu is open. The handlers
  // that capture this need the navigator to outlive the menu.
  QPointer<AppModel> model(&model_);
  connect(menu->addAction(L(QStringLiteral("열기"))), &QAction::triggered, menu, [model, entry] {
    if (model) model->reopen(entry);
  });
  QAction* window = menu->addAction(L(QStringLiteral("새 창에서 열기")));
  // A local entry opens in a new window without signing in; any other kind needs a client.
  window->setEnabled(entry.kind == RecentFile::Kind::local || signedIn());
  connect(window, &QAction::triggered, menu, [this, entry] {
    if (openWindow_) openWindow_(AppModel::newWindowTarget(entry));
  });
  menu->addSeparator();
  connect(menu->addAction(entry.isPinned() ? L(QStringLiteral("즐겨찾기에서 빼기")) : L(QStringLiteral("즐겨찾기에 추가"))),
          &QAction::triggered, menu, [model, id = entry.id] {
            if (model) model->togglePin(id);
          });
  // A local entry's id is its file path, so it can go to showFile as it is.
  if (entry.kind == RecentFile::Kind::local)
    connect(menu->addAction(L(QStringLiteral("파일 관리자에서 보기"))), &QAction::triggered, menu,
            [this, path = entry.id] { showFile(path); });
  menu->addSeparator();
  connect(menu->addAction(L(QStringLiteral("목록에서 빼기"))), &QAction::triggered, menu, [model, id = entry.id] {
    if (model) model->forget(id);
  });
  return menu;
}
