// JPEGs of every coding process, cut at every length: each cut is refused,
// except where only the end-of-image marker is missing, which loads with
// exactly the pixels of the whole file. The library goes on over missing
// data with grey or zeros and at most a warning, so this is where made-up
// pixels would show.

#include "DecodeFailure.h"
#include "PictureFixtures.h"
#include "PictureReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

struct Process {
    const char* name;
    JpegProcess process;
    bool loadsWithoutEndMarker;  // arithmetic coding cannot tell that case from a cut
};

void PrintTo(const Process& process, std::ostream* out)
{
    *out << process.name;
}

class JpegCutTest : public testing::TestWithParam<Process> {};

TEST_P(JpegCutTest, EveryCutIsRefusedOrWholeWithOnlyTheEndMarkerMissing)
{
    const Bytes whole = Jpeg_File(GetParam().process, 24, 16);
    const DecodedBytes reference = Decode_Bytes(whole);
    ASSERT_EQ(reference.refusal, "");
    ASSERT_EQ(whole[whole.size() - 2], 0xFF);
    ASSERT_EQ(whole[whole.size() - 1], 0xD9);

    int accepted = 0;
    // From the third byte on: shorter, the file is not told as a JPEG at all.
    for (std::size_t length = 3; length < whole.size(); ++length) {
        SCOPED_TRACE(testing::Message() << "cut to " << length << " of " << whole.size());
        const DecodedBytes cut =
            Decode_Bytes(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
        if (!cut.refusal.empty()) {
            EXPECT_EQ(cut.refusal, EndsEarly);
            continue;
        }
        ++accepted;
        EXPECT_GE(length, whole.size() - 2) << "a cut before the end marker was taken as whole";
        EXPECT_TRUE(cut.pixels == reference.pixels) << "a cut picture shows other pixels";
    }
    EXPECT_EQ(accepted, GetParam().loadsWithoutEndMarker ? 2 : 0);
}

// The segments of a JPEG from its first SOS on: each scan is its SOS marker
// segment and the entropy-coded data that follows, up to the next marker.
std::vector<std::pair<std::size_t, std::size_t>> Scans(const Bytes& file)
{
    std::vector<std::pair<std::size_t, std::size_t>> scans;
    for (std::size_t at = 2; at + 3 < file.size();) {
        if (file[at] != 0xFF) {
            ++at;
            continue;
        }
        const std::uint8_t marker = file[at + 1];
        if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7)) {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        if (marker == 0xD9)
            break;
        const std::size_t length = (std::size_t(file[at + 2]) << 8) | file[at + 3];
        if (marker == 0xDA)
            scans.emplace_back(at, 0);
        else if (!scans.empty() && scans.back().second == 0)
            scans.back().second = at;
        at += 2 + length;
    }
    const std::size_t end = file.size() - 2;
    for (auto& scan : scans)
        if (scan.second == 0)
            scan.second = end;
    // Scans ending where the next one starts: fill in the ends left open.
    for (std::size_t i = 0; i + 1 < scans.size(); ++i)
        scans[i].second = std::min(scans[i].second, scans[i + 1].first);
    return scans;
}

TEST(JpegScans, ProgressiveJpegWithAnyOneScanRemovedIsRefused)
{
    const Bytes whole = Jpeg_File(JpegProcess::Progressive, 24, 16);
    const auto scans = Scans(whole);
    ASSERT_GE(scans.size(), 6u);
    for (std::size_t i = 0; i < scans.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "without scan " << i);
        Bytes file(whole.begin(), whole.begin() + std::ptrdiff_t(scans[i].first));
        file.insert(file.end(), whole.begin() + std::ptrdiff_t(scans[i].second), whole.end());
        EXPECT_EQ(Decode_Bytes(file).refusal, Damaged);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryProcess, JpegCutTest,
    testing::Values(Process{"Baseline", JpegProcess::Baseline, true},
                    Process{"RestartMarkers", JpegProcess::Restarts, true},
                    Process{"ScanPerComponent", JpegProcess::ScanPerComponent, true},
                    Process{"Progressive", JpegProcess::Progressive, true},
                    Process{"Arithmetic", JpegProcess::Arithmetic, false}),
    [](const testing::TestParamInfo<Process>& info) { return info.param.name; });

}  // namespace
