// The locale every program chooses before Qt looks: UTF-8 characters
// whatever the environment says, the user's other categories kept, and the
// environment set so that a program started from this one agrees. Each row
// runs in a child process, since the locale and the environment are the
// process's own.
#include "seasons/utf8_locale.h"
#include "tests/lib/in_child.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <string>
#include <vector>

namespace {

struct Row {
    const char *what;
    std::vector<std::pair<const char *, const char *>> environment; // name, value
    const char *lc_ctype;                                           // the environment's LC_CTYPE after the choice
    const char *lc_messages; // the environment's LC_MESSAGES after, or nullptr for unset
};

TEST(Utf8Locale, CharactersAreUtf8AndTheRestIsKept)
{
    const Row rows[] = {
        {"no locale at all (cron, env -i)", {}, "C.UTF-8", nullptr},
        {"LANG=C", {{"LANG", "C"}}, "C.UTF-8", nullptr},
        {"LC_ALL=POSIX spread over the categories", {{"LC_ALL", "POSIX"}}, "C.UTF-8", "POSIX"},
        {"a locale the system lacks", {{"LANG", "xx_YY.ISO-8859-1"}}, "C.UTF-8", nullptr},
        {"already UTF-8: untouched", {{"LC_ALL", "C.UTF-8"}}, nullptr, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const std::string report = toriv::test_support::in_child([&]() -> std::string {
            for (const char *name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG", "LANGUAGE"})
                unsetenv(name);
            for (const auto &[name, value] : row.environment)
                setenv(name, value, 1);
            toriv::choose_utf8_locale();
            const std::string codeset = nl_langinfo(CODESET);
            if (codeset != "UTF-8")
                return "the character set is " + codeset;
            const char *ctype = std::getenv("LC_CTYPE");
            if ((ctype ? std::string(ctype) : "unset") != (row.lc_ctype ? row.lc_ctype : "unset"))
                return std::string("LC_CTYPE is ") + (ctype ? ctype : "unset");
            const char *messages = std::getenv("LC_MESSAGES");
            if ((messages ? std::string(messages) : "unset") != (row.lc_messages ? row.lc_messages : "unset"))
                return std::string("LC_MESSAGES is ") + (messages ? messages : "unset");
            if (row.lc_ctype && std::getenv("LC_ALL"))
                return "LC_ALL still overrides LC_CTYPE";
            // What Qt does at start: the environment alone must now give UTF-8.
            std::setlocale(LC_ALL, "");
            if (std::string(nl_langinfo(CODESET)) != "UTF-8")
                return "the environment alone does not give UTF-8";
            return "";
        });
        EXPECT_EQ(report, "");
    }
}

} // namespace
