/*
 * Tests the text form of a window's place. parse_position reads two numbers, top then left, one to
 * a line, from the start of a text, and gives nullopt for any text it refuses. format_position
 * writes a place that parse_position reads back equal. The table covers the forms that are
 * accepted (CR LF or LF, spaces, byte order mark, fractions, extra lines) and those refused. The
 * other two tests bound how much input is read and check the writer's characters and round trip.
 */
#include "window/position_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace toriv {
namespace {

using namespace std::string_literals;

TEST(PositionFormat, ReadsTopThenLeft)
{
    struct Case {
        const char *name;
        std::string text;
        std::optional<PlaceTwips> place;
    };
    // Each expected value is a whole PlaceTwips or nullopt, so a refused text never yields a
    // partial place.
    const Case cases[] = {
        {"as written", "2000\r\n3000\r\n", PlaceTwips{2000, 3000}},
        {"spaces around the numbers", " 2000 \r\n\t3000  \r\n", PlaceTwips{2000, 3000}},
        {"LF line ends", "2000\n3000\n", PlaceTwips{2000, 3000}},
        {"no line end after the second", "2000\r\n3000", PlaceTwips{2000, 3000}},
        {"cut after the last CR", "2000\r\n3000\r", PlaceTwips{2000, 3000}},
        {"extra lines ignored", "2000\r\n3000\r\n4000\r\nrubbish\r\n", PlaceTwips{2000, 3000}},
        {"negative", "-48000\r\n-150\r\n", PlaceTwips{-48000, -150}},
        {"fractions", "2000.5\r\n-0.25\r\n", PlaceTwips{2000.5F, -0.25F}},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "15\r\n30\r\n",
         PlaceTwips{15, 30}},
        {"minus zero", "-0\r\n0\r\n", PlaceTwips{0, 0}},
        {"empty", "", std::nullopt},
        {"one line", "2000\r\n", std::nullopt},
        {"both on one line", "2000 3000\r\n", std::nullopt},
        {"comma between", "2000,3000\r\n", std::nullopt},
        {"blank first line", "\r\n2000\r\n3000\r\n", std::nullopt},
        {"text", "top\r\nleft\r\n", std::nullopt},
        {"not a number", "nan\r\n3000\r\n", std::nullopt},
        {"infinity", "2000\r\ninf\r\n", std::nullopt},
        {"exponent", "2e3\r\n3000\r\n", std::nullopt},
        {"plus sign", "+2000\r\n3000\r\n", std::nullopt},
        {"lone minus and point", "-\r\n.\r\n", std::nullopt},
        {"beyond any screen", "2000\r\n1000001\r\n", std::nullopt},
        {"far beyond a float", "1" + std::string(60, '0') + "\r\n0\r\n", std::nullopt},
        {"NUL inside",
         "20\0"s
         "00\r\n3000\r\n",
         std::nullopt},
        {"binary", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One loop body serves every case, so SCOPED_TRACE names the failing one; optional
        // equality checks the nullopt cases too.
        EXPECT_EQ(parse_position(c.text), c.place);
    }
}

TEST(PositionFormat, OnlyTheHeadCounts)
{
    // The numbers past the head are never seen: a long first line is damage.
    EXPECT_EQ(parse_position(std::string(position_head_bytes, ' ') + "2000\r\n3000\r\n"), std::nullopt);
    // A megabyte of junk after two good lines still parses, so reading stops once both numbers are
    // taken and the tail is never looked at.
    EXPECT_EQ(parse_position("2000\r\n3000\r\n" + std::string(1 << 20, 'x')), (PlaceTwips{2000, 3000}));
}

TEST(PositionFormat, WritesPlainDigitsAndReadsBackWhatItWrote)
{
    EXPECT_EQ(format_position({2000, 3000}), "2000\r\n3000\r\n");
    EXPECT_EQ(format_position({-48000, 0}), "-48000\r\n0\r\n");
    // The last place uses position_limit_twips both ways, so the largest accepted magnitude must
    // be written without an exponent, which parse_position would refuse.
    for (const PlaceTwips place : {PlaceTwips{2000.5F, -0.25F}, PlaceTwips{1234.56F, -999999.9F},
                                   PlaceTwips{position_limit_twips, -position_limit_twips}}) {
        const std::string text = format_position(place);
        SCOPED_TRACE(text);
        // Only digits, minus, point and line ends may appear: no exponent, plus sign or spaces,
        // each of which the reader refuses.
        EXPECT_EQ(text.find_first_not_of("-0123456789.\r\n"), std::string::npos);
        EXPECT_EQ(parse_position(text), place);
    }
}

} // namespace
} // namespace toriv
