#pragma once
// The core's reading of an ERwin file, for the import.
#include "Bridge/CoreEngine.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace CoreErwin {

// The file's bytes read by the core, which keeps the file: its summary or {"error"}. Throws
// CoreEngine::Failure, also for an answer that is not a JSON object.
QCoro::Task<nlohmann::json> read(std::shared_ptr<CoreEngine> engine, QByteArray bytes);

} // namespace CoreErwin
