#pragma once

#include <leveldb/env.h>

#include <memory>
#include <string>

namespace Platform::CloudTesting {

// The file system as a power loss leaves it: bytes a store wrote reach its files only when it syncs
// them; whatever it wrote since its last sync is gone once the file closes. Closing a store on it
// is pulling the plug at that moment.
class PowerLossEnvironment final : public leveldb::EnvWrapper {
 public:
  PowerLossEnvironment() : leveldb::EnvWrapper(leveldb::Env::Default()) {}

  leveldb::Status NewWritableFile(const std::string& name, leveldb::WritableFile** result) override {
    return wrap(target()->NewWritableFile(name, result), result);
  }
  leveldb::Status NewAppendableFile(const std::string& name, leveldb::WritableFile** result) override {
    return wrap(target()->NewAppendableFile(name, result), result);
  }

 private:
  class File final : public leveldb::WritableFile {
   public:
    explicit File(leveldb::WritableFile* file) : file_(file) {}
    leveldb::Status Append(const leveldb::Slice& data) override {
      unsynced_.append(data.data(), data.size());
      return leveldb::Status::OK();
    }
    leveldb::Status Flush() override { return leveldb::Status::OK(); }
    leveldb::Status Sync() override {
      auto status = file_->Append(unsynced_);
      unsynced_.clear();
      return status.ok() ? file_->Sync() : status;
    }
    leveldb::Status Close() override {
      unsynced_.clear();
      return file_->Close();
    }

   private:
    std::unique_ptr<leveldb::WritableFile> file_;
    std::string unsynced_;
  };

  static leveldb::Status wrap(leveldb::Status status, leveldb::WritableFile** result) {
    if (status.ok()) {
      *result = std::make_unique<File>(*result).release();
    }
    return status;
  }
};

}  // namespace Platform::CloudTesting
