/*
 * Passes decoded rows through a ring of slots to a consumer on a second thread. Asking for a row
 * declares the one given out before it complete, so the decoder must be done with a row before it
 * calls Row again, and Finish must follow the last. given_ belongs to the decoder's side alone,
 * while handed_, consumed_ and failure_ are shared under lock_. Without a thread, the same calls
 * consume each row in slot 0.
 */
#include "RowPipeline.h"

#include <system_error>

RowPipeline::RowPipeline(int width, std::function<void(long long, std::uint32_t*)> consume)
    : width_(std::size_t(width)), consume_(std::move(consume)), rows_(std::size_t(Slots) * width_),
      ys_(std::size_t(Slots)), scratch_(width_)
{
    try {
        thread_ = std::thread([this] { Consume_All(); });
    } catch (const std::system_error&) {
        // No thread to be had: each row is consumed here (Consume_Given).
    }
}

RowPipeline::~RowPipeline()
{
    {
        // Set under the lock, or the thread could test ending_, miss the notification and then
        // sleep on, leaving join waiting.
        const std::lock_guard<std::mutex> guard(lock_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void RowPipeline::Consume_Given()
{
    if (given_ == consumed_ || failure_)
        return;
    try {
        consume_(ys_[0], rows_.data());
    } catch (...) {
        // Kept for Finish to rethrow, so that no exception passes through the decoder that called
        // Row.
        failure_ = std::current_exception();
    }
    consumed_ = given_;
}

void RowPipeline::Hand_Over()
{
    {
        const std::lock_guard<std::mutex> guard(lock_);
        handed_ = given_;
    }
    changed_.notify_all();
}

std::uint32_t* RowPipeline::Row(long long y)
{
    if (!thread_.joinable()) {
        Consume_Given();
        if (failure_)
            return scratch_.data();  // the map has failed: the rest goes nowhere
        ys_[0] = y;
        ++given_;
        return rows_.data();
    }
    if (given_ > handed_)
        Hand_Over();
    std::unique_lock<std::mutex> guard(lock_);
    // With given_ at 64 and consumed_ at 0 the decoder waits, as slot 64 % 64 = 0 still holds the
    // first row; it is free once consumed_ is 1.
    changed_.wait(guard, [this] { return given_ - consumed_ < Slots || failure_; });
    if (failure_)
        return scratch_.data();  // the map has failed: the rest goes nowhere
    const std::size_t slot = std::size_t(given_ % Slots);
    ys_[slot] = y;
    ++given_;
    return rows_.data() + slot * width_;
}

void RowPipeline::Finish()
{
    if (!thread_.joinable()) {
        Consume_Given();
        if (failure_)
            std::rethrow_exception(failure_);
        return;
    }
    if (given_ > handed_)
        Hand_Over();
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return consumed_ == handed_ || failure_; });
    if (failure_)
        std::rethrow_exception(failure_);
}

void RowPipeline::Consume_All()
{
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return consumed_ < handed_ || ending_; });
        if (ending_)
            return;  // finished, or the decoding failed: what is left goes nowhere
        const std::size_t slot = std::size_t(consumed_ % Slots);
        // consume_ runs unlocked so that the decoder can fill other slots meanwhile; this one is
        // not reused until consumed_ counts it.
        guard.unlock();
        try {
            consume_(ys_[slot], rows_.data() + slot * width_);
        } catch (...) {
            guard.lock();
            failure_ = std::current_exception();
            changed_.notify_all();
            return;
        }
        guard.lock();
        ++consumed_;
        changed_.notify_all();
    }
}
