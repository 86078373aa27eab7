#pragma once

#include "platform/net/NetworkWriter.h"

#include <memory>
#include <vector>

namespace orvane {

class WriterPool;

// A writer borrowed from a WriterPool; it goes back, emptied, when the handle is destroyed.
class PooledWriter {
public:
    PooledWriter(PooledWriter&& other) noexcept;
    PooledWriter& operator=(PooledWriter&&) = delete;
    PooledWriter(const PooledWriter&) = delete;
    ~PooledWriter();

    NetworkWriter& operator*() const { return *_writer; }
    NetworkWriter* operator->() const { return _writer.get(); }

private:
    friend class WriterPool;
    PooledWriter(WriterPool& pool, std::unique_ptr<NetworkWriter> writer);

    WriterPool* _pool;
    std::unique_ptr<NetworkWriter> _writer;
};

// Write buffers for senders: borrow one, write a message, hand its bytes over, let it go back.
// A returned writer keeps its capacity, so in steady state a send allocates no buffer.
//
// Main thread only (senders run there). Every borrowed writer must be back before the pool dies.
//
//   PooledWriter writer = pool.Borrow();
//   writer->WriteString(patientName);
//   Send(writer->Data());
class WriterPool {
public:
    // The process's pool, which the networked components' senders and the library borrow from, on
    // the process's one main thread (scenes of one process share it, so they share that thread).
    static WriterPool& Shared();

    WriterPool() = default;
    WriterPool(const WriterPool&) = delete;
    WriterPool& operator=(const WriterPool&) = delete;
    ~WriterPool();

    PooledWriter Borrow();
    // Writers waiting to be borrowed.
    std::size_t Idle() const { return _idle.size(); }

private:
    friend class PooledWriter;
    void Return(std::unique_ptr<NetworkWriter> writer);

    std::vector<std::unique_ptr<NetworkWriter>> _idle;
    std::size_t _borrowed = 0;
};

} // namespace orvane
