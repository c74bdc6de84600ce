#pragma once
// Rows from a decoder handed to a second thread as they come, so that what is
// done with each row (dithering it, writing it) runs beside the decoding.
// Where no thread can be started, each row is done on the decoder's thread
// once it is complete: slower, the same result.

#include "PixelRows.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RowPipeline final : public PixelRows {
public:
    // consume(y, row) is called on the second thread for each row, in the
    // order the decoder asked for them; width words a row.
    RowPipeline(int width, std::function<void(long long y, std::uint32_t* row)> consume);
    // Stops the second thread; rows not yet consumed are dropped.
    ~RowPipeline() override;
    RowPipeline(const RowPipeline&) = delete;
    RowPipeline& operator=(const RowPipeline&) = delete;

    std::uint32_t* Row(long long y) override;
    // Hands over the last row and waits until every row is consumed; an
    // exception from consume is thrown here.
    void Finish();

private:
    void Consume_All();
    void Hand_Over();      // the row last given out is complete
    void Consume_Given();  // without a second thread: the row given out, now complete

    static constexpr long long Slots = 64;
    const std::size_t width_;
    std::function<void(long long, std::uint32_t*)> consume_;
    std::vector<std::uint32_t> rows_;  // Slots rows, used in turn
    std::vector<long long> ys_;
    std::vector<std::uint32_t> scratch_;  // for a decoder going on after consume failed

    std::mutex lock_;
    std::condition_variable changed_;
    long long given_ = 0;     // rows given out to the decoder
    long long handed_ = 0;    // of those, the complete ones
    long long consumed_ = 0;  // of those, the consumed ones
    bool ending_ = false;
    std::exception_ptr failure_;
    std::thread thread_;  // none where it could not be started
};
