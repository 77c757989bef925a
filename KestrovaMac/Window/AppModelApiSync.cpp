/*
 * Revealing ignores its three optional arguments and calls setApiDoc(false); applying a document
 * changes nothing and yields false.
 */
#include "Window/AppModelApi.h"

namespace AppModelApi {

QCoro::Task<> revealApi(AppModel& model, std::optional<QString>, std::optional<QString>, std::optional<QString>) {
  model.setApiDoc(false);
  co_return;
}

QCoro::Task<bool> applyApiDoc(AppModel&, QString) { co_return false; }

} // namespace AppModelApi
