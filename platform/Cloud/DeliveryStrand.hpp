#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Platform::Cloud {

// One thread that runs posted jobs in order: the database's callbacks run here, never inside a
// call of ours, and one at a time.
class DeliveryStrand {
 public:
  DeliveryStrand();
  ~DeliveryStrand();  // runs what is posted, then stops
  DeliveryStrand(const DeliveryStrand&) = delete;
  DeliveryStrand& operator=(const DeliveryStrand&) = delete;

  void post(std::function<void()> job);
  // Blocks until every job posted before the call has run (at once on the strand itself).
  void drain() const;
  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void run();

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  std::uint64_t posted_ = 0;
  std::uint64_t done_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace Platform::Cloud
