#pragma once
// The one editor of an ordered list of an element's members (a class's attributes and operations,
// procedures, triggers): the titled list, add / delete / open / up / down, and the chosen member's
// detail under it. It keeps no model data and sends nothing itself: every button calls the owner,
// and the choice lives in the owner (so that it survives the form being drawn again).
#include <QString>
#include <QWidget>

#include <functional>

class QListWidget;
class QToolButton;
class QVBoxLayout;

class MemberList : public QWidget {
  Q_OBJECT
public:
  struct Row {
    QString id;
    QString label;
    QString note;
  };
  struct Actions {
    std::function<void()> add;
    std::function<void(const QString& member)> remove;
    std::function<void(const QString& member, int step)> move; // step -1 (up) or +1 (down)
    std::function<void(const QString& member)> open;
    std::function<QWidget*(const QString& member)> detail; // the detail view, parentless
  };
  // `chosen` reads the owner's choice, `choose` stores a new one; the owner calls follow() after.
  MemberList(const QString& title, QList<Row> rows, std::function<QString()> chosen, std::function<void(const QString&)> choose,
             const QString& id, Actions actions, QWidget* parent = nullptr);

  // The chosen id when one of the rows carries it, else empty.
  QString current() const;
  // Selection, buttons and detail again from the owner's choice.
  void follow();
  QListWidget* list() const { return list_; }

  // The list's fixed height: eight rows show without scrolling.
  static int listHeight(int rows);

private:
  QToolButton* button(const QString& symbol, const QString& help, const QString& suffix);

  QList<Row> rows_;
  std::function<QString()> chosen_;
  std::function<void(const QString&)> choose_;
  Actions actions_;
  QString id_;
  QListWidget* list_ = nullptr;
  QToolButton* remove_;
  QToolButton* open_;
  QToolButton* up_;
  QToolButton* down_;
  QWidget* detail_ = nullptr;
  QString detailOf_;
  QVBoxLayout* stack_;
};
