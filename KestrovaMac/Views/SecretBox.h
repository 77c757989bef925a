#pragma once
// A one-time secret on screen (a new invite code, a temporary password) with copy and close
// buttons. The copy is marked as a secret so that clipboard managers keep it out of their history.
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class GlyphLabel;
class QLabel;
class QPushButton;

class SecretBox : public QWidget {
  Q_OBJECT
public:
  SecretBox(const QString& label, const QString& value, const QString& note, std::function<void()> close,
            QWidget* parent = nullptr);

  // The outcome of the last copy while it is reported: true copied, false refused.
  std::optional<bool> copied() const { return copied_; }
  QPushButton* copyButton() const { return copy_; }
  // Puts the secret on the clipboard; true when the clipboard holds it afterwards. The clipboard
  // is cleared after `clearAfter` unless something else was copied meanwhile.
  static bool copySecret(const QString& value);
  static inline std::chrono::milliseconds clearAfter{60000};

protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* event) override;

private:
  void copy();
  void setCopied(std::optional<bool> copied);

  QString value_;
  std::function<void()> close_;
  std::optional<bool> copied_;
  QPushButton* copy_ = nullptr;
};
