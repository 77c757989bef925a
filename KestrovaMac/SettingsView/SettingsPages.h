#pragma once
// The four pages beside the general one: how diagrams are coloured and labelled (this computer),
// trash retention and notice e-mail (the member's settings on the server, as loaded when the
// window was shown), and the signed-in account with the way into its sheets.
#include <QPointer>
#include <QWidget>

class AppModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class DiagramSettings : public QWidget {
  Q_OBJECT
public:
  explicit DiagramSettings(AppModel& model, QWidget* parent = nullptr);
};

class FileSettings : public QWidget {
  Q_OBJECT
public:
  explicit FileSettings(AppModel& model, QWidget* parent = nullptr);
  // Saves the typed days when they are valid and differ from the loaded ones.
  void save();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void fill();
  void follow();

  QPointer<AppModel> model_;
  QWidget* control_;
  QLineEdit* days_;
  QPushButton* saveButton_;
  QLabel* saved_;
  QLabel* invalid_;
};

class NoticeSettings : public QWidget {
  Q_OBJECT
public:
  explicit NoticeSettings(AppModel& model, QWidget* parent = nullptr);

private:
  void follow();

  QPointer<AppModel> model_;
  QCheckBox* mail_;
};

class AccountSettings : public QWidget {
  Q_OBJECT
public:
  explicit AccountSettings(AppModel& model, QWidget* parent = nullptr);

private:
  void rebuild();

  QPointer<AppModel> model_;
  QVBoxLayout* rows_;
};
