/*
 * Implements the area record, its JSON form, the encryption of its texts and its hash, together
 * with the text forms of AccessRole and ApiKey. An area's isEncrypted flag says which form color,
 * icon and title are in, and encryptFields and decryptFields change flag and texts together. JSON
 * carries the fields in whatever form they have at that moment, so a decoded area may still need
 * decryptFields.
 */
#include "core/Sources/Models/Area.hpp"

#include <vector>

#include "core/Sources/Models/AccessRole.hpp"
#include "core/Sources/Models/ApiKey.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "core/Sources/Utils/Hashing.hpp"
#include "platform/Base/Json.hpp"

namespace ZelCore {

namespace {

// Computes all the results before it writes any field. If the transform throws on the third field,
// the first two still hold their old values, so a record is never left half encrypted.
template <class Transform>
void transformAll(std::initializer_list<std::string*> fields, Transform&& transform) {
  std::vector<std::string> results;
  results.reserve(fields.size());
  for (const std::string* field : fields) results.push_back(transform(*field));
  std::size_t i = 0;
  // Relies on both loops visiting the fields in the same order, since results are matched by
  // position.
  for (std::string* field : fields) *field = std::move(results[i++]);
}

}  // namespace

// A newly made area starts with hadChanges set; there is no parameter for it.
Area::Area(std::string color_, std::string userID_, std::string icon_, std::string id_,
           std::int64_t index_, bool isExpanded_, bool isEncrypted_, std::string title_)
    : color(std::move(color_)),
      userID(std::move(userID_)),
      hadChanges(true),
      icon(std::move(icon_)),
      id(std::move(id_)),
      index(index_),
      isExpanded(isExpanded_),
      isEncrypted(isEncrypted_),
      title(std::move(title_)) {}

Platform::Json Area::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["color"] = color;
  json["userID"] = userID;
  json["hadChanges"] = hadChanges;
  json["icon"] = icon;
  json["id"] = id;
  json["index"] = index;
  json["isExpanded"] = isExpanded;
  json["isEncrypted"] = isEncrypted;
  json["title"] = title;
  return json;
}

// Every key is required, and a missing one fails the whole decode instead of taking a default.
Area Area::decode(const Platform::Json& json) {
  using Platform::require;
  Platform::requireObject(json);
  auto color = require<std::string>(json, "color");
  auto userID = require<std::string>(json, "userID");
  const auto hadChanges = require<bool>(json, "hadChanges");
  auto icon = require<std::string>(json, "icon");
  auto id = require<std::string>(json, "id");
  const auto index = require<std::int64_t>(json, "index");
  const auto isExpanded = require<bool>(json, "isExpanded");
  const auto isEncrypted = require<bool>(json, "isEncrypted");
  auto title = require<std::string>(json, "title");
  Area area(std::move(color), std::move(userID), std::move(icon), std::move(id), index, isExpanded,
            isEncrypted, std::move(title));
  // The constructor has set this to true, so the stored value must be put back afterwards, or each
  // loaded area would count as changed.
  area.hadChanges = hadChanges;
  return area;
}

// Does nothing on an encrypted area, which prevents a second layer that one decryptFields call
// could not remove. The ids, index and flags stay readable.
void Area::encryptFields(std::string_view passphrase) {
  if (isEncrypted) return;
  transformAll({&color, &icon, &title}, [&](const std::string& value) {
    return CryptoUtils::encryptString(value, passphrase);
  });
  // Set last, so a failed encryption leaves the flag matching the untouched texts.
  isEncrypted = true;
}

// The reverse of encryptFields: a plain area is left alone, and if decryption throws, the area
// stays marked as encrypted with its texts intact.
void Area::decryptFields(std::string_view passphrase) {
  if (!isEncrypted) return;
  transformAll({&color, &icon, &title}, [&](const std::string& value) {
    return CryptoUtils::decryptString(value, passphrase);
  });
  isEncrypted = false;
}

std::string_view rawValue(AccessRole role) {
  switch (role) {
    case AccessRole::owner:
      return "owner";
    case AccessRole::writer:
      return "writer";
    case AccessRole::reader:
      return "reader";
    case AccessRole::freeBusyReader:
      return "freeBusyReader";
  }
  // Only a value outside the enumerators gets here.
  return "reader";
}

std::optional<AccessRole> accessRoleFromRawValue(std::string_view text) {
  // Compares against rawValue, so reading and writing share one set of texts. A new role must also
  // join allAccessRoles, or its text will not be recognised.
  for (const AccessRole role : allAccessRoles) {
    if (rawValue(role) == text) return role;
  }
  return std::nullopt;
}

Platform::Json toJson(AccessRole role) { return Platform::Json(std::string(rawValue(role))); }

AccessRole decodeAccessRole(const Platform::Json& json, std::string_view key) {
  const std::string text = Platform::JsonReader<std::string>::read(json, key);
  const auto role = accessRoleFromRawValue(text);
  if (!role) {
    throw Platform::JsonError(Platform::JsonError::Kind::wrongType, std::string(key),
                              "\"" + text + "\" is no access role");
  }
  return *role;
}

Platform::Json ApiKey::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = id_;
  json["key"] = key_;
  return json;
}

ApiKey ApiKey::decode(const Platform::Json& json) {
  // Read in its own statement because the evaluation order of function arguments is unspecified;
  // this way a missing "id" is reported before a missing "key".
  auto id = Platform::require<std::string>(json, "id");
  return ApiKey(std::move(id), Platform::require<std::string>(json, "key"));
}

}  // namespace ZelCore

// Covers the bookkeeping flags as well as the content, so changing even hadChanges alters the
// input of the hash. An area must not be modified while it serves as a key in an unordered
// container.
std::size_t std::hash<ZelCore::Area>::operator()(const ZelCore::Area& area) const noexcept {
  using ZelCore::hashCombine;
  std::size_t seed = 0;
  hashCombine(seed, area.color);
  hashCombine(seed, area.userID);
  hashCombine(seed, area.hadChanges);
  hashCombine(seed, area.icon);
  hashCombine(seed, area.id);
  hashCombine(seed, area.index);
  hashCombine(seed, area.isExpanded);
  hashCombine(seed, area.isEncrypted);
  hashCombine(seed, area.title);
  return seed;
}
