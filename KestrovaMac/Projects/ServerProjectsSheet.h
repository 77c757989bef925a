#pragma once
// Folder Projects/: the sheet of the server projects and its rows. It may include Views, Bridge,
// Canvas, Edit and Window (the window model AppModel, and the account's lists and project calls
// through ServerAccount), Kit and the core; no other subsystem.
//
// The sheet that opens projects living on the server: four tabs over the account's lists (own,
// shared by the member, shared with the member, trash), each with its own remembered sort, one
// search of words and #tags, a tag bar, rows with their actions and inline tag editor, and a
// footer with the window's error, the report of a move to the trash with its Undo, Refresh and
// Close. It holds no project data: it reads the account's lists and acts through the account's
// server operations, which reload them.
//
// Spread by concern: ServerProjectsSheet.cpp (the sheet and its lists), ServerProjectsActions.cpp
// (what the rows do).
#include "Views/Ago.h"
#include "Views/FileList.h"
#include "Projects/ProjectRows.h"

#include "Window/WindowTarget.h"

#include <QDialog>
#include <QPointer>
#include <QTimeZone>

#include <functional>
#include <map>
#include <optional>

class AppModel;
class Card;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class SearchBox;
class SegStrip;
class SheetFoot;
class TagEditor;

class ServerProjectsSheet : public QDialog {
  Q_OBJECT
public:
  using Tab = ProjectTab;
  static QString raw(Tab tab);
  static QString title(Tab tab);

  struct Doomed {
    QString id;
    QString name;
    int people = 0;
  };
  struct Done {
    QString text;
    std::optional<std::pair<QString, QString>> undo; // id, name
  };

  ServerProjectsSheet(AppModel& model, std::function<void(const WindowTarget&)> openWindow, QWidget* parent = nullptr);
  ~ServerProjectsSheet() override;

  // The row date (Views/Ago's stamp, which the account's sheets use too).
  static QString when(const std::optional<QString>& date, const QTimeZone& zone = QTimeZone::systemTimeZone()) {
    return stamp(date, zone);
  }
  // The members a project is shared with: one or two by name, more as "A 외 n명".
  static QString people(const std::vector<ProjectItem::Person>& people);

  // ---- Derived from the state and the account's lists ----
  FileList::Sort sort() const;
  QList<ProjectItem> sharing() const;
  QList<ProjectItem> mine() const;
  QList<ProjectItem> ours() const;
  QList<SharedItem> theirs() const;
  QList<TrashItem> binned() const;
  int count(Tab tab) const;
  int shown() const;
  QList<FileList::TagCount> bar() const;
  QStringList known() const;
  QString noMatch() const;
  QString note() const;
  QList<Tab> tabs() const;
  void toggle(const QString& tag);

  Tab tab() const { return tab_; }
  const std::optional<Done>& done() const { return done_; }
  const std::optional<QString>& editing() const { return state_.editing; }
  ProjectListView* list() const { return list_; }
  bool loading() const { return loading_; }

  // Called by the tasks that outlive a click, while the sheet is still there.
  void setDone(std::optional<Done> done);
  void setEditing(std::optional<QString> id);

private:
  // ---- The sheet (ServerProjectsSheet.cpp) ----
  void build();
  void setTab(Tab tab);
  void pickKey(const QString& key);
  void flipDirection();
  void startRefresh();
  void setLoading(bool on);
  void update();
  void updateTabs();
  void updateSort();
  void updateBar();
  void updateRows();
  void updateFoot();
  QList<ProjectRow> rows() const;
  template <typename T, typename Texts>
  QList<T> shownOf(const QList<T>& items, Tab tab, Texts texts) const;

  // ---- The rows' actions (ServerProjectsActions.cpp) ----
  void pressed(const ProjectRow& row, const ProjectRowGeometry::Part& part, const QRect& at);
  void rowMenu(const ProjectRow& row, const QRect& at);
  void open(const QString& id);
  void openApart(const QString& id, const QString& name);
  void openAndShare(const ProjectItem& item);
  void restore(const QString& id, const QString& name);
  void askTrash(const ProjectItem& item);
  void askDelete(Doomed doomed);
  void askEmpty();
  void openEditor(const QString& id);

  QPointer<AppModel> model_;
  std::function<void(const WindowTarget&)> openWindow_;
  bool loading_ = true;
  int refreshes_ = 0;
  QString query_;
  Tab tab_ = Tab::mine;
  std::map<Tab, FileList::Sort> sorts_;
  std::optional<Done> done_;
  RowState state_;

  // Widgets.
  QWidget* tabStrip_ = nullptr;
  QWidget* spinner_ = nullptr;
  Card* card_ = nullptr;
  QPushButton* emptyTrash_ = nullptr;
  SegStrip* sortStrip_ = nullptr;
  QToolButton* direction_ = nullptr;
  SearchBox* search_ = nullptr;
  QScrollArea* barArea_ = nullptr;
  QWidget* bar_ = nullptr;
  ProjectListView* list_ = nullptr;
  QLabel* hint_ = nullptr;
  SheetFoot* foot_ = nullptr;
  QWidget* report_ = nullptr;
  QLabel* reportText_ = nullptr;
  QPushButton* undo_ = nullptr;
  QPointer<TagEditor> editor_;
};
