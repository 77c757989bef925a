#pragma once
// The picture of the sign-in screen: a small diagram of three tables joined by relations, on a
// rounded panel with a soft blue shadow. Drawn, so it follows the light and dark palettes.
#include <QWidget>

class SignInScene : public QWidget {
public:
  explicit SignInScene(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {576, 300}; }

protected:
  void paintEvent(QPaintEvent* event) override;
};
