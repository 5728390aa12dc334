/*
 * Runs the logic behind a page's service settings: reduce takes an action, changes the state and
 * may start an effect whose result comes back as another action. Text fields go from edit to
 * commit, where the value is trimmed, checked, written to app storage and read back. The service
 * key takes another path, through coroutines that call the keyring and answer with SecretRead or
 * SecretWritten. While a keyring write is under way, isWritingSecret holds off a second one. The
 * model status is asked for on appear and after a model setting has been stored.
 */
#include "app/Sources/Settings/ServiceSettings/ServiceSettingsFeature.hpp"

#include <algorithm>
#include <exception>

#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "app/Sources/Intelligence/OnDeviceModelRequest.hpp"
#include "app/Sources/Settings/ServiceSettings/ServiceSettingsCard.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

using Feature = ServiceSettingsFeature;
using Send = Platform::Send<Feature::Action>;
using KeyringCase = KeychainHelper::KeychainError::Case;

// Strips spaces, tabs and line breaks from both ends only; whitespace inside the text is left for
// the setting's check to judge.
std::string trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The stored text, or empty while the setting holds its default.
std::string storedText(const ServiceSetting& setting) {
  std::string value = Platform::Shared<std::string>(setting.key).value();
  // A value equal to the default counts as not set, so the field stays empty and the default shows
  // as its placeholder.
  return value == setting.defaultValue() ? std::string() : value;
}

bool isModelSetting(std::string_view name) {
  return name == OnDeviceModelKeys::onDeviceModelURL.name || name == OnDeviceModelKeys::onDeviceModel.name;
}

// Whether the item holds a key; a locked or unreachable keyring is an error, never "absent".
Feature::SecretRead readSecret(const std::string& item) {
  // The key itself is dropped at once; the call is made to learn whether it succeeds. The one
  // error that means "nothing saved" gives absent, and other failures give unread with their
  // description.
  try {
    (void)KeychainHelper::getApiKey(item);
    return {Feature::Secret::saved, std::nullopt};
  } catch (const KeychainHelper::KeychainError& error) {
    if (error.errorCase() == KeyringCase::noApiKey) return {Feature::Secret::absent, std::nullopt};
    return {Feature::Secret::unread, error.what()};
  } catch (const std::exception& error) {
    return {Feature::Secret::unread, error.what()};
  }
}

// The coroutines here take their arguments by value, since they may still be running after reduce
// has returned and a reference into the state could dangle.
Platform::Async<void> readingSecret(Send send, std::string item) {
  auto sending = send(readSecret(item));
  co_await std::move(sending);
}

// `secret` empty removes the item. The keyring calls block, so they run here, off the GUI thread.
Platform::Async<void> writingSecret(Send send, std::string item, std::string secret, Feature::Secret before) {
  Feature::SecretWritten written;
  try {
    if (secret.empty()) {
      KeychainHelper::remove(item);
      written.secret = Feature::Secret::absent;
    } else {
      KeychainHelper::save(item, secret);
      written.secret = Feature::Secret::saved;
    }
  } catch (const std::exception& error) {
    // After a failure the status goes back to what it was before the attempt: a replacement that
    // fails while a key is saved still reports saved, together with the error.
    written.secret = before;
    written.error = error.what();
  }
  std::fill(secret.begin(), secret.end(), '\0');
  auto sending = send(std::move(written));
  co_await std::move(sending);
}

Platform::Async<void> checkingModel(Send send, std::shared_ptr<Platform::LanguageModel> model) {
  auto asking = onDeviceModelInUse(std::move(model));
  // An empty result means that no model server answered; it is passed on as it is and turned into
  // text by reduce.
  std::optional<std::string> found = co_await std::move(asking);
  auto sending = send(Feature::ModelStatusRead{std::move(found)});
  co_await std::move(sending);
}

}  // namespace

Feature::State Feature::State::forPage(SettingsPage page) {
  State state;
  state.page = page;
  for (const ServiceSettingsCard& card : ServiceSettingsCard::forPage(page)) {
    for (const ServiceSetting& setting : card.settings) {
      std::string stored = storedText(setting);
      // Stored and shown text start out equal, so committing an untouched field writes nothing.
      state.fields.push_back({std::string(setting.name()), stored, stored, std::nullopt});
    }
    if (!card.keyringItem.empty()) state.keyringItem = std::string(card.keyringItem);
    state.showsModelStatus = state.showsModelStatus || card.showsModelStatus;
  }
  return state;
}

