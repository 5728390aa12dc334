#include "platform/Keychain/SecretServiceKeychain.hpp"

#include <libsecret/secret.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/Keychain/KeychainError.hpp"

namespace Platform {

namespace {

// Items of this program: one attribute, the item name.
const SecretSchema* schema() {
  static const SecretSchema value = [] {
    SecretSchema s{};
    s.name = "com.kobrant.GenericPassword";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = "account";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;
  }();
  return &value;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct ObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
struct TableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ItemListFree {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Whether the service said the collection or item is locked, in whichever form the error arrived.
bool isLockedError(const GError* error) {
  if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) return true;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return true;  // the unlock prompt was dismissed
  if (!g_dbus_error_is_remote_error(error)) return false;
  gchar* remote = g_dbus_error_get_remote_error(error);
  const bool locked = remote != nullptr && std::string_view(remote) == "org.freedesktop.Secret.Error.IsLocked";
  g_free(remote);
  return locked;
}

// Tells a locked keyring and a missing service apart from other failures. The service's own
// message names no secret and is passed on for the log.
[[noreturn]] void fail(GError* raw, std::string_view doing) {
  const ErrorPtr error(raw);
  const std::string detail = error ? error->message : "unknown error";
  if (error && isLockedError(error.get())) {
    throw KeychainError(KeychainError::Kind::locked, "The keyring is locked (" + std::string(doing) + "): " + detail);
  }
  if (error && error->domain == G_DBUS_ERROR &&
      (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
       error->code == G_DBUS_ERROR_NO_SERVER || error->code == G_DBUS_ERROR_DISCONNECTED ||
       error->code == G_DBUS_ERROR_NO_REPLY || error->code == G_DBUS_ERROR_TIMEOUT)) {
    throw KeychainError(KeychainError::Kind::unavailable,
                        "No Secret Service is reachable (" + std::string(doing) + "): " + detail);
  }
  throw KeychainError(KeychainError::Kind::failed, "The Secret Service failed (" + std::string(doing) + "): " + detail);
}

// The shared connection to the service on the session bus. Any failure here means there is no
// service to talk to.
std::unique_ptr<SecretService, ObjectUnref> connect() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (service == nullptr) {
    const ErrorPtr owned(error);
    throw KeychainError(KeychainError::Kind::unavailable,
                        std::string("No Secret Service is reachable: ") + (owned ? owned->message : "no session bus"));
  }
  if (error != nullptr) g_error_free(error);
  return std::unique_ptr<SecretService, ObjectUnref>(service);
}

std::unique_ptr<GHashTable, TableUnref> attributesFor(const std::string& account) {
  return std::unique_ptr<GHashTable, TableUnref>(secret_attributes_build(schema(), "account", account.c_str(), nullptr));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> SecretServiceKeychain::read(std::string_view account) {
  const auto service = connect();
  const auto attributes = attributesFor(std::string(account));
  GError* error = nullptr;
  // Locked items are listed too, so that a locked keyring is never taken for a missing item.
  const auto flags = SECRET_SEARCH_ALL;
  const std::unique_ptr<GList, ItemListFree> items(
      secret_service_search_sync(service.get(), schema(), attributes.get(), flags, nullptr, &error));
  if (error != nullptr) fail(error, "reading");
  if (items == nullptr) return std::nullopt;

  auto* item = static_cast<SecretItem*>(items->data);
  if (secret_item_get_locked(item)) {
    // The service's own prompt asks the user to unlock, where the desktop has one.
    GList objects{item, nullptr, nullptr};
    GList* unlocked = nullptr;
    secret_service_unlock_sync(service.get(), &objects, nullptr, &unlocked, &error);
    const bool opened = unlocked != nullptr;
    g_list_free_full(unlocked, g_object_unref);
    if (error != nullptr && !opened) fail(error, "unlocking");
    if (error != nullptr) g_error_free(std::exchange(error, nullptr));
    if (!opened || secret_item_get_locked(item)) {
      throw KeychainError(KeychainError::Kind::locked, "The keyring holding the item is locked.");
    }
  }
  if (secret_item_get_secret(item) == nullptr && !secret_item_load_secret_sync(item, nullptr, &error)) {
    fail(error, "reading");
  }
  const std::unique_ptr<SecretValue, ValueUnref> value(secret_item_get_secret(item));
  if (!value) throw KeychainError(KeychainError::Kind::failed, "The Secret Service returned no value for the item.");
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
  return std::vector<std::uint8_t>(begin, begin + length);
}

void SecretServiceKeychain::write(std::string_view account, std::span<const std::uint8_t> bytes) {
  const std::string name(account);
  const std::unique_ptr<SecretValue, ValueUnref> value(
      secret_value_new(reinterpret_cast<const gchar*>(bytes.data()), static_cast<gssize>(bytes.size()), "text/plain"));
  const auto attributes = attributesFor(name);
  const std::string label = "Vorna: " + name;
  (void)connect();  // tells a missing service apart from a refused write
  GError* error = nullptr;
  // The service replaces an item with the same attributes in one step: the old value stays until
  // the new one is stored.
  const gboolean stored = secret_password_storev_binary_sync(schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                             label.c_str(), value.get(), nullptr, &error);
  if (error != nullptr || !stored) fail(error, "writing");
}

void SecretServiceKeychain::remove(std::string_view account) {
  const auto attributes = attributesFor(std::string(account));
  (void)connect();
  GError* error = nullptr;
  secret_password_clearv_sync(schema(), attributes.get(), nullptr, &error);  // false and no error: nothing there
  if (error != nullptr) fail(error, "removing");
}

}  // namespace Platform
