#pragma once

// The inner workings of Shared: one box per key per process, found through the registry. Callers
// use Shared (Shared.hpp); nothing here is meant to be used directly.

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/Base/JsonFwd.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Platform::detail {

// Where a key's value is stored beyond the process: an entry of the settings file, or a file of its
// own. Defined in the layer's sources.
class SharedStorage;

class SharedBoxBase : public std::enable_shared_from_this<SharedBoxBase> {
 public:
  SharedBoxBase(SharedKeyKind kind, std::string_view name, std::type_index type,
                std::shared_ptr<SharedStorage> storage);
  virtual ~SharedBoxBase();
  SharedBoxBase(const SharedBoxBase&) = delete;
  SharedBoxBase& operator=(const SharedBoxBase&) = delete;

  SharedKeyKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  std::type_index type() const { return type_; }

 protected:
  bool persistent() const { return storage_ != nullptr; }
  // Decodes the stored value with `decode`. False when nothing is stored, or when what is stored
  // cannot be read or decoded; such a file has then been kept aside and the failure logged.
  bool loadStored(const std::function<void(const Json&)>& decode);
  // Stores the value `encode` writes, unless a later version was stored already. Failures are
  // logged; the value in memory stays as it is.
  void saveStored(std::uint64_t version, const std::function<void(Json&)>& encode);

 public:
  // Writes at once what the storage still holds back (a file key with coalesced writes).
  void flushStored();

 private:
  SharedKeyKind kind_;
  std::string name_;
  std::type_index type_;
  std::shared_ptr<SharedStorage> storage_;
};

// Hands a change signal to the main actor.
void deliverOnMainActor(std::function<void()> job);
// Logs an observer that threw while being signalled.
void logObserverFailure(std::string_view keyName, const std::exception& error);

struct SharedBoxRequest {
  SharedKeyKind kind;
  std::string_view name;
  SharedFolder folder;
  std::filesystem::path (*locate)(std::string_view);
  std::type_index type;
  std::chrono::milliseconds writeDelay{0};
};

// The process's box for the key, made by `make` (given the key's storage) the first time.
// Throws std::logic_error when the key was opened before with another value type.
std::shared_ptr<SharedBoxBase> findOrMakeBox(
    const SharedBoxRequest& request,
    const std::function<std::shared_ptr<SharedBoxBase>(std::shared_ptr<SharedStorage>)>& make);

}  // namespace Platform::detail
