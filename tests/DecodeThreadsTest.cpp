// Pictures decoded on several threads at once, as the converter does: the
// JPEG decoder reports a scan cut short only by a warning, and that warning
// must stop the decode it belongs to and no other. A wrong result here
// depends on how the threads happen to meet; the test command also runs this
// test built with ThreadSanitizer, which reports any state the decodes share
// without a lock however they meet.

#include "PictureFixtures.h"
#include "PictureReader.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(DecodeThreadsTest, EachDecodeSeesItsOwnWarnings)
{
    TempFolder folder;
    const Bytes jpeg = Jpeg_File(JpegProcess::Baseline, 300, 300);
    const std::filesystem::path whole = folder / "whole.jpg", cut = folder / "cut.jpg";
    Write_Bytes(whole, jpeg);
    Write_Bytes(cut, Bytes(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() * 6 / 10)));

    std::atomic<int> wrong{0};
    auto decode = [&](const std::filesystem::path& path, bool loads) {
        for (int i = 0; i < 40; ++i) {
            try {
                Read_Picture(path);
                wrong += !loads;  // a cut JPEG taken as whole: its lost rows made up
            } catch (const FileError&) {
                wrong += loads;  // a whole JPEG refused for another's warning
            }
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(decode, cut, false);
    threads.emplace_back(decode, whole, true);
    threads.emplace_back(decode, cut, false);
    decode(whole, true);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
