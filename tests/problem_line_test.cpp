// The line on stderr about a season file: a name or reason can never forge a
// second line nor reach the terminal as a control sequence.
#include "seasons/problem_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace toriv {
namespace {

TEST(ProblemLine, ControlCharactersAreWrittenOut)
{
    struct Case {
        std::string_view path;
        std::string_view line;
    };
    const Case cases[] = {
        {"/home/u/x.ics", "toriv: /home/u/x.ics: R"},
        {"/tmp/a\nb.ics", "toriv: /tmp/a\\nb.ics: R"},
        {"/tmp/a\tb\rc.ics", "toriv: /tmp/a\\tb\\x0Dc.ics: R"},
        {"/tmp/\x1B[31mred.ics", "toriv: /tmp/\\x1B[31mred.ics: R"},
        {"/tmp/del\x7F.ics", "toriv: /tmp/del\\x7F.ics: R"},
        {"/tmp/c1\xC2\x9B"
         "2J.ics",
         "toriv: /tmp/c1\\xC2\\x9B2J.ics: R"},
        {"/tmp/back\\slash.ics", "toriv: /tmp/back\\\\slash.ics: R"},
        {"/tmp/日本 GP é.ics", "toriv: /tmp/日本 GP é.ics: R"},
        {"/tmp/a<b>.ics", "toriv: /tmp/a<b>.ics: R"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(problem_line(std::string{c.path}, "R"), c.line);
    }
    EXPECT_EQ(problem_line("/x.ics", "a\nb"), "toriv: /x.ics: a\\nb");
}

} // namespace
} // namespace toriv
