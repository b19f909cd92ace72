// The calendar's own words, shown and spoken, wherever they appear: the
// window's tooltips and accessible names, the reminders' notifications and
// "toriv --next". A session's name is written two ways: in the half-width
// katakana of the status line and the tooltips, "ﾌﾘｰ走行1", and in the
// full-width words a screen reader or a notification speaks, "フリー走行1".
// A weekday is its one kanji, Sunday first as the grid's columns; a time of
// day is 24-hour, two digits each.
//
// Example: shown_session(Session::sprint_qualifying) is "ｽﾌﾟﾘﾝﾄ予選",
// spoken_session(Session::race) is "決勝", weekday_kanji(Saturday) is "土",
// and append_hh_mm(out, 3h + 5min) appends "03:05".
#pragma once

#include "schedule/session.h"

#include <chrono>
#include <string>
#include <string_view>

namespace toriv {

// A session as the tooltip writes it, and as it is spoken; empty for none.
std::string_view shown_session(Session session);
std::string_view spoken_session(Session session);

// "日" for Sunday ... "土" for Saturday.
std::string_view weekday_kanji(std::chrono::weekday day);

// Appends a time of day, 0..1439 minutes, as "HH:MM".
void append_hh_mm(std::string &out, std::chrono::minutes time_of_day);

} // namespace toriv
