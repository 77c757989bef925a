#pragma once
// The desktop's colour-scheme preference from the freedesktop appearance portal over D-Bus
// (org.freedesktop.appearance color-scheme: 1 prefers dark, 2 prefers light, 0 no preference).
// Without a session bus or a portal there is no preference.
#include <QObject>
#include <QDBusVariant>
#include <QVariant>

#include <optional>

class AppearancePortal : public QObject {
  Q_OBJECT
public:
  explicit AppearancePortal(QObject* parent = nullptr);

  // None until the portal answered, or when it states no preference.
  std::optional<bool> prefersDark() const { return prefersDark_; }
  // The preference for a color-scheme value of the portal.
  static std::optional<bool> fromScheme(uint scheme);

signals:
  void changed();

private slots:
  void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
  void take(const QVariant& value);

  std::optional<bool> prefersDark_;
};
