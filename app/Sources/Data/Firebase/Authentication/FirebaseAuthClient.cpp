#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

#include <atomic>

namespace Vorna {

namespace {

class SharedStateAuthClient final : public FirebaseAuthClient {
 public:
  Platform::Async<std::optional<std::string>> currentUserID() const override {
    const Platform::Shared auth{SharedKeys::authState};
    const auto state = auth.value();
    if (!state || state->authenticationState == AuthenticationState::authenticating) {
      co_return std::nullopt;
    }
    // A user whose recovery code is not on this device is still signed in.
    const bool signedIn = state->authenticationState == AuthenticationState::authenticated || state->recoveryCode;
    if (!signedIn || state->user.userID.empty()) {
      co_return std::nullopt;
    }
    co_return state->user.userID;
  }
};

}  // namespace

Platform::Async<std::optional<std::string>> FirebaseAuthClient::recoveryCode() const {
  Platform::Shared auth{SharedKeys::authState};
  if (const auto state = auth.value(); state && state->recoveryCode && !state->recoveryCode->empty() &&
                                       *state->recoveryCode != "Error") {
    co_return state->recoveryCode;
  }
  auto asking = currentUserID();
  const auto userID = co_await std::move(asking);
  if (!userID) co_return std::nullopt;
  std::string code;
  try {
    code = KeychainHelper::getRecoveryCode(*userID);
  } catch (const std::exception& error) {
    Platform::Logger{"FirebaseAuthClient"}.error("Failed to load recovery code from Keychain: {}",
                                                 Platform::priv(std::string(error.what())));
    co_return std::nullopt;
  }
  if (code.empty()) co_return std::nullopt;
  auth.withLock([&code](std::optional<AuthState>& state) {
    if (state) state->recoveryCode = code;
  });
  co_return code;
}

Platform::Async<std::optional<std::string>> FirebaseAuthClient::email() const {
  auto asking = currentUserID();
  if (!co_await std::move(asking)) co_return std::nullopt;
  const Platform::Shared auth{SharedKeys::authState};
  const auto state = auth.value();
  if (!state || state->email.empty()) co_return std::nullopt;
  co_return state->email;
}

Platform::Async<void> FirebaseAuthClient::setRecoveryCode(std::string code) const {
  Platform::Shared auth{SharedKeys::authState};
  auth.withLock([&code](std::optional<AuthState>& state) {
    if (state && !state->user.userID.empty()) state->recoveryCode = std::move(code);
  });
  co_return;
}

Platform::Async<void> FirebaseAuthClient::startAuthStateListener() const {
  if (!listening_.exchange(true)) {
    Platform::Logger{"FirebaseAuthClient"}.debug("Listening for authentication state changes");
  }
  co_return;
}

Platform::Async<AuthState> FirebaseAuthClient::refreshAuthState() const {
  AuthState state = AuthState::signedOut();
  Platform::Shared auth{SharedKeys::authState};
  auth.withLock([&](std::optional<AuthState>& value) { value = state; });
  co_return state;
}

std::shared_ptr<FirebaseAuthClient> FirebaseAuthClient::live() { return std::make_shared<SharedStateAuthClient>(); }

FirebaseAuthClientKey::Value FirebaseAuthClientKey::liveValue() { return FirebaseAuthClient::live(); }

}  // namespace Vorna
