#include "seasons/utf8_locale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <strings.h>

namespace toriv {

namespace {

bool utf8_codeset()
{
    const char *codeset = nl_langinfo(CODESET);
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

// LC_ALL overrides every category, so it cannot stay to say another
// character set: it is spread over the categories it stood for.
void spread_lc_all()
{
    const char *all = std::getenv("LC_ALL");
    if (!all || !*all)
        return;
    const std::string value = all;
    for (const char *category : {"LC_COLLATE", "LC_MESSAGES", "LC_MONETARY", "LC_NUMERIC", "LC_TIME", "LC_PAPER",
                                 "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"})
        setenv(category, value.c_str(), 1);
    unsetenv("LC_ALL");
}

} // namespace

void choose_utf8_locale()
{
    if (!std::setlocale(LC_ALL, ""))
        std::setlocale(LC_ALL, "C");
    if (utf8_codeset())
        return;
    // The same language and country in UTF-8 where the system has it.
    std::string wanted = std::setlocale(LC_CTYPE, nullptr);
    wanted = wanted.substr(0, wanted.find_first_of(".@"));
    std::string chosen;
    if (wanted != "C" && wanted != "POSIX" && std::setlocale(LC_CTYPE, (wanted + ".UTF-8").c_str()))
        chosen = wanted + ".UTF-8";
    else if (std::setlocale(LC_CTYPE, "C.UTF-8"))
        chosen = "C.UTF-8";
    else
        return; // no UTF-8 locale at all: Qt says so itself
    spread_lc_all();
    setenv("LC_CTYPE", chosen.c_str(), 1);
}

} // namespace toriv
