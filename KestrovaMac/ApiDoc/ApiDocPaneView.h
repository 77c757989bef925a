#pragma once
// The OpenAPI document of a class diagram in the canvas's place: the YAML in a code editor beside
// the rendered reference page, or either alone (one layout for every window). The pane keeps the
// document in step with the diagram: it fetches the YAML again at every redraw, and while the
// person has unapplied edits it keeps their text and only marks that the diagram moved on. Every
// text is read again (after a 0.25 s pause while typing) into the page, the line map and the
// colours; in edit mode the YAML can be reverted or applied to the diagram, in any mode copied or
// saved. The caret opens its operation on the page, opening a block on the page selects its lines,
// and the page's "다이어그램에서 보기" goes back to the canvas at the shape. All YAML work is the
// core's, through the window model's API document operations.
#include "ApiDoc/ApiDocModel.h"
#include "ApiDoc/ApiDocPageView.h"
#include "Edit/OpenedProject.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
class ApiLayoutPicker;
class CodeText;
class QLabel;
class QPushButton;
class QSplitter;
class QTimer;

class ApiDocPaneView : public QWidget {
  Q_OBJECT
public:
  // The editor's line range to select, with its change counter.
  struct Reveal {
    qint64 from = 0;
    qint64 to = 0;
    qint64 n = 0;
  };

  explicit ApiDocPaneView(AppModel& model, QWidget* parent = nullptr);
  ~ApiDocPaneView() override;

  // The rules of the pane, without widgets.
  // The toolbar's status: unreadable text, unapplied edits, in step in edit mode, or view mode.
  static QString statusText(bool problem, bool changed, bool edits);
  // The suggested file name: the current diagram's name with "/" made "_", or "api".
  static QString saveName(const std::optional<OpenedProject>& opened, const std::optional<QString>& diagramId);

  QCoro::Task<void> apply();
  void copy();
  void save();
  // The caret's line: the page shows the block that holds it.
  void showOnPage(qint64 line);
  // A block opened or closed on the page: the editor selects its lines.
  void showInYaml(const QString& key);

  // What the pane holds, for its owner's tests.
  const QString& text() const { return text_; }
  const QString& base() const { return base_; }
  bool typed() const { return typed_; }
  bool moved() const { return moved_; }
  const std::optional<QString>& problem() const { return problem_; }
  const QList<ApiDocLine>& lines() const { return lines_; }
  ApiDocPageView* page() const { return pageView_; }
  CodeText* editor() const { return editor_; }
  ApiDocLayout chosenLayout() const;

private:
  bool edits() const;
  bool changed() const { return typed_ && text_ != base_; }
  void setText(const QString& text);
  void reloadIfMoved();
  QCoro::Task<void> reload();
  QCoro::Task<void> read(quint64 ticket);
  void editsMaybeChanged();
  void makeEditor();
  void pushEditor(bool withReveal);
  void arrange();
  void refresh();
  void refreshPage();

  AppModel& model_;
  QString base_;
  QString text_;
  bool typed_ = false;
  bool moved_ = false;
  std::optional<ApiDocModel> page_;
  std::optional<QString> problem_;
  std::optional<std::pair<QString, QList<qint32>>> colours_;
  bool busy_ = false;
  bool copied_ = false;
  QList<ApiDocLine> lines_;
  std::optional<Reveal> reveal_;
  std::optional<ApiDocPageView::Focus> focus_;

  bool edits_ = false;        // the window edits, as last seen
  QString reloadKey_;         // diagram id and scene object of the last reload
  quint64 reloadTicket_ = 0;  // the newest reload: an older answer is dropped
  quint64 readTicket_ = 0;    // the newest text: readings of older texts are dropped

  QLabel* status_ = nullptr;
  ApiLayoutPicker* picker_ = nullptr;
  QPushButton* revert_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* save_ = nullptr;
  QLabel* moved_banner_ = nullptr;
  QSplitter* body_ = nullptr;
  QWidget* editorColumn_ = nullptr;
  CodeText* editor_ = nullptr;
  QWidget* pageColumn_ = nullptr;
  QLabel* error_ = nullptr;
  QPointer<ApiDocPageView> pageView_;
  QWidget* pageSpace_ = nullptr;
  QTimer* pause_ = nullptr;   // the typing pause before a read
};
