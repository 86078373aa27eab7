/*
 * Lends out write buffers and takes them back. Borrow hands over the most recently returned
 * writer, or makes one when none is idle, and the handle's destructor gives it to Return, which
 * empties it for the next borrower.
 */
#include "platform/net/WriterPool.h"

#include <cassert>

namespace orvane {

PooledWriter::PooledWriter(WriterPool& pool, std::unique_ptr<NetworkWriter> writer)
    : _pool(&pool), _writer(std::move(writer)) {}

// The source handle is left with a null writer, so its destructor returns nothing and the borrow
// is counted back once.
PooledWriter::PooledWriter(PooledWriter&& other) noexcept
    : _pool(other._pool), _writer(std::move(other._writer)) {}

PooledWriter::~PooledWriter() {
    if (_writer)
        _pool->Return(std::move(_writer));
}

WriterPool& WriterPool::Shared() {
    static WriterPool pool;
    return pool;
}

WriterPool::~WriterPool() {
    assert(_borrowed == 0 && "a pooled writer outlived its pool");
}

PooledWriter WriterPool::Borrow() {
    ++_borrowed;
    if (_idle.empty())
        return PooledWriter(*this, std::make_unique<NetworkWriter>());
    std::unique_ptr<NetworkWriter> writer = std::move(_idle.back());
    _idle.pop_back();
    return PooledWriter(*this, std::move(writer));
}

void WriterPool::Return(std::unique_ptr<NetworkWriter> writer) {
    --_borrowed;
    writer->Reset();
    _idle.push_back(std::move(writer));
}

} // namespace orvane
