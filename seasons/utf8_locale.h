// Every program of the calendar reads and writes UTF-8 (season files, the
// record, the Japanese texts), and Qt assumes it. Started with no locale
// (cron, a service, `env -i`) or a locale of another character set, the
// process takes the same locale in UTF-8 for its characters before Qt looks,
// which Qt would otherwise do itself with a four-line notice at every start.
//
// Only the character type changes: messages, dates and sorting keep the
// user's categories. The environment is set too, so that a program started
// from this one (toriv-fetch from the window) starts the same way.
//
// Example: with LANG unset and LC_ALL unset, LC_CTYPE becomes "C.UTF-8";
// with LC_ALL=ja_JP.eucJP, LC_ALL goes, every category keeps ja_JP.eucJP
// but LC_CTYPE, which becomes "ja_JP.UTF-8" where the system has it, else
// "C.UTF-8".
#pragma once

namespace toriv {

// Call first in main(), before any Qt object exists.
void choose_utf8_locale();

} // namespace toriv
