#pragma once
// Folder Docs/: the diagram list column, the diagram gallery, the sheets that add and rename a
// diagram, and diagrams' descriptions. It may include Views, Bridge, Canvas, Edit and Window (the
// window model AppModel), Kit and the core; no other subsystem.
//
// A diagram's description: its head bar (copy, download, edit, pop out or pin, close), and below
// it the rendered text, the changed lines against a compared revision, the empty message, or the
// editor with its live preview. It reads and writes only through the window model, and loads
// again whenever the diagram, the model's docTick or the compared revision changes.
#include "Views/MarkdownView.h"

#include "Bridge/CoreEngine.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class AppModel;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

class DocPane : public QWidget {
  Q_OBJECT
public:
  DocPane(AppModel& model, CoreEngine::DiagramInfo diagram, bool inWindow, QWidget* parent = nullptr);

  // The host shows another diagram (or the same one renamed).
  void setDiagram(const CoreEngine::DiagramInfo& diagram);
  const CoreEngine::DiagramInfo& diagram() const { return diagram_; }

  // A host's view of code blocks, for the reading view and the preview alike; none: every code
  // block is drawn as code.
  static std::optional<MdCodeOverride> codeOverride(AppModel& model);
  static void setCodeOverrideMaker(std::function<std::optional<MdCodeOverride>(AppModel&)> maker);

  // Derived values.
  std::optional<QString> shown() const;
  bool changed() const;
  struct Counts {
    int added = 0;
    int removed = 0;
  };
  // The added and removed lines of a line listing.
  static Counts counts(const QList<std::pair<QString, QString>>& diff);
  // The template a new description starts from.
  static QString newTemplate(const QString& diagramName);
  // Appends "[[name]]" / the mermaid example at the very end of a draft.
  static QString withLink(const QString& draft, const QString& name);
  static QString withMermaid(const QString& draft);

  // What the pane holds (for its host and tests).
  const std::optional<std::optional<QString>>& saved() const { return saved_; }
  const std::optional<QString>& draft() const { return draft_; }
  bool showDiff() const { return showDiff_; }
  const QList<std::pair<QString, QString>>& diff() const { return diff_; }

signals:
  void loaded();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildHead(QVBoxLayout* column);
  void buildEditor();
  void refreshHead();
  void refreshBody();
  void refreshCompareBar();
  void reloadIfKeyChanged();
  QString reloadKey() const;
  QCoro::Task<void> load();
  QCoro::Task<void> save();
  void startEditing();
  void setDraft(std::optional<QString> value);
  void copy();
  void download();
  void link(const QUrl& url);
  QWidget* diffRows();

  AppModel& model_;
  CoreEngine::DiagramInfo diagram_;
  bool inWindow_;

  std::optional<std::optional<QString>> saved_; // none: not read yet
  QList<MdBlock> blocks_;
  std::optional<QString> draft_;
  QList<MdBlock> preview_;
  bool saving_ = false;
  QList<std::pair<QString, QString>> diff_;
  bool showDiff_ = true;
  QString key_;
  std::uint64_t ticket_ = 0;

  QLabel* name_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* download_ = nullptr;
  QPushButton* edit_ = nullptr;
  QToolButton* pin_ = nullptr;
  QWidget* compareBar_ = nullptr;
  QLabel* compareTitle_ = nullptr;
  QLabel* unchanged_ = nullptr;
  QLabel* added_ = nullptr;
  QLabel* removed_ = nullptr;
  QPushButton* flip_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QScrollArea* body_ = nullptr;
  MarkdownView* reading_ = nullptr;
  QWidget* diffView_ = nullptr;
  QLabel* emptyHint_ = nullptr;
  // The editor.
  QWidget* editor_ = nullptr;
  QToolButton* linkMenu_ = nullptr;
  QPushButton* save_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  MarkdownView* previewView_ = nullptr;
  QTimer previewTimer_;
  std::uint64_t previewTicket_ = 0;
  bool settingText_ = false;
};
