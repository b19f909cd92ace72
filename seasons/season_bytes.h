// The bytes of a season file, checked before libical sees them: what libical
// cannot be trusted with (its cost grows with the square of a line's length,
// with the number of parameters times a line's length, with each list value
// and each line) is refused here, with the reason.
//
// Example: check_season_bytes("BEGIN:VCARD\r\n...") is
// {Refusal::not_icalendar}; a whole VCALENDAR within the bounds is {}.
#pragma once

#include "seasons/season_reasons.h"

#include <string_view>

namespace toriv {

// The reason to refuse the bytes (without a byte-order mark), or none.
Reason check_season_bytes(std::string_view bytes);

} // namespace toriv
