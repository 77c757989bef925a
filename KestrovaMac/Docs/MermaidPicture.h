#pragma once
// A mermaid code block of a description drawn as a picture by the core: a waiting state while the
// core and the renderer work, the picture with a button that shows the code under it, or the code
// alone when no picture comes. Drawn again whenever the code or the light or dark look changes;
// only the newest drawing lands.
#include <QCoro/QCoroTask>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class AppModel;
class QPushButton;
class QVBoxLayout;
struct MdCodeOverride;

class MermaidPicture : public QFrame {
  Q_OBJECT
public:
  MermaidPicture(AppModel& model, QString text, QWidget* parent = nullptr);
  ~MermaidPicture() override;

  // Whether the core draws this mermaid code: its first word (after comment lines, split at
  // spaces only) is one of the kinds it lays out, letter case counting.
  static bool drawnKind(const QString& code);
  // The description pane's view of code blocks: a picture for drawn mermaid code, the standard
  // code view for everything else.
  static MdCodeOverride codeOverride(AppModel& model);

  // What the view shows (for tests).
  const std::optional<QImage>& image() const { return image_; }
  bool failed() const { return failed_; }
  bool codeShown() const { return code_; }

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QString key() const;
  void drawIfKeyChanged();
  static QCoro::Task<void> draw(QPointer<MermaidPicture> view, QPointer<AppModel> model, QString text, bool dark,
                                std::uint64_t ticket, std::shared_ptr<std::atomic_bool> gone);
  void refresh();

  QPointer<AppModel> model_;
  QString text_;
  std::optional<QImage> image_;
  bool failed_ = false;
  bool code_ = false;
  QString key_;
  std::uint64_t ticket_ = 0;
  std::shared_ptr<std::atomic_bool> gone_ = std::make_shared<std::atomic_bool>(false);

  QVBoxLayout* column_ = nullptr;
  QWidget* picture_ = nullptr;
  QWidget* waiting_ = nullptr;
  QWidget* failedCode_ = nullptr;
  QWidget* buttons_ = nullptr;
  QPushButton* toggle_ = nullptr;
  QWidget* shownCode_ = nullptr;
};
