#pragma once
// The rows of the server projects sheet: one list model per shown list, the row geometry (where
// each part and button of a row sits, shared by painting and clicking), the delegate that paints
// rows and turns clicks on their buttons into actions, and the list view that keeps the open tag
// editor under its row. Only rows in view are painted; no row holds a widget but the editor's.
#include "Views/FileList.h"

#include "KestrovaServer/ProjectItem.h"
#include "KestrovaServer/SharedItem.h"
#include "KestrovaServer/TrashItem.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <variant>

enum class ProjectTab { mine, sharing, shared, trash };

// One entry of a list: a message (empty or no-match text) or a record of the tab.
struct ProjectRow {
  ProjectTab tab = ProjectTab::mine;
  std::variant<QString, ProjectItem, SharedItem, TrashItem> item;

  bool isMessage() const { return item.index() == 0; }
  QString id() const;
  QString name() const;
  std::optional<QStringList> tags() const;
};

// What the rows read of the sheet while painting and clicking.
struct RowState {
  std::optional<QString> hovered;
  std::optional<QString> editing;
  QStringList chosen;
  FileList::Key sortKey = FileList::Key::modified;
  bool trashKept = false; // the server keeps a trash
  int editorHeight = 0;   // the open tag editor's height
  QDateTime now = QDateTime::currentDateTimeUtc();
};

namespace ProjectRowGeometry {

constexpr int contentHeight = 36;
constexpr int inset = 14;
constexpr int vinset = 9;

struct Part {
  QString name; // "projects.open.<id>", "rowtag.<id>.<tag>", …
  QRect rect;
  QString tag; // for tag chips
};

struct Layout {
  QRect mark;
  QRect title;
  QRect second;
  QList<Part> chips;
  QList<Part> buttons;                 // open, restore, tag, trash, menu
  QList<std::pair<QString, QRect>> columns; // "pill", "made", "date", "avatars"
  QRect editor;                         // the tag editor's place, when open
};

// The row's height: a message row is as tall as its text; an editing row adds the editor.
int height(const ProjectRow& row, const RowState& state, int width);
Layout layout(const ProjectRow& row, const RowState& state, const QRect& rect);
// The identifier of the button or chip at a point, if any.
std::optional<Part> hit(const ProjectRow& row, const RowState& state, const QRect& rect, const QPoint& at);

} // namespace ProjectRowGeometry

class ProjectListModel : public QAbstractListModel {
  Q_OBJECT
public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void setRows(QList<ProjectRow> rows);
  const QList<ProjectRow>& rows() const { return rows_; }
  const ProjectRow* row(int at) const;
  int rowOf(const QString& id) const;

private:
  QList<ProjectRow> rows_;
};

class ProjectRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit ProjectRowDelegate(const RowState& state, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // A press on a row's part (its identifier and the row) at a viewport rectangle.
  std::function<void(const ProjectRow& row, const ProjectRowGeometry::Part& part, const QRect& at)> pressed;
  // A double click on a row.
  std::function<void(const ProjectRow& row)> doubleClicked;

private:
  void paintRow(QPainter& p, const ProjectRow& row, const QRect& rect, const QWidget* in, bool first) const;
  const RowState& state_;
};

class ProjectListView : public QListView {
  Q_OBJECT
public:
  ProjectListView(RowState& state, QWidget* parent = nullptr);
  ProjectListModel* rows() const { return model_; }
  ProjectRowDelegate* delegate() const { return delegate_; }
  // The widget shown under the editing row (null for none).
  void setEditor(QWidget* editor);
  QWidget* editor() const { return editor_; }
  // Sizes and places again after a row's height changed.
  void relayout();
  // Where a part of a row sits in the viewport, by its identifier; none when not in view.
  std::optional<QRect> partRect(const QString& name) const;
  // Where the row of that id sits in the viewport.
  std::optional<QRect> rowRect(const QString& id) const;

signals:
  void hoverChanged();

protected:
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  void placeEditor();

  RowState& state_;
  ProjectListModel* model_;
  ProjectRowDelegate* delegate_;
  QPointer<QWidget> editor_;
};
