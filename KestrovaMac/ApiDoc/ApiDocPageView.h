#pragma once
// The reference page of an API document: a header with title, version and the OpenAPI or Swagger
// badge, the operations in collapsible groups and the schemas in a section of their own. It never
// asks the core: it reports clicks through two optional actions and follows a focus key that its
// owner raises. Blocks start collapsed and sections expanded; what is open, collapsed or
// outlined is kept across new models, so a re-read text keeps the page as the person left it.
#include "ApiDoc/ApiDocModel.h"

#include <QScrollArea>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QPropertyAnimation;

class ApiDocPageView : public QScrollArea {
  Q_OBJECT
public:
  // The block the owner wants shown; only a new counter acts.
  struct Focus {
    QString key;
    qint64 n = 0;
    bool operator==(const Focus&) const = default;
  };
  // (method, path, schema): an operation's method and path, or a schema's name.
  using RevealAction = std::function<void(std::optional<QString>, std::optional<QString>, std::optional<QString>)>;
  using PickAction = std::function<void(const QString& key)>;

  // Without an action no "다이어그램에서 보기" button is drawn; without a pick, clicks only open
  // and close blocks.
  explicit ApiDocPageView(RevealAction onReveal = {}, QWidget* parent = nullptr);
  ~ApiDocPageView() override;

  void setModel(const ApiDocModel& model);
  const std::optional<ApiDocModel>& model() const { return model_; }
  // Dimmed to 0.45 while the owner's text cannot be read; everything still works.
  void setStale(bool stale);
  bool stale() const { return stale_; }
  void setOnPick(PickAction action) { onPick_ = std::move(action); }
  // A focus whose counter differs from the last one opens its block (and the section holding
  // it), outlines it and scrolls it to the top; quietly only records it.
  void setFocusKey(const std::optional<Focus>& focus, bool quietly = false);

  const QSet<QString>& closed() const { return closed_; }
  const QSet<QString>& open() const { return open_; }
  const std::optional<QString>& flash() const { return flash_; }
  // The block of a key ("#" + name for a schema), while the model has one.
  QWidget* block(const QString& key) const;

  // The colour of a response code by its first digit, 2 to 5; none: the text colour.
  static std::optional<QColor> codeColor(const QString& code);

private:
  struct Built;
  void rebuild();
  void toggleSection(const QString& key);
  void toggleBlock(const QString& key);
  void follow(const QString& key);
  void scrollTo(const QString& key);
  // Opens and closes blocks, shows and hides sections, outlines the flashed block, as the sets say.
  void reflect();
  QWidget* operationBody(const ApiDocModel::Operation& op);
  QWidget* schemaBody(const ApiDocModel::Schema& schema);

  RevealAction onReveal_;
  PickAction onPick_;
  std::optional<ApiDocModel> model_;
  bool stale_ = false;
  std::optional<Focus> focus_;
  QSet<QString> closed_;
  QSet<QString> open_;
  std::optional<QString> flash_;
  std::unique_ptr<Built> built_;
  QPropertyAnimation* scroll_ = nullptr;
};
