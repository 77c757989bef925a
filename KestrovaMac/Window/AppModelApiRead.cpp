/*
 * Answers the API-document reads at once with empty values, ignoring both the model and the text
 * passed in.
 */
#include "Window/AppModelApi.h"

namespace AppModelApi {

QCoro::Task<std::optional<QString>> apiDocText(AppModel&) { co_return std::nullopt; }
QCoro::Task<ApiDocRead> apiDocRead(AppModel&, QString) { co_return ApiDocRead{}; }
QCoro::Task<QList<ApiDocLine>> apiDocLines(AppModel&, QString) { co_return QList<ApiDocLine>{}; }
QCoro::Task<QList<qint32>> yamlTokens(AppModel&, QString) { co_return QList<qint32>{}; }

} // namespace AppModelApi
