// gridmosa-convert's command line: options in every spelling, keys, and the
// usage errors, as tables.

#include "ConvertOptions.h"
#include "KeyChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Checks Parse_Options and Parse_Key by calling them directly and comparing what they return with
// rows of expected values. Each OptionCase row becomes a test of its own through
// INSTANTIATE_TEST_SUITE_P, while the key spellings are looped over inside two plain tests, where
// SCOPED_TRACE names the row that failed. A row for refused input expects an empty optional, and
// its remaining fields are then not compared. Rows are filled by position, so a new field belongs
// at the end of its struct, with a default.
struct OptionCase {
    const char* name;
    std::vector<std::string> arguments;
    // Compared whole with the parser's message, so a changed word fails the row; it also decides
    // whether options are expected at all.
    std::string error;  // empty: parsed
    // The default is what a command line without -k must yield. The key is expected as the text
    // that was typed, neither checked nor reduced to a colour: -kFF00FF gives "FF00FF" without a
    // "#".
    std::string key = "#000000";
    // Unset means that no -o was given. Rows write {} here to leave it unset and still reach the
    // files that follow.
    std::optional<std::string> output = std::nullopt;
    std::vector<std::string> files = {};
    ConvertMode mode = ConvertMode::Convert;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionCase. Without it, a failing row would be printed as the raw bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* out)
{
    *out << c.name;
}

class OptionsTest : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionsTest, ParsesOrSaysWhatIsWrong)
{
    const OptionCase& c = GetParam();
    std::string error;
    const std::optional<ConvertOptions> options = Parse_Options(c.arguments, error);
    // Checked for accepted command lines too: a successful parse must leave the message empty. It
    // comes before the ASSERT so that a wrong outcome still shows the message.
    EXPECT_EQ(error, c.error);
    // Ends the test when the outcome is the wrong way round, so empty options below can only mean
    // an error that the row expected.
    ASSERT_EQ(options.has_value(), c.error.empty());
    if (!options)
        return;
    EXPECT_EQ(options->Key, c.key);
    // The path is turned into text within an optional, which keeps "no output given" distinct from
    // an output whose text is empty.
    EXPECT_EQ(options->Output ? std::optional<std::string>(options->Output->string())
                              : std::nullopt,
              c.output);
    // Files are compared as text and in order, so a parser that sorted or regrouped them would
    // fail, as with a.png and b.png on either side of -k none.
    std::vector<std::string> files;
    for (const auto& file : options->Files)
        files.push_back(file.string());
    EXPECT_EQ(files, c.files);
    EXPECT_EQ(options->Mode, c.mode);
}

