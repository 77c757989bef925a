#pragma once
// The form that edits a copy of a provider draft: kind, name, base address, model, then either the
// federation ids or a key typed blind, and, for a shared provider, whether members see it. Save
// hands the edited draft to the owner; the form keeps its values until the owner closes it. With a
// window model, a federation draft shows the console guide with the server's values.
#include "Account/ProviderDraft.h"

#include <QWidget>

#include <QPointer>

#include <functional>

class AppModel;
class ConsoleGuide;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class ProviderForm : public QWidget {
  Q_OBJECT
public:
  ProviderForm(ProviderDraft draft, bool shared, AppModel* model, std::function<void(ProviderDraft)> save,
               std::function<void()> cancel, QWidget* parent = nullptr);

  const ProviderDraft& draft() const { return draft_; }
  void setBusy(bool busy);

private:
  void chooseKind(ProviderKind kind);
  void update();

  ProviderDraft draft_;
  bool busy_ = false;
  QComboBox* kind_ = nullptr;
  QLineEdit* baseUrl_ = nullptr;
  QList<QWidget*> federationRows_;
  QList<QWidget*> keyRows_;
  QPushButton* save_ = nullptr;
  bool shared_ = false;
  QPointer<AppModel> model_;
  class QVBoxLayout* guideSlot_ = nullptr;
  QPointer<ConsoleGuide> guide_;
};
