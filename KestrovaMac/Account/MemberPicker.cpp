/*
 * Searches the server for members as text is typed and lists those that may be picked as clickable
 * rows. A change of text goes through queryChanged and, usually, the timer to search, whose answer
 * lands in found_; rebuild then draws what offered leaves of it. Several searches can be away at
 * once, so ticket_ decides whether an answer still counts. A click calls pick_ and changes nothing
 * in the picker itself.
 */
#include "Account/MemberPicker.h"

#include "Views/SheetParts.h"

#include "Account/AdminRules.h"
#include "Views/Detach.h"
#include "Views/Glyph.h"
#include "Views/Initial.h"
#include "Views/Look.h"
#include "Views/SearchBox.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

MemberPicker::MemberPicker(AppModel& model, QSet<QString> exclude, std::function<void(QString)> pick, QWidget* parent)
    : QWidget(parent), model_(&model), exclude_(std::move(exclude)), pick_(std::move(pick)) {
  setObjectName(QStringLiteral("admin.ai.picker"));
  setFixedWidth(300);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  search_ = new SearchBox(L(QStringLiteral("이름 · 전자우편")));
  search_->setObjectName(QStringLiteral("admin.ai.pick.search"));
  column->addWidget(search_);
  rows_ = new QVBoxLayout;
  rows_->setSpacing(0);
  column->addLayout(rows_);
  column->addStretch(1);
  // Each start begins the wait anew, so a burst of typing gives one search: with a pause of 250,
  // keys at 0, 100 and 200 ms lead to a request at 450 ms.
  wait_.setSingleShot(true);
  connect(&wait_, &QTimer::timeout, this, [this] { detach(search()); });
  connect(search_, &SearchBox::textChanged, this, &MemberPicker::queryChanged);
  // The first search runs with an empty text, so there are members to pick before anything is
  // typed.
  detach(search());
}

void MemberPicker::queryChanged() {
  // Any pending or running search is superseded now, even before the next one goes out.
  ++ticket_;
  // A cleared field searches at once. The timer must stop first, or a wait begun by earlier typing
  // would send the same search again.
  if (search_->text().isEmpty()) {
    wait_.stop();
    detach(search());
  } else {
    wait_.start(pause);
  }
}

QCoro::Task<void> MemberPicker::search() {
  QPointer<MemberPicker> self(this);
  // If this search takes ticket 6 and the text changes while it is away, ticket_ becomes 7 and the
  // answer is dropped below.
  const int ticket = ++ticket_;
  std::vector<nlohmann::json> found;
  try {
    const auto client = model_ ? model_->account().client() : nullptr;
    if (client) {
      ++sent_;
      const nlohmann::json reply = co_await client->call(QStringLiteral("GET"), AdminRules::pickerPath(search_->text()));
      if (reply.is_object() && reply.contains("items") && reply["items"].is_array()) {
        // The items are taken all or none: a single one that is not an object discards the whole
        // list, so later code can rely on objects.
        bool objects = true;
        for (const auto& item : reply["items"]) objects = objects && item.is_object();
        if (objects) found = reply["items"].get<std::vector<nlohmann::json>>();
      }
    }
  } catch (...) {
    // A failed search offers nothing; the text below says so.
  }
  // self comes first, because ticket_ may be read only while the widget lives. A failed or
  // signed-out search gets past this too and empties the earlier result.
  if (!self || ticket != ticket_) co_return;
  found_ = std::move(found);
  loaded_ = true;
  rebuild();
}

std::vector<nlohmann::json> MemberPicker::offered() const {
  std::vector<nlohmann::json> out;
  // The filter works on the answer already received: eight members found, three of them excluded,
  // leave five rows, and no further ones are fetched.
  for (const auto& item : found_)
    if (!exclude_.contains(looseText(item, "memberId").value_or(QString()))) out.push_back(item);
  return out;
}

void MemberPicker::rebuild() {
  SheetParts::clear(rows_);
  const auto offer = offered();
  if (loaded_ && offer.empty()) {
    auto* none = new QLabel(L(QStringLiteral("더할 회원이 없습니다.")));
    none->setObjectName(QStringLiteral("admin.ai.pick.none"));
    none->setFont(Look::font(Look::Text::callout));
    none->setForegroundRole(QPalette::PlaceholderText);
    none->setContentsMargins(0, 6, 0, 6);
    rows_->addWidget(none);
  }
  for (const auto& item : offer) {
    const QString login = looseText(item, "loginId").value_or(QString());
    const QString name = looseText(item, "name").value_or(QString());
    const auto id = looseText(item, "memberId");
    auto* row = new QPushButton;
    row->setObjectName(QStringLiteral("admin.ai.pick.") + login);
    row->setFlat(true);
    row->setAutoDefault(false);
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 2px 0; }"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    auto* badge = new Initial(name.isEmpty() ? login : name, id.value_or(login), 24);
    // The badge, the texts and the plus let the mouse through, so that the whole row acts as one
    // button.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* first = new QLabel(name);
    auto* second = new QLabel(login);
    second->setFont(Look::font(Look::Text::caption));
    second->setForegroundRole(QPalette::PlaceholderText);
    for (QLabel* l : {first, second}) {
      l->setTextFormat(Qt::PlainText); // as the members typed them
      l->setAttribute(Qt::WA_TransparentForMouseEvents);
      texts->addWidget(l);
    }
    line->addLayout(texts, 1);
    auto* plus = new QLabel;
    plus->setPixmap(symbol(QStringLiteral("plus.circle")).pixmap(16, 16));
    plus->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(plus);
    // A push button takes its size hint from its own text and icon, not from a layout placed
    // inside it; the minimum height makes the room.
    row->setMinimumHeight(32);
    const QString picked = id.value_or(QString());
    connect(row, &QPushButton::clicked, this, [this, picked] {
      if (pick_) pick_(picked);
    });
    rows_->addWidget(row);
  }
  // The width is fixed, so it is the height that follows the number of rows.
  adjustSize();
}