// The lambda at the end makes the row's name part of the test's name, so names must be unique and
// hold only letters, digits and underscores. Fields that a row omits take the defaults of
// OptionCase; the error rows stop after the message for that reason.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, OptionsTest,
    testing::Values(
        OptionCase{"KeyAsSeparateValue", {"-k", "#FF00FF", "a.png"}, "", "#FF00FF", {}, {"a.png"}},
        OptionCase{"KeyJoinedToShortName", {"-kFF00FF", "a.png"}, "", "FF00FF", {}, {"a.png"}},
        OptionCase{"KeyWithEquals", {"--key=none", "a.png"}, "", "none", {}, {"a.png"}},
        OptionCase{"LongKey", {"--key", "@1,2", "a.png"}, "", "@1,2", {}, {"a.png"}},
        OptionCase{"LaterKeyWins",
                   {"-k", "#111111", "-k", "#222222", "a.png"},
                   "",
                   "#222222",
                   {},
                   {"a.png"}},
        OptionCase{"OutputJoined", {"-omaps", "a.png"}, "", "#000000", "maps", {"a.png"}},
        OptionCase{
            "OutputWithEquals", {"--output=x.map", "a.png"}, "", "#000000", "x.map", {"a.png"}},
        OptionCase{
            "LaterOutputWins", {"-o", "a", "-o", "b", "a.png"}, "", "#000000", "b", {"a.png"}},
        OptionCase{"KeyWithoutValue", {"a.png", "-k"}, "option -k needs a value"},
        OptionCase{"OutputWithoutValue", {"--output"}, "option --output needs a value"},
        OptionCase{"UnknownOption", {"--bogus", "a.png"}, "unknown option --bogus"},
        OptionCase{"NoPicture", {"-q"}, "no picture given"},
        OptionCase{"NoMap", {"--show"}, "no map given"},
        OptionCase{
            "TwoModes", {"--show", "--png", "a.map"}, "--show and --png cannot be used together"},
        OptionCase{"DashAloneIsAFile", {"-"}, "", "#000000", {}, {"-"}},
        OptionCase{
            "FilesAfterDoubleDash", {"--", "-k", "--help"}, "", "#000000", {}, {"-k", "--help"}},
        OptionCase{"UnknownOptionBeforeHelp", {"--bogus", "--help"}, "unknown option --bogus"},
        OptionCase{"Help", {"-h"}, "", "#000000", {}, {}, ConvertMode::Help},
        OptionCase{"ClusteredShortOptions", {"-qk", "none", "a.png"}, "", "none", {}, {"a.png"}},
        OptionCase{"ClusterEndingInAJoinedValue", {"-qknone", "a.png"}, "", "none", {}, {"a.png"}},
        OptionCase{"OptionsAfterFiles",
                   {"a.png", "-k", "none", "b.png"},
                   "",
                   "none",
                   {},
                   {"a.png", "b.png"}},
        OptionCase{"UnknownShortOptionInACluster", {"-qx", "a.png"}, "unknown option -x"},
        OptionCase{"ValueForAnOptionThatTakesNone",
                   {"--check=yes", "a.png"},
                   "option --check takes no value"},
        OptionCase{"ValueForAnAbbreviatedOptionThatTakesNone",
                   {"--dith=1", "a.png"},
                   "option --dith takes no value"},
        OptionCase{"FilesFromAloneIsEnough", {"--files-from", "list", "-0"}, "", "#000000", {}, {}},
        OptionCase{"NulWithoutFilesFrom",
                   {"-0", "a.png"},
                   "-0 reads the --files-from list; it does not apply without --files-from"},
        OptionCase{"ShowTwice",
                   {"--show", "--show", "a.map"},
                   "",
                   "#000000",
                   {},
                   {"a.map"},
                   ConvertMode::Show},
        // Options that would be ignored are errors.
        OptionCase{"CheckWithShow",
                   {"--show", "--check", "a.map"},
                   "--check checks the maps it writes; it does not apply to --show or --png"},
        OptionCase{
            "KeyWithPng",
            {"--png", "-k", "none", "a.map"},
            "-k chooses the key of the maps it writes; it does not apply to --show or --png"},
        OptionCase{"ForceWithoutPng",
                   {"--force", "a.png"},
                   "--force lets --png replace a preview; it does not apply without --png"},
        OptionCase{"OutputWithShow",
                   {"--show", "-o", "x", "a.map"},
                   "--show writes no file; -o does not apply"},
        OptionCase{"DitherWithPng",
                   {"--png", "--dither", "a.map"},
                   "--dither converts pictures; it does not apply to --show or --png"},
        OptionCase{"FitWithTrailingText",
                   {"--fit", "480x272px", "a.png"},
                   "--fit 480x272px is not a size WxH of 1 to 5000 pixels a side (480x272, say)"},
        OptionCase{"FitOfManyDigits",
                   {"--fit=99999999999999999999x1", "a.png"},
                   "--fit 99999999999999999999x1 is not a size WxH of 1 to 5000 pixels a side "
                   "(480x272, say)"},
        OptionCase{"FitWithASign",
                   {"--fit", "+480x272", "a.png"},
                   "--fit +480x272 is not a size WxH of 1 to 5000 pixels a side (480x272, say)"},
        OptionCase{"FitSizeAtTheLimit", {"--fit", "5000x1", "a.png"}, "", "#000000", {}, {"a.png"}},
        OptionCase{"Show", {"--show", "a.map"}, "", "#000000", {}, {"a.map"}, ConvertMode::Show}),
    [](const testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

// The colour is in RGB565 and is compared only for a Colour key, x and y only for a Pixel key;
// Pixel rows put 0 in the colour's place to reach them.
struct KeyCase {
    const char* text;
    std::optional<KeyChoice::Kind> kind;  // nullopt: not a key
    std::uint16_t colour = 0;
    int x = 0, y = 0;
};

TEST(ParseKey, ReadsEverySpellingAndRefusesTheRest)
{
    // Reduction drops low bits: 5 bits stay for red and blue, 6 for green. For #777, each digit is
    // doubled to 0x77 (119); 119 >> 3 is 14 and 119 >> 2 is 29, so 14 << 11 | 29 << 5 | 14 gives
    // 0x73AE. Three digits need the "#", as the refused F0F shows, while six do without it.
    const KeyCase cases[] = {
        {"#FF00FF", KeyChoice::Kind::Colour, 0xF81F},
        {"ff00ff", KeyChoice::Kind::Colour, 0xF81F},
        {"#070307", KeyChoice::Kind::Colour, 0x0000},  // reduced by truncation
        {"#F8FCF8", KeyChoice::Kind::Colour, 0xFFFF},
        {"none", KeyChoice::Kind::None},
        {"NONE", KeyChoice::Kind::None},
        {"@0,0", KeyChoice::Kind::Pixel, 0, 0, 0},
        {"@4999,12", KeyChoice::Kind::Pixel, 0, 4999, 12},
        {"#12345", std::nullopt},
        {"#1234567", std::nullopt},
        {"#GG0000", std::nullopt},
        {"@1", std::nullopt},
        {"@-1,2", std::nullopt},
        {"@123456,1", std::nullopt},
        {"@1,2,3", std::nullopt},
        {"", std::nullopt},
        {"#F0F", KeyChoice::Kind::Colour, 0xF81F},
        {"#777", KeyChoice::Kind::Colour, 0x73AE},  // #777777, truncated
        {"F0F", std::nullopt},
        {"black", KeyChoice::Kind::Colour, 0x0000},
        {"Magenta", KeyChoice::Kind::Colour, 0xF81F},
        {"fuchsia", KeyChoice::Kind::Colour, 0xF81F},
        {"lime", KeyChoice::Kind::Colour, 0x07E0},
        {"green", KeyChoice::Kind::Colour, 0x0400},  // #008000
        {"grey", KeyChoice::Kind::Colour, 0x8410},
        {"silver", KeyChoice::Kind::Colour, 0xC618},
        {"navy", KeyChoice::Kind::Colour, 0x0010},
        {"pink", std::nullopt},
        {"alpha:", std::nullopt},
        {"alpha:none", std::nullopt},
        {"alpha:@1,2", std::nullopt},
        {"alpha:alpha", std::nullopt},
        {"alpha#F0F", std::nullopt},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<KeyChoice> key = Parse_Key(c.text);
        EXPECT_EQ(key.has_value(), c.kind.has_value());
        // The EXPECT above does not stop the test, so this guards both dereferences below when
        // only one side has a value, and lets the later rows run.
        if (!key || !c.kind)
            continue;
        EXPECT_EQ(key->What, *c.kind);
        if (key->What == KeyChoice::Kind::Colour) {
            EXPECT_EQ(key->Colour, c.colour);
        }
        if (key->What == KeyChoice::Kind::Pixel) {
            EXPECT_EQ(key->X, c.x);
            EXPECT_EQ(key->Y, c.y);
        }
    }
}

// The picture's own transparency: black for a picture without, and the key
// colour given after it, spelt as any colour.
TEST(ParseKey, AlphaWithOrWithoutItsColour)
{
    // An unset colour stands for alpha given alone. In the last row, green 0xFF keeps 6 bits, 63
    // << 5, which is 0x07E0.
    const struct {
        const char* text;
        std::optional<std::uint16_t> colour;
    } cases[] = {{"alpha", std::nullopt},
                 {"ALPHA", std::nullopt},
                 {"alpha:#F0F", 0xF81F},
                 {"Alpha:lime", 0x07E0},
                 {"alpha:00ff00", 0x07E0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<KeyChoice> key = Parse_Key(c.text);
        // Unlike the loop in the test above, a refused spelling ends the whole test here, since
        // every check below dereferences the key.
        ASSERT_TRUE(key);
        EXPECT_TRUE(key->FromAlpha);
        EXPECT_EQ(key->What, KeyChoice::Kind::Colour);
        // Stays 0 even when a colour follows alpha: for alpha:#F0F the 0xF81F is expected in
        // AlphaColour, not here.
        EXPECT_EQ(key->Colour, 0);
        // Comparing optionals tells an unset colour from black, which would be a set value of 0.
        EXPECT_EQ(key->AlphaColour, c.colour);
        // Holds for the rows with a colour as well: naming one after alpha must not make the key
        // count as known before the pixels.
        EXPECT_FALSE(Known_Before_Pixels(*key));
    }
}

}  // namespace
