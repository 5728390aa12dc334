/*
 * Keeps the fake service's accounts, tokens, mails, objects, faults and counters in plain
 * containers behind one mutex. Methods that touch this changing state lock it themselves and
 * return copies, so a result is a snapshot that later calls don't alter. The uid ties the parts
 * together: a refresh token maps to one, an ID token carries one, and both are checked against
 * users_ when used. A session runs through addUser, signIn, issueTokens, then verifyIDToken and
 * refresh. The mutex is not recursive, so public methods don't call each other's locking code;
 * shared steps sit in private helpers that expect the lock to be held.
 */
#include "platform/CloudTestServer/CloudTestState.hpp"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "platform/Base/Format.hpp"
#include "platform/Crypto/Base64.hpp"
#include "platform/Crypto/SecureRandom.hpp"

namespace Platform {
namespace {

// The argument counts random bytes, not characters: base64 turns each 3 bytes into 4 characters,
// so 6 bytes give 8 and 24 give 32.
std::string randomStateText(std::size_t bytes) {
  std::vector<std::uint8_t> buffer(bytes);
  SecureRandom::fill(SecureRandom::systemSource(), buffer);
  return Base64::encodeURL(buffer);
}

// Token times are whole seconds, as the tokens carry them.
Date wholeSeconds(Date date) { return Date::fromTimeIntervalSince1970(std::floor(date.timeIntervalSince1970())); }

}  // namespace

CloudTestState::CloudTestState() : CloudTestState(Options{}) {}

CloudTestState::CloudTestState(Options options) : options_(std::move(options)), signingKey_(randomStateText(32)) {}

// Needs no lock, because options_ is const. Other methods call the same clock while holding
// mutex_, so a clock passed in the options must not call back into a locking method of this state,
// or it would deadlock.
Date CloudTestState::now() const { return nowLocked(); }

CloudTestUser CloudTestState::addUser(std::string email, std::string password) {
  const std::lock_guard lock(mutex_);
  // The map is keyed by uid, so finding an e-mail means a scan. The comparison is exact, including
  // upper and lower case.
  for (const auto& [uid, user] : users_) {
    if (user.email == email) throw std::invalid_argument("an account with this e-mail exists");
  }
  CloudTestUser user;
  // The counter alone keeps uids distinct within this state. The map sorts them as text, so
  // "fake-uid-10-" comes before "fake-uid-2-" and users() does not list accounts in the order they
  // were added.
  user.uid = fmt::format("fake-uid-{}-{}", nextUser_++, randomStateText(6));
  user.email = std::move(email);
  user.password = std::move(password);
  user.created = nowLocked();
  user.lastLogin = user.created;
  users_.emplace(user.uid, user);
  return user;
}

std::optional<CloudTestUser> CloudTestState::user(std::string_view uid) const {
  const std::lock_guard lock(mutex_);
  const auto found = users_.find(uid);
  if (found == users_.end()) return std::nullopt;
  return found->second;
}

std::optional<CloudTestUser> CloudTestState::userByEmail(std::string_view email) const {
  const std::lock_guard lock(mutex_);
  for (const auto& [uid, user] : users_) {
    if (user.email == email) return user;
  }
  return std::nullopt;
}

std::vector<CloudTestUser> CloudTestState::users() const {
  const std::lock_guard lock(mutex_);
  std::vector<CloudTestUser> all;
  for (const auto& [uid, user] : users_) all.push_back(user);
  return all;
}

// An unknown e-mail changes nothing. Refresh tokens stay stored while the account is disabled, so
// they work again once it is enabled.
void CloudTestState::setDisabled(std::string_view email, bool disabled) {
  const std::lock_guard lock(mutex_);
  for (auto& [uid, user] : users_) {
    if (user.email == email) user.disabled = disabled;
  }
}

void CloudTestState::removeUser(std::string_view uid) {
  const std::lock_guard lock(mutex_);
  if (const auto found = users_.find(uid); found != users_.end()) users_.erase(found);
  // Tokens are the keys and uids the values, so the whole map is searched. ID tokens need no such
  // step: verifyIDToken looks the uid up and fails.
  std::erase_if(refreshTokens_, [&](const auto& entry) { return entry.second == uid; });
}

void CloudTestState::setEnumerationProtection(bool on) {
  const std::lock_guard lock(mutex_);
  enumerationProtection_ = on;
}

bool CloudTestState::enumerationProtection() const {
  const std::lock_guard lock(mutex_);
  return enumerationProtection_;
}

std::variant<CloudTestUser, CloudTestState::SignInRefusal> CloudTestState::signIn(std::string_view email,
                                                                                  std::string_view password) {
  const std::lock_guard lock(mutex_);
  for (auto& [uid, user] : users_) {
    if (user.email != email) continue;
    // The password is checked before the disabled flag, so a disabled account answers
    // USER_DISABLED only to someone who gave the right password.
    if (user.password != password) {
      return SignInRefusal{enumerationProtection_ ? "INVALID_LOGIN_CREDENTIALS" : "INVALID_PASSWORD"};
    }
    if (user.disabled) return SignInRefusal{"USER_DISABLED"};
    // Set before the copy is returned, so the caller sees the new login time too.
    user.lastLogin = nowLocked();
    return user;
  }
  return SignInRefusal{enumerationProtection_ ? "INVALID_LOGIN_CREDENTIALS" : "EMAIL_NOT_FOUND"};
}

CloudTestState::Tokens CloudTestState::issueTokens(const CloudTestUser& user) {
  const std::lock_guard lock(mutex_);
  Tokens tokens{signedIDToken(user), randomStateText(24), options_.tokenLifetime};
  refreshTokens_.emplace(tokens.refreshToken, user.uid);
  return tokens;
}

std::string CloudTestState::signedIDToken(const CloudTestUser& user) {
  // Rounding down comes before adding the lifetime: issued at 1000.7 with 3600 seconds, a token
  // carries 1000 and 4600 and so lasts 3599.3 seconds.
  const Date issued = wholeSeconds(nowLocked());
  const CloudTestIDToken claims{user.uid, user.email, issued,
                                issued.addingTimeInterval(static_cast<double>(options_.tokenLifetime.count())),
                                nextTokenSerial_++};
  return claims.sign(signingKey_);
}

std::variant<CloudTestState::Tokens, CloudTestState::SignInRefusal> CloudTestState::refresh(
    std::string_view refreshToken) {
  const std::lock_guard lock(mutex_);
  // Counted before any check, so refused refreshes count as well.
  ++refreshes_;
  const auto token = refreshTokens_.find(refreshToken);
  if (token == refreshTokens_.end()) return SignInRefusal{"INVALID_REFRESH_TOKEN"};
  const auto user = users_.find(token->second);
  if (user == users_.end()) return SignInRefusal{"USER_NOT_FOUND"};
  if (user->second.disabled) return SignInRefusal{"USER_DISABLED"};
  // As the token service does, the refresh token stays the same; only the ID token is new.
  return Tokens{signedIDToken(user->second), std::string(refreshToken), options_.tokenLifetime};
}

std::optional<CloudTestIDToken> CloudTestState::verifyIDToken(std::string_view token) const {
  // The signature check uses only the const key, so it runs before the lock is taken.
  auto claims = CloudTestIDToken::verify(token, signingKey_);
  if (!claims) return std::nullopt;
  const std::lock_guard lock(mutex_);
  // A token is already refused at the exact moment it expires. The serial test is how
  // expireIDTokens() takes effect.
  if (claims->expiresAt <= nowLocked() || claims->serial < firstValidSerial_) return std::nullopt;
  const auto user = users_.find(claims->uid);
  if (user == users_.end() || user->second.disabled) return std::nullopt;
  return claims;
}

void CloudTestState::expireIDTokens() {
  const std::lock_guard lock(mutex_);
  // Moves a threshold instead of tracking tokens: after serials 1 to 3 the next is 4, so 1 to 3
  // now fail the check and the token with serial 4 passes.
  firstValidSerial_ = nextTokenSerial_;
}

void CloudTestState::revokeRefreshToken(std::string_view refreshToken) {
  const std::lock_guard lock(mutex_);
  // Erases through the iterator because erasing by string_view needs C++23. An unknown token is
  // ignored.
  if (const auto found = refreshTokens_.find(refreshToken); found != refreshTokens_.end()) refreshTokens_.erase(found);
}

void CloudTestState::revokeRefreshTokens(std::string_view uid) {
  const std::lock_guard lock(mutex_);
  std::erase_if(refreshTokens_, [&](const auto& entry) { return entry.second == uid; });
}

std::size_t CloudTestState::refreshCount() const {
  const std::lock_guard lock(mutex_);
  return refreshes_;
}

void CloudTestState::sendMail(CloudTestMail mail) {
  const std::lock_guard lock(mutex_);
  outbox_.push_back(std::move(mail));
}

std::vector<CloudTestMail> CloudTestState::outbox() const {
  const std::lock_guard lock(mutex_);
  return outbox_;
}

void CloudTestState::putObject(std::string path, CloudTestObject object) {
  const std::lock_guard lock(mutex_);
  const auto existing = objects_.find(path);
  // The caller's generation is overwritten: a new path gets 1, and replacing it gives 2. After
  // removeObject the path starts at 1 again.
  object.generation = existing == objects_.end() ? 1 : existing->second.generation + 1;
  object.updated = nowLocked();
  objects_.insert_or_assign(std::move(path), std::move(object));
}

std::optional<CloudTestObject> CloudTestState::object(std::string_view path) const {
  const std::lock_guard lock(mutex_);
  const auto found = objects_.find(path);
  if (found == objects_.end()) return std::nullopt;
  return found->second;
}

bool CloudTestState::removeObject(std::string_view path) {
  const std::lock_guard lock(mutex_);
  const auto found = objects_.find(path);
  if (found == objects_.end()) return false;
  objects_.erase(found);
  return true;
}

std::vector<std::string> CloudTestState::objectPaths() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  for (const auto& [path, object] : objects_) paths.push_back(path);
  return paths;
}

