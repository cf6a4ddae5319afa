#pragma once
// Hands written file ranges to the disk from a thread of its own. Starting
// the write-back of a large file can wait for the disk's queue as long as the
// writing itself takes; here that wait overlaps the run's other work, and the
// final sync finds most of the bytes on disk already.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

class TPosixWriteback {
 public:
  TPosixWriteback() = default;
  // Ranges not yet handed on are dropped: they are only a head start.
  ~TPosixWriteback();
  TPosixWriteback(const TPosixWriteback&) = delete;
  TPosixWriteback& operator=(const TPosixWriteback&) = delete;

  // Asks for bytes [from, from + length) of the open file fd to be written
  // back soon. The file is held through a descriptor of its own, so fd may be
  // closed, and the file renamed or removed, at once.
  void Start(int fd, int64_t from, int64_t length);
  // Closes fd from the thread. The last name of a large file gone, closing
  // its last descriptor frees its blocks, which takes as long as writing a
  // good part of them.
  void Close(int fd);

 private:
  struct TRange {
    int fd;
    int64_t from, length;  // length 0: only close fd
  };
  // False when the queue is full or closing: the caller keeps the descriptor.
  bool Queue(const TRange& range);
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<TRange> ranges_;
  bool stopping_ = false;
  std::thread worker_;  // started with the first range
};
