// libFuzzer target for the reminders' small files and the command line's
// value: whatever the bytes of reminders.conf, reminded or week, reading
// them never crashes or hangs, and what is read, written back, reads back
// the same. The first byte chooses the reader (its seed file's first byte:
// 's' settings, 'r' reminded, 'w' week, 'v' a --reminders value).
#include "reminderplan/reminder_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "reminder_files_fuzzer: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch (data[0]) {
    case 's': {
        const toriv::ParsedSettings parsed = toriv::parse_reminder_settings(text);
        if (parsed.settings.lead < toriv::shortest_lead || parsed.settings.lead > toriv::longest_lead)
            fail("a lead time out of range");
        if (toriv::parse_reminder_settings(toriv::format_reminder_settings(parsed.settings)).settings !=
            parsed.settings)
            fail("the settings written do not read back the same");
        // A change keeps every other line: read back, the new settings, and
        // no more lines not understood than before.
        toriv::ReminderSettings changed = parsed.settings;
        changed.lead = toriv::longest_lead;
        changed.kinds = toriv::ReminderKinds::all;
        const toriv::ParsedSettings again =
            toriv::parse_reminder_settings(toriv::updated_reminder_settings(text, changed));
        if (again.settings != changed)
            fail("the settings changed do not read back as changed");
        if (again.not_understood.size() > parsed.not_understood.size())
            fail("a change made a line not understood");
        break;
    }
    case 'r':
        if (const auto due = toriv::parse_reminded(text)) {
            if (toriv::parse_reminded(toriv::format_reminded(*due)) != due)
                fail("the instant written does not read back the same");
        }
        break;
    case 'w':
        if (const auto plan = toriv::parse_week_plan(text)) {
            if (toriv::parse_week_plan(toriv::format_week_plan(*plan)) != plan)
                fail("the week written does not read back the same");
        }
        break;
    case 'v':
        if (const auto request = toriv::parse_reminders_request(text)) {
            const auto settings = toriv::requested_settings({}, *request);
            if (settings.lead < toriv::shortest_lead || settings.lead > toriv::longest_lead)
                fail("a value gives a lead time out of range");
        }
        break;
    default:
        break;
    }
    return 0;
}