void CloudTestState::fault(std::string path, CloudTestFault fault, int count) {
  if (count <= 0) return;
  const std::lock_guard lock(mutex_);
  // Appends to the path's queue: fault A with count 2, then B with count 1, answers A, A, B.
  faults_[std::move(path)].push_back({fault, count});
}

std::optional<CloudTestFault> CloudTestState::takeFault(std::string_view path) {
  const std::lock_guard lock(mutex_);
  const auto found = faults_.find(path);
  if (found == faults_.end() || found->second.empty()) return std::nullopt;
  auto& pending = found->second.front();
  // Copied first, because the erase below destroys the entry that pending refers to.
  const CloudTestFault fault = pending.fault;
  if (--pending.remaining == 0) found->second.erase(found->second.begin());
  // Drops the path once its queue is empty, so used-up paths don't pile up in the map.
  if (found->second.empty()) faults_.erase(found);
  return fault;
}

void CloudTestState::countRequest(std::string_view method) {
  const std::lock_guard lock(mutex_);
  // Looks up by string_view first, so a string is built only for a method's first request.
  const auto found = requestCounts_.find(method);
  if (found == requestCounts_.end()) requestCounts_.emplace(std::string(method), 1);
  else found->second += 1;
}

std::map<std::string, std::size_t, std::less<>> CloudTestState::requestCounts() const {
  const std::lock_guard lock(mutex_);
  return requestCounts_;
}

std::size_t CloudTestState::requestCount(std::string_view method) const {
  const std::lock_guard lock(mutex_);
  const auto found = requestCounts_.find(method);
  return found == requestCounts_.end() ? 0 : found->second;
}

void CloudTestState::resetRequestCounts() {
  const std::lock_guard lock(mutex_);
  requestCounts_.clear();
}

}  // namespace Platform
