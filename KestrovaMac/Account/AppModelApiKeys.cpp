// A personal API key made for the member through the window (the model's makeApiKey, defined here
// in the account subsystem): the server registers the public half, the token is handed back once.
#include "Window/AppModel.h"

#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"
#include "KestrovaWire/Base64.h"
#include "KestrovaWire/KeySignIn.h"
#include "KestrovaWire/P256SigningKey.h"

QCoro::Task<AppModel::MadeKey> AppModel::makeApiKey(QString name, QString scope, std::optional<QStringList> projects,
                                                    std::optional<int> days) {
  Wire::P256SigningKey pair = Wire::P256SigningKey::generate();
  // Built key by key: a braced JSON list inside a coroutine is not safe with this compiler.
  nlohmann::json body = nlohmann::json::object();
  body["name"] = name.toStdString();
  body["scope"] = scope.toStdString();
  body["publicKey"] = Wire::base64(pair.publicKey());
  body["projects"] = nullptr;
  body["expiresDays"] = nullptr;
  if (projects) {
    body["projects"] = nlohmann::json::array();
    for (const QString& id : *projects) body["projects"].push_back(id.toStdString());
  }
  if (days) body["expiresDays"] = *days;
  // The client is held for the call: signing out meanwhile must not pull it away.
  const std::shared_ptr<KestrovaClient> client = account().client();
  if (!client) throw ServerError::network(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
  nlohmann::json key = co_await client->call(QStringLiteral("POST"), QStringLiteral("/apikeys"), body);
  if (!key.is_object() || key.empty() || !key.contains("keyId") || !key["keyId"].is_string())
    throw ServerError::badAnswer(0);
  const std::string keyId = key["keyId"].get<std::string>();
  co_return MadeKey{std::move(key), QString::fromStdString(Wire::formatKeyToken(keyId, pair.scalar()))};
}
