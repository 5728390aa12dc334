#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/Sources/Intelligence/OnDeviceModelKey.hpp"
#include "app/Sources/Settings/SettingsPage.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"

namespace Vorna {

// The "Service Settings" cards of one settings page: each field edits one app-storage setting,
// which is stored when the edit ends (Return or leaving the field) and only when the setting's own
// check takes it; a refused value is not stored and its reason shows under the field. Escape gives
// the stored text back; emptying a field gives the setting its default again.
//
// A card's service key lives in the keyring, never in the state: the page knows only whether one
// is saved. Keyring reads and writes run off the GUI thread, and a locked or missing keyring shows
// its description. The model card's status is asked of the server on this computer on appear and
// after each of its settings is stored.
struct ServiceSettingsFeature {
  struct Field {
    std::string name;    // the setting's key
    std::string stored;  // empty while the default applies
    std::string text;    // what the field shows
    std::optional<std::string> refusal;
    bool operator==(const Field&) const = default;
    VORNA_FIELDS(Field, name, stored, text, refusal)
  };

  enum class Secret { unread, saved, absent };

  struct State {
    SettingsPage page = SettingsPage::general;
    // The settings of every card of the page, in the cards' order.
    std::vector<Field> fields;
    // The page's keyring item, empty when its cards have none.
    std::string keyringItem;
    Secret secret = Secret::unread;
    bool isReplacingSecret = false;
    bool isWritingSecret = false;
    std::optional<std::string> secretError;
    bool showsModelStatus = false;
    std::optional<std::string> modelStatus;  // none until the server was asked

    // The page's fields with the values stored now.
    static State forPage(SettingsPage page);
    const Field* field(std::string_view name) const;
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, page, fields, keyringItem, secret, isReplacingSecret, isWritingSecret, secretError,
                 showsModelStatus, modelStatus)
  };

  using Appeared = Platform::Tag<"onAppear">;
  struct FieldEdited {
    std::string name;
    std::string text;
    bool operator==(const FieldEdited&) const = default;
  };
  // Return, or the focus left the field.
  struct FieldCommitted {
    std::string name;
    bool operator==(const FieldCommitted&) const = default;
  };
  // Escape.
  struct FieldReverted {
    std::string name;
    bool operator==(const FieldReverted&) const = default;
  };
  // What the keyring holds: whether an item is saved, or why it could not be read or written.
  struct SecretRead {
    Secret secret = Secret::unread;
    std::optional<std::string> error;
    bool operator==(const SecretRead&) const = default;
  };
  struct SecretWritten {
    Secret secret = Secret::unread;
    std::optional<std::string> error;
    bool operator==(const SecretWritten&) const = default;
  };
  using ReplaceSecretTapped = Platform::Tag<"replaceSecretTapped">;
  using SecretEntryCancelled = Platform::Tag<"secretEntryCancelled">;
  // A key on its way to the keyring, described without its text, so no log or test message shows it.
  struct SecretText {
    std::string text;
    bool operator==(const SecretText&) const = default;
    std::string_view debugDescription() const { return "<hidden>"; }
  };
  struct SecretSubmitted {
    SecretText secret;
    bool operator==(const SecretSubmitted&) const = default;
  };
  using RemoveSecretTapped = Platform::Tag<"removeSecretTapped">;
  struct ModelStatusRead {
    std::optional<std::string> model;
    bool operator==(const ModelStatusRead&) const = default;
  };
  using Action = std::variant<Appeared, FieldEdited, FieldCommitted, FieldReverted, SecretRead, SecretWritten,
                              ReplaceSecretTapped, SecretEntryCancelled, SecretSubmitted, RemoveSecretTapped,
                              ModelStatusRead>;
  using Effect = Platform::Effect<Action>;

  static constexpr std::string_view readyPrefix = "Ready: ";
  static constexpr std::string_view noModelServer = "No language model server answers at this address.";

  Platform::Dependency<OnDeviceModelKey> onDeviceModel;

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
