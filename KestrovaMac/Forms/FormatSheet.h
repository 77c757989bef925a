#pragma once
// The sheet in which the fill, the line and the font of the chosen shapes are changed. It opens
// with the first target's values as the core reports them, records which values the person
// touched, and on OK sends only those as one undoable change; the reset sends the tab's defaults.
// Colours chosen are remembered for every window.
#include "Forms/FormatRules.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

class AppModel;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
class SegStrip;

class FormatSheet : public QDialog {
  Q_OBJECT
public:
  FormatSheet(AppModel& model, QStringList ids, QWidget* parent = nullptr);

  static inline const QString recentKey = QStringLiteral("kestrova.format.recent");

  const FormatRules::State& state() const { return s_; }
  // True once every question of the opening load has answered.
  bool loaded() const { return loaded_; }

  // The targets that are relationship lines, the others ("boxes"), and whether all are tables.
  QSet<QString> lines() const;
  QStringList boxes() const;
  bool tables() const;

private:
  using Colour = FormatRules::Colour;
  // A binding of the panes: reads a field, writes it and records the touch.
  struct ColourBinding {
    std::function<Colour()> get;
    std::function<void(const Colour&)> set;
  };

  QCoro::Task<void> load();
  void showTab(const QString& tab);
  void rebuild();
  void refresh();
  void ok();
  void resetTab();
  void apply(FormatRules::Sent sent);

  // Panes and their shared controls (FormatPanes.cpp, FormatLinePanes.cpp).
  QWidget* fillPane();
  QWidget* linePane();
  QWidget* fontPane();
  QWidget* colourRow(const ColourBinding& b);
  QWidget* namedList(const ColourBinding& b, const QString& prefix, int height);
  QWidget* swatches(const QList<Colour>& colours, const ColourBinding& b, const QString& label, const QString& prefix,
                    std::optional<int> count);
  QWidget* recentColumn(QWidget* column, const ColourBinding& b, const QString& prefix, QWidget* preview);
  QLabel* rowLabel(const QString& text);
  // A column of rows that far apart, aligned to the top left.
  static QVBoxLayout* stack(QWidget* host, int spacing);
  struct Columns {
    QWidget* pane;
    QHBoxLayout* row;
    QVBoxLayout* left;
  };
  // A pane of two columns 20 apart, aligned at the top; the left one (of a fixed width when given)
  // stacks its rows 10 apart. The caller adds the left column's rows, then the right column.
  static Columns columns(std::optional<int> leftWidth);
  // A row of chips after its label, 3 apart.
  QHBoxLayout* chipRow(const QString& label);
  QLabel* note(std::function<QString()> text);

  // Stores the colour in the field and marks "rgb" touched.
  ColourBinding bound(Colour FormatRules::State::*field, QSet<QString> FormatRules::State::*touched);
  ColourBinding fillColour();
  ColourBinding lineColour();
  ColourBinding fontColour();
  void setSee(double value);
  void setWeight(double value);
  void setSize(int value);
  void changed();

  QPointer<AppModel> model_;
  QStringList ids_;
  FormatRules::State s_;
  bool loaded_ = false;
  QList<QPair<QString, Colour>> named_;
  QList<Colour> palette_;
  QList<QList<double>> styles_;
  QList<double> weights_;
  QList<int> sizes_;
  QList<Colour> recent_;

  QLabel* what_ = nullptr;
  SegStrip* tabs_ = nullptr;
  bool tabsWithFill_ = false;
  QPushButton* reset_ = nullptr;
  QVBoxLayout* paneHost_ = nullptr;
  QWidget* pane_ = nullptr;
  // Each control of the pane shown updates its look from the fields through one of these.
  std::vector<std::function<void()>> refreshers_;
};
