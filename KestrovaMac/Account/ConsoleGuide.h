#pragma once
// The box in the provider form for a Claude provider reached by identity federation: the steps
// to take in the vendor's console, and the values the server wants registered there (issuer,
// subject, audience, public keys), fetched from the server once, each with a copy button.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <optional>

class AppModel;
class QVBoxLayout;

class ConsoleGuide : public QWidget {
  Q_OBJECT
public:
  // Fetches at once; shared picks the subject of a shared provider over a member's own.
  ConsoleGuide(AppModel& model, bool shared, QWidget* parent = nullptr);

  // The host of the vendor's web console, named in the introduction.
  static const QString consoleHost;
  // The value rows, title and value, of the server's values.
  static QList<std::pair<QString, QString>> rows(const nlohmann::json& info, bool shared);
  // The public keys as JSON text with sorted keys, indented; empty for anything but an array or
  // object (an absent value is an empty array).
  static QString keysText(const nlohmann::json& info);

  const std::optional<nlohmann::json>& info() const { return info_; }
  const std::optional<QString>& error() const { return error_; }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QCoro::Task<void> fetch();
  void refresh();

  QPointer<AppModel> model_;
  bool shared_;
  std::optional<nlohmann::json> info_;
  std::optional<QString> error_;
  QVBoxLayout* values_ = nullptr;
};
