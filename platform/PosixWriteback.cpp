#include "platform/PosixWriteback.h"

#include <fcntl.h>
#include <unistd.h>

TPosixWriteback::~TPosixWriteback() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
  for (const TRange& range : ranges_) close(range.fd);
}

// Ranges waiting beyond this are not asked for: each holds a descriptor, and
// a disk that falls behind must not use up the process's descriptors.
constexpr size_t kRangesWaiting = 64;

void TPosixWriteback::Start(int fd, int64_t from, int64_t length) {
  if (length <= 0) return;
  const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own >= 0 && !Queue({own, from, length})) close(own);  // the final sync still covers it
}

void TPosixWriteback::Close(int fd) {
  if (!Queue({fd, 0, 0})) close(fd);
}

bool TPosixWriteback::Queue(const TRange& range) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (stopping_ || ranges_.size() >= kRangesWaiting) return false;
    ranges_.push_back(range);
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
  }
  wake_.notify_one();
  return true;
}

void TPosixWriteback::Work() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    wake_.wait(hold, [this] { return stopping_ || !ranges_.empty(); });
    if (stopping_) return;
    const TRange range = ranges_.front();
    ranges_.pop_front();
    hold.unlock();
    // A hint: failure changes nothing.
    if (range.length > 0) sync_file_range(range.fd, range.from, range.length, SYNC_FILE_RANGE_WRITE);
    close(range.fd);
    hold.lock();
  }
}
