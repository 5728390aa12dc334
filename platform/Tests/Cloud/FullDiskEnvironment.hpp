#pragma once

#include <leveldb/env.h>

#include <atomic>
#include <memory>
#include <string>

namespace Platform::CloudTesting {

// A file system that can fill up and free again: while full, every byte a store appends to one
// of its files is refused as the kernel refuses it ("No space left on device"); what was written
// before stays. Files opened while the disk had room refuse as well once it is full.
class FullDiskEnvironment final : public leveldb::EnvWrapper {
 public:
  FullDiskEnvironment() : leveldb::EnvWrapper(leveldb::Env::Default()) {}

  void fill() { full_->store(true); }
  void free() { full_->store(false); }
  bool isFull() const { return full_->load(); }
  // How many writes it refused since it was made.
  int refusals() const { return refusals_->load(); }

  leveldb::Status NewWritableFile(const std::string& name, leveldb::WritableFile** result) override {
    if (isFull()) return refuse(name);
    return wrap(target()->NewWritableFile(name, result), result);
  }
  leveldb::Status NewAppendableFile(const std::string& name, leveldb::WritableFile** result) override {
    if (isFull()) return refuse(name);
    return wrap(target()->NewAppendableFile(name, result), result);
  }

 private:
  static leveldb::Status noSpace(const std::string& name) {
    return leveldb::Status::IOError(name, "No space left on device");
  }

  class File final : public leveldb::WritableFile {
   public:
    File(leveldb::WritableFile* file, std::shared_ptr<const std::atomic<bool>> full,
         std::shared_ptr<std::atomic<int>> refusals)
        : file_(file), full_(std::move(full)), refusals_(std::move(refusals)) {}
    leveldb::Status Append(const leveldb::Slice& data) override {
      if (!full_->load()) return file_->Append(data);
      refusals_->fetch_add(1);
      return noSpace("append");
    }
    leveldb::Status Flush() override { return file_->Flush(); }
    leveldb::Status Sync() override { return file_->Sync(); }
    leveldb::Status Close() override { return file_->Close(); }

   private:
    std::unique_ptr<leveldb::WritableFile> file_;
    std::shared_ptr<const std::atomic<bool>> full_;
    std::shared_ptr<std::atomic<int>> refusals_;
  };
  leveldb::Status refuse(const std::string& name) const {
    refusals_->fetch_add(1);
    return noSpace(name);
  }

  leveldb::Status wrap(leveldb::Status status, leveldb::WritableFile** result) const {
    if (status.ok()) {
      *result = std::make_unique<File>(*result, full_, refusals_).release();
    }
    return status;
  }

  std::shared_ptr<std::atomic<bool>> full_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<int>> refusals_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace Platform::CloudTesting