// Gives null for an unknown name. The pointer refers into fields and is valid only as long as that
// vector is not changed.
const Feature::Field* Feature::State::field(std::string_view name) const {
  const auto found = std::ranges::find(fields, name, &Field::name);
  return found == fields.end() ? nullptr : &*found;
}

Feature::Effect Feature::reduce(State& state, const Action& action) const {
  const auto fieldNamed = [&state](std::string_view name) -> Field* {
    const auto found = std::ranges::find(state.fields, name, &Field::name);
    return found == state.fields.end() ? nullptr : &*found;
  };
  const auto askModel = [this] { return Effect::run(&checkingModel, onDeviceModel()); };
  return std::visit(
      Platform::overloaded{
          [&](const Appeared&) {
            // A page with neither a keyring item nor a model status ends up merging an empty list.
            std::vector<Effect> effects;
            if (!state.keyringItem.empty()) effects.push_back(Effect::run(&readingSecret, state.keyringItem));
            if (state.showsModelStatus) effects.push_back(askModel());
            return Effect::merge(std::move(effects));
          },
          [&](const FieldEdited& edited) {
            if (Field* field = fieldNamed(edited.name)) {
              field->text = edited.text;
              // The old reason goes away with the next keystroke; the new text is not checked
              // until it is committed.
              field->refusal.reset();
            }
            return Effect::none();
          },
          [&](const FieldCommitted& committed) {
            Field* field = fieldNamed(committed.name);
            const auto setting = ServiceSettingsCard::setting(committed.name);
            if (field == nullptr || !setting) return Effect::none();
            const std::string value = trimmed(field->text);
            // Trimming comes first, so a field holding only spaces counts as emptied and skips the
            // check. A refused value leaves text and stored alone, which lets the user correct
            // what was typed.
            if (!value.empty()) {
              if (auto refusal = setting->refusal(value)) {
                field->refusal = std::move(refusal);
                return Effect::none();
              }
            }
            field->refusal.reset();
            field->text = value;
            if (value == field->stored) return Effect::none();
            // An empty field gives the reader its default again.
            Platform::Shared<std::string>(setting->key).set(value.empty() ? setting->defaultValue() : value);
            field->stored = storedText(*setting);
            field->text = field->stored;
            if (state.showsModelStatus && isModelSetting(committed.name)) {
              // With no status the view says that the server is being asked, so the answer for the
              // previous address or model does not linger.
              state.modelStatus.reset();
              return askModel();
            }
            return Effect::none();
          },
          [&](const FieldReverted& reverted) {
            if (Field* field = fieldNamed(reverted.name)) {
              field->text = field->stored;
              field->refusal.reset();
            }
            return Effect::none();
          },
          [&](const SecretRead& read) {
            state.secret = read.secret;
            state.secretError = read.error;
            return Effect::none();
          },
          [&](const SecretWritten& written) {
            state.isWritingSecret = false;
            state.secret = written.secret;
            state.secretError = written.error;
            // A failed write leaves the entry open, so the user can try again beside the error.
            if (!written.error) state.isReplacingSecret = false;
            return Effect::none();
          },
          [&](const ReplaceSecretTapped&) {
            state.isReplacingSecret = true;
            state.secretError.reset();
            return Effect::none();
          },
          [&](const SecretEntryCancelled&) {
            state.isReplacingSecret = false;
            return Effect::none();
          },
          [&](const SecretSubmitted& submitted) {
            std::string secret = trimmed(submitted.secret.text);
            // An empty entry must stop here, because writingSecret takes an empty secret as the
            // order to remove the saved one.
            if (secret.empty() || state.keyringItem.empty() || state.isWritingSecret) return Effect::none();
            state.isWritingSecret = true;
            state.secretError.reset();
            return Effect::run(&writingSecret, state.keyringItem, std::move(secret), state.secret);
          },
          [&](const RemoveSecretTapped&) {
            if (state.keyringItem.empty() || state.isWritingSecret) return Effect::none();
            state.isWritingSecret = true;
            state.secretError.reset();
            // The empty string is what makes writingSecret remove the item; the current status
            // goes along to be restored if that fails.
            return Effect::run(&writingSecret, state.keyringItem, std::string(), state.secret);
          },
          [&](const ModelStatusRead& read) {
            // The view picks its colour by this prefix, so the ready text must keep starting with
            // readyPrefix.
            state.modelStatus = read.model ? std::string(readyPrefix) + *read.model : std::string(noModelServer);
            return Effect::none();
          },
      },
      action);
}

}  // namespace Vorna
