#pragma once
// The strip under a server-paged list: which items of how many are on screen, and buttons to step
// or jump to a page. It loads nothing; it asks its owner to load the page at an offset.
#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

class Pager : public QWidget {
  Q_OBJECT
public:
  // name: the prefix of the buttons' object names ("admin.members" → admin.members.prev, .next,
  // .1, .2, ...). A limit of 0 or less shows nothing.
  Pager(int offset, int limit, int total, QString unit, QString name, std::function<void(int)> go,
        QWidget* parent = nullptr);

  // The owner passes the page it loaded.
  void setPage(int offset, int total);
  QString rangeText() const;

private:
  void rebuild();

  int offset_, limit_, total_;
  QString unit_, name_;
  std::function<void(int)> go_;
  QHBoxLayout* row_;
  QLabel* range_;
};

// A page number: accent-filled for the page on screen, a faint fill while pressed otherwise.
class PageNumber : public QAbstractButton {
  Q_OBJECT
public:
  PageNumber(int page, bool on, QWidget* parent = nullptr);
  bool on() const { return on_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  bool on_;
};
