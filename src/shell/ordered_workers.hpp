#pragma once
// Chunks of work done on several threads and finished in the order they were
// handed over: the frame of every batch that streams through its data (the
// points of a conversion, the features of a GIS dataset). A bounded ring of
// chunks keeps memory flat however much streams through; the calling thread
// fills the next free chunk while worker threads process the others, and one
// thread at a time finishes (writes) the oldest processed chunk.
//
//   struct Chunk { std::vector<Point> points; std::string text; };
//   OrderedWorkers<Chunk> work(threads, false,
//       [&](Chunk& c) { Convert(c); },        // any thread, concurrently
//       [&](Chunk& c) { Write(c.text); });    // one at a time, in order
//   while (more) { Fill(work.Next()); work.Submit(work.Next().points.size() >= kWorth); }
//   work.Drain();
//
// Threads start with the first chunk worth them (Submit's enoughWork), so a
// small batch never starts any and is processed where it is handed over.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace prisk {

// At most this many threads for one batch, whatever the processor count.
inline constexpr unsigned kMostWorkerThreads = 8;

// The threads of a batch: `requested` (at most kMostWorkerThreads), or for 0
// one per processor.
inline unsigned WorkerThreadCount(unsigned requested) {
  if (requested != 0) return std::min(requested, kMostWorkerThreads);
  return std::clamp(std::thread::hardware_concurrency(), 1U, kMostWorkerThreads);
}

template <class Chunk>
class OrderedWorkers {
 public:
  using Step = std::function<void(Chunk&)>;

  // threads: as WorkerThreadCount (1: everything on the calling thread).
  // process: called on any thread, for different chunks at once; it must
  // touch nothing but its chunk and what it only reads. finish: called for
  // one chunk at a time, in the order the chunks were submitted; on the
  // calling thread alone when finishOnCaller (it may touch windows), else
  // by whichever thread processed the oldest chunk last.
  OrderedWorkers(unsigned threads, bool finishOnCaller, Step process, Step finish)
      : threadCount_(WorkerThreadCount(threads)),
        finishOnCaller_(finishOnCaller),
        process_(std::move(process)),
        finish_(std::move(finish)),
        // One chunk per thread being processed, one being filled and one
        // being finished.
        ring_(threadCount_ > 1 ? threadCount_ + 2 : 1) {}

  // Stops the workers; chunks not yet finished are dropped.
  ~OrderedWorkers() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    workReady_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  OrderedWorkers(const OrderedWorkers&) = delete;
  OrderedWorkers& operator=(const OrderedWorkers&) = delete;

  // The chunk to fill before the next Submit (the same one until then):
  // when every chunk of the ring is in use, older ones are processed and
  // finished first. Its contents are those it had when last used.
  Chunk& Next() {
    const long ring = static_cast<long>(ring_.size());
    if (workers_.empty()) {
      if (submitted_ - finished_ == ring) {
        FinishOne(Oldest());
        ++finished_;
      }
    } else {
      std::unique_lock lock(mutex_);
      while (submitted_ - finished_ == ring) Help(lock);
    }
    return ring_[static_cast<std::size_t>(submitted_ % ring)].chunk;
  }

  // Hands over the chunk Next() gave. enoughWork: whether it is worth
  // starting the threads for (until one is, chunks are processed here).
  void Submit(bool enoughWork) {
    Slot& slot = ring_[static_cast<std::size_t>(submitted_ % static_cast<long>(ring_.size()))];
    if (workers_.empty() && threadCount_ > 1 && enoughWork) StartWorkers();
    if (workers_.empty()) {
      process_(slot.chunk);
      slot.done = true;
      ++submitted_;
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      slot.done = false;
      if (queueHead_ == queue_.size()) {
        queue_.clear();
        queueHead_ = 0;
      }
      queue_.push_back(&slot);
      ++submitted_;
    }
    workReady_.notify_one();
  }

  // Processes and finishes every chunk submitted.
  void Drain() {
    if (workers_.empty()) {
      while (finished_ < submitted_) {
        FinishOne(Oldest());
        ++finished_;
      }
      return;
    }
    std::unique_lock lock(mutex_);
    while (finished_ < submitted_) Help(lock);
  }

 private:
  struct Slot {
    Chunk chunk;
    bool done = false;  // processed, waiting to be finished (guarded by mutex_ while workers run)
  };

  Slot& Oldest() { return ring_[static_cast<std::size_t>(finished_ % static_cast<long>(ring_.size()))]; }

  void FinishOne(Slot& slot) {
    finish_(slot.chunk);
    slot.done = false;
  }

  void StartWorkers() {
    try {
      // The calling thread processes too, while it waits for a free chunk.
      workers_.reserve(threadCount_ - 1);
      for (unsigned i = 1; i < threadCount_; ++i) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // No more threads to be had: those started share the work, or the
      // calling thread works alone.
    }
    if (workers_.empty()) threadCount_ = 1;
  }

  // With the lock held, after a chunk is done: finishes the done chunks at
  // the head of the ring unless another thread is finishing.
  void FinishDone(std::unique_lock<std::mutex>& lock) {
    while (!finishing_ && !stopping_ && Oldest().done) {
      finishing_ = true;
      Slot& slot = Oldest();
      lock.unlock();
      // What finish touches belongs to this thread alone until finishing_
      // is cleared.
      finish_(slot.chunk);
      lock.lock();
      slot.done = false;
      ++finished_;
      finishing_ = false;
      changed_.notify_all();
    }
  }

  // With the lock held: processes a queued chunk, or finishes the oldest
  // chunk when it is done and this thread may, or else waits for either.
  void Help(std::unique_lock<std::mutex>& lock) {
    if (queueHead_ < queue_.size()) {
      Slot& slot = *queue_[queueHead_++];
      lock.unlock();
      process_(slot.chunk);
      lock.lock();
      slot.done = true;
      FinishDone(lock);
      return;
    }
    if (!finishing_ && Oldest().done) {
      FinishDone(lock);
      return;
    }
    changed_.wait(lock);
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      workReady_.wait(lock, [this] { return stopping_ || queueHead_ < queue_.size(); });
      if (stopping_) return;
      Slot& slot = *queue_[queueHead_++];
      lock.unlock();
      process_(slot.chunk);
      lock.lock();
      slot.done = true;
      if (!finishOnCaller_) FinishDone(lock);
      changed_.notify_all();
    }
  }

  unsigned threadCount_;
  const bool finishOnCaller_;
  Step process_;
  Step finish_;
  std::vector<Slot> ring_;
  long submitted_ = 0;  // chunks handed over (calling thread only)
  // Guarded by mutex_ while workers run.
  long finished_ = 0;
  bool finishing_ = false;  // a thread is finishing the oldest chunk

  std::mutex mutex_;
  std::condition_variable workReady_, changed_;
  std::vector<Slot*> queue_;  // chunks waiting for a worker, oldest first
  std::size_t queueHead_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace prisk
