#pragma once
// The sheet of a server project's saved revisions: its named versions, then its revisions newest
// first in pages of 100, grouped by author. From each revision the user opens it read-only in a
// new window, compares the drawing with it, restores the project to it or names it. The sheet
// keeps no project data: it reads and writes the history through the server client and hands
// comparing and restoring to the window model.
#include "Window/WindowTarget.h"

#include "KestrovaServer/HistoryItem.h"
#include "KestrovaServer/NamedVersion.h"

#include <QDialog>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

class AppModel;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class HistorySheet : public QDialog {
  Q_OBJECT
public:
  using OpenWindow = std::function<void(const WindowTarget&)>;
  HistorySheet(AppModel& model, OpenWindow openWindow, QWidget* parent = nullptr);

  static constexpr qint64 pageSize = 100;
  // The name of the naming form with blanks (spaces and tabs) taken off both ends.
  static QString trimmed(const QString& text);

  struct Head {
    qint64 revision = 0;
    qint64 floor = 0;
    std::optional<qint64> next;
  };

private:
  void load(std::optional<qint64> before);
  void view(qint64 revision);
  void name(qint64 revision);
  void unname(NamedVersion version);
  void rebuild();
  void refreshHeader();
  QWidget* versionRow(const NamedVersion& version);
  QWidget* itemRow(const HistoryItem& item);
  QWidget* row(qint64 revision, const QString& label, const std::optional<QString>& time, const QString& extra,
               const QStringList& tags);
  QWidget* buttons(qint64 revision, const QString& label);
  QWidget* nameForm(qint64 revision);
  QWidget* tag(const QString& name);
  std::optional<QString> onlyDiagramName() const;

  AppModel& model_;
  OpenWindow openWindow_;
  bool only_ = false;
  std::vector<HistoryItem> items_;
  std::vector<NamedVersion> versions_;
  std::optional<Head> head_;
  std::optional<QString> problem_;
  bool loading_ = false;
  QSet<int> shut_;
  std::optional<qint64> naming_;
  QString newName_;
  QString newNote_;
  std::int64_t firstTicket_ = 0; // the newest first-page request: older answers are dropped

  QCheckBox* onlyBox_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLabel* footText_ = nullptr;
  QList<QPushButton*> addButtons_; // the naming forms' "붙이기", enabled while a name is typed
};
