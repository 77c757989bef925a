// Which diagrams of the open project have a description.
#include "Window/AppModel.h"

QCoro::Task<void> AppModel::refreshDocs() {
  QPointer<AppModel> self(this);
  QSet<QString> ids;
  if (opened_ && engine_) {
    const auto engine = engine_;
    try {
      auto listing = engine->group(QStringLiteral("docs"), QStringLiteral("list"));
      const auto text = co_await listing;
      const auto parsed = text ? nlohmann::json::parse(text->toStdString(), nullptr, false) : nlohmann::json();
      if (parsed.is_array() && std::all_of(parsed.begin(), parsed.end(), [](const auto& v) { return v.is_string(); }))
        for (const auto& v : parsed) ids.insert(QString::fromStdString(v.template get<std::string>()));
    } catch (...) {
    }
    if (!self) co_return;
  }
  if (ids != docIds_) {
    docIds_ = std::move(ids);
    emit docIdsChanged();
  }
  ++docTick_;
  emit docTickChanged();
}
