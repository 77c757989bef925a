#pragma once
// The about box: the application icon, the wordmark, the tagline, the version and build, the
// copyright line and two links (the maker's home page and the privacy policy).
#include <QWidget>

class AboutView : public QWidget {
  Q_OBJECT
public:
  // version and build: "-" when empty.
  explicit AboutView(QString version = QString(), QString build = QString(), QWidget* parent = nullptr);

  // The version line, "버전 {0} ({1})" through the translation layer.
  static QString versionLine(const QString& version, const QString& build);
};
