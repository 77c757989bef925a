#pragma once
// A small search-and-pick view of the server's active members for administrators: at most eight
// rows, without the excluded ones; a click hands the member's id to the owner. Its only server
// call is the search, which waits for typing to pause and keeps only the newest search's outcome.
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

class AppModel;
class QLabel;
class QVBoxLayout;
class SearchBox;

class MemberPicker : public QWidget {
  Q_OBJECT
public:
  MemberPicker(AppModel& model, QSet<QString> exclude, std::function<void(QString)> pick, QWidget* parent = nullptr);

  // The found members without the excluded ones, in the server's order.
  std::vector<nlohmann::json> offered() const;
  bool loaded() const { return loaded_; }
  // Searches sent so far (each a request to the server).
  int sent() const { return sent_; }
  // How long typing must pause before a search goes out.
  static inline int pause = 250;

private:
  void queryChanged();
  QCoro::Task<void> search();
  void rebuild();

  QPointer<AppModel> model_;
  QSet<QString> exclude_;
  std::function<void(QString)> pick_;
  std::vector<nlohmann::json> found_;
  bool loaded_ = false;
  int ticket_ = 0;
  int sent_ = 0;
  QTimer wait_;
  SearchBox* search_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
};
