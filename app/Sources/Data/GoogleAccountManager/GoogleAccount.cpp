/*
 * Converts connected accounts to and from the JSON text in which they are stored. A list is
 * written and read element by element through toJson and decode. The strict decodeList fails as a
 * whole on one bad element, so readStored tries it first and falls back to salvaging what still
 * decodes.
 */
#include "app/Sources/Data/GoogleAccountManager/GoogleAccount.hpp"

#include "platform/Base/Json.hpp"
#include "platform/Crypto/Base64.hpp"

namespace Vorna {

Platform::Json GoogleAccount::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["email"] = email;
  json["accessToken"] = accessToken;
  json["refreshToken"] = refreshToken;
  json["expiresAt"] = Platform::toJson(expiresAt);
  if (authState) json["authState"] = Platform::Base64::encode(*authState);
  json["label"] = label;
  return json;
}

GoogleAccount GoogleAccount::decode(const Platform::Json& json) {
  GoogleAccount account;
  account.email = Platform::require<std::string>(json, "email");
  account.accessToken = Platform::require<std::string>(json, "accessToken");
  account.refreshToken = Platform::require<std::string>(json, "refreshToken");
  account.expiresAt = Platform::require<Platform::Date>(json, "expiresAt");
  if (const auto text = Platform::optional<std::string>(json, "authState")) {
    auto bytes = Platform::Base64::decode(*text);
    // Bad base64 is reported as a JsonError like other decoding failures, so readStored can drop
    // just this element.
    if (!bytes) throw Platform::JsonError(Platform::JsonError::Kind::wrongType, "authState", "not base64");
    account.authState = std::move(*bytes);
  }
  account.label = Platform::valueOr<std::string>(json, "label", "");
  return account;
}

std::string GoogleAccount::encodeList(const std::vector<GoogleAccount>& accounts) {
  Platform::Json list = Platform::Json::array();
  for (const auto& account : accounts) list.push_back(account.toJson());
  return list.dump();
}

std::vector<GoogleAccount> GoogleAccount::decodeList(std::string_view text) {
  const Platform::Json json = Platform::parseJson(text);
  return Platform::JsonReader<std::vector<GoogleAccount>>::read(json, "accounts");
}

GoogleAccount::StoredList GoogleAccount::readStored(std::string_view text) {
  try {
    return {decodeList(text), std::nullopt};
  } catch (const Platform::JsonError& wholeList) {
    Platform::Json json;
    try {
      json = Platform::parseJson(text);
    } catch (const Platform::JsonError&) {
      // The first error is thrown, not the one from this second parse, so the caller sees why the
      // strict read failed.
      throw wholeList;
    }
    if (!json.is_array()) throw wholeList;
    StoredList kept;
    for (const auto& element : json) {
      // With one good account, the number 5 and {} in the array, 5 is skipped here, {} fails in
      // decode for want of "email", and one account is kept.
      if (!element.is_object()) continue;
      try {
        kept.accounts.push_back(decode(element));
      } catch (const Platform::JsonError&) {
        // A damaged element is dropped; the others are kept.
      }
    }
    if (kept.accounts.empty()) throw wholeList;
    try {
      // A failure to encode costs only the replacement text; the accounts already read are still
      // returned.
      kept.repairedText = encodeList(kept.accounts);
    } catch (const std::exception&) {
      kept.repairedText = std::nullopt;
    }
    return kept;
  }
}

}  // namespace Vorna
