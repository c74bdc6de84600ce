// JPEGs of every coding process, cut at every length: each cut is refused,
// except where only the end-of-image marker is missing from a file that shows
// where it ends without it, which loads with exactly the pixels of the whole
// file. The library goes on over missing
// data with grey or zeros and at most a warning, so this is where made-up
// pixels would show.

#include "Refusal.h"
#include "PictureFixtures.h"
#include "PictureReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {

struct Process {
    const char* name;
    JpegProcess process;
    // Arithmetic coding, and a progression that may stop after any scan,
    // cannot tell that case from a cut.
    bool loadsWithoutEndMarker;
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

// One scan's header: its components and the coefficients and bits it codes.
struct ScanHeader {
    std::vector<int> components;
    int first = 0, last = 0, high = 0, low = 0;  // Ss, Se, Ah, Al
};

ScanHeader Scan_Header(const Bytes& file, std::size_t sos)
{
    ScanHeader scan;
    const std::size_t count = file[sos + 4];
    for (std::size_t i = 0; i < count; ++i)
        scan.components.push_back(file[sos + 5 + 2 * i]);
    const std::size_t tail = sos + 5 + 2 * count;
    scan.first = file[tail];
    scan.last = file[tail + 1];
    scan.high = file[tail + 2] >> 4;
    scan.low = file[tail + 2] & 0x0F;
    return scan;
}

// Whether a later scan refines the bits that this one codes: the library then
// warns that the progression is broken when this one is missing.
bool Refined_Later(const std::vector<ScanHeader>& scans, std::size_t index)
{
    const ScanHeader& scan = scans[index];
    for (std::size_t j = index + 1; j < scans.size(); ++j) {
        const ScanHeader& later = scans[j];
        const bool sameComponent =
            std::find_first_of(later.components.begin(), later.components.end(),
                               scan.components.begin(),
                               scan.components.end()) != later.components.end();
        if (sameComponent && later.first <= scan.last && scan.first <= later.last &&
            later.high == scan.low)
            return true;
    }
    return false;
}

// A scan missing from the middle of a progression is refused; the last scans,
// which nothing refines, may be left out by an encoder that stops early, and
// the picture is read as the library reads it.
TEST(JpegScans, ProgressiveJpegWithAScanThatALaterOneRefinesRemovedIsRefused)
{
    const Bytes whole = Jpeg_File(JpegProcess::Progressive, 24, 16);
    const auto scans = Scans(whole);
    ASSERT_GE(scans.size(), 6u);
    std::vector<ScanHeader> headers;
    for (const auto& scan : scans)
        headers.push_back(Scan_Header(whole, scan.first));
    int refused = 0, loaded = 0;
    for (std::size_t i = 0; i < scans.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "without scan " << i);
        Bytes file(whole.begin(), whole.begin() + std::ptrdiff_t(scans[i].first));
        file.insert(file.end(), whole.begin() + std::ptrdiff_t(scans[i].second), whole.end());
        const bool refinedLater = Refined_Later(headers, i);
        EXPECT_EQ(Decode_Bytes(file).refusal, refinedLater ? Damaged : "");
        ++(refinedLater ? refused : loaded);
    }
    EXPECT_GE(refused, 4);
    EXPECT_GE(loaded, 1);  // at least the last scan
}

INSTANTIATE_TEST_SUITE_P(
    EveryProcess, JpegCutTest,
    testing::Values(Process{"Baseline", JpegProcess::Baseline, true},
                    Process{"RestartMarkers", JpegProcess::Restarts, true},
                    Process{"ScanPerComponent", JpegProcess::ScanPerComponent, true},
                    Process{"Progressive", JpegProcess::Progressive, false},
                    Process{"Arithmetic", JpegProcess::Arithmetic, false}),
    [](const testing::TestParamInfo<Process>& info) { return info.param.name; });

}  // namespace
