#pragma once
// The canvas to assistive tools: a group labelled with the scene's name whose children are one
// element per scene shape, found, read, pressed and hit-tested like buttons (lines as groups).
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

class DiagramCanvas;

// Qt 6.4 has no identifier text; elements answer theirs under the first user text.
inline constexpr QAccessible::Text accessibleIdentifier = QAccessible::UserText;

class CanvasAccessible : public QAccessibleWidget {
public:
  explicit CanvasAccessible(DiagramCanvas* canvas);
  ~CanvasAccessible() override;

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QString text(QAccessible::Text t) const override;

  // Installs the factory that gives every DiagramCanvas this interface.
  static void install();

private:
  DiagramCanvas* canvas() const;
  void build() const;
  mutable std::vector<QAccessible::Id> elements_; // made on first use, one per scene shape
};

class ShapeElement : public QAccessibleInterface, public QAccessibleActionInterface {
public:
  ShapeElement(DiagramCanvas* canvas, int position, QAccessibleInterface* parent);

  bool isValid() const override { return !canvas_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override { return parent_; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  QStringList actionNames() const override;
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // "<diagram type>.<shape id>", the element's identifier.
  QString identifier() const;

private:
  QPointer<DiagramCanvas> canvas_;
  int position_;
  QAccessibleInterface* parent_;
};
