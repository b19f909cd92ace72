// The seasons placed a year at a time, as they are asked for: the calendar
// places the years of the month it shows before its first paint, and each
// other year when a month of it is first shown.
//
// Each ranked file keeps its Grands Prix in sections by year: the year of
// the day four days before a Grand Prix's first start (its UTC day, or the
// date as it stands). Every local day a session can fall on, in any zone,
// is then within a day of its UTC day, and every Grand Prix the rule
// compares it with (the same weekend, three days apart at most) lies in the
// same section or the next; a file whose Grands Prix reach over the turn of
// a year says how far (reach()). A section read from a cache is decoded only
// when one of its years is first placed.
//
// Example: a file with the Japanese Grand Prix of 2026 and the Abu Dhabi one
// of 2025 has the sections 2025 and 2026, and reach 0; the calendar showing
// October 2026 decodes and places 2026 alone (with 2025 and 2027 where a
// file reaches over a year).
#pragma once

#include "seasons/season_cache_text.h"
#include "seasons/season_file.h"
#include "seasons/seasons.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toriv {

// The section a Grand Prix is kept in, and the year of its last start four
// days on; none for one without a session.
struct SectionYears {
    int section = 0, last = 0;
};
std::optional<SectionYears> section_years(const FileGrandPrix &grand_prix);

class SectionedSeasonFile {
public:
    // The text of one section as a cache keeps it.
    struct Text {
        int year = 0;
        std::string_view text;
    };
    using Reread = std::function<SeasonFile()>;

    SectionedSeasonFile() = default;

    // A file read now, in sections.
    explicit SectionedSeasonFile(SeasonFile file);

    // A file as a cache keeps it: its reasons, reach and sections, each
    // decoded when first asked for from owner's text. Where a section's text
    // turns out not to be what the cache writes, the file is read again
    // (reread) and its sections made anew, so no Grand Prix is lost to a
    // damaged cache.
    SectionedSeasonFile(Reason refused, Skipped skipped, int reach, std::vector<Text> sections,
                        std::shared_ptr<const std::string> owner, Reread reread);

    const Reason &refused() const { return refused_; }
    const Skipped &skipped() const { return skipped_; }

    // How many years after its section a Grand Prix of the file can reach.
    int reach() const { return reach_; }
    // The first and last section, none when the file has no Grand Prix.
    std::optional<YearRange> sections() const;

    // The Grands Prix of the sections in years, decoded as needed.
    SeasonFile years(YearRange years);
    SeasonFile whole() { return years({}); }
    // Every section decoded as it stands, never read again: nothing where
    // one is damaged.
    std::optional<SeasonFile> decoded();

    // The sections as a cache keeps them: the reach, then the count and each
    // section's year and text (copied as read where it was not decoded).
    void put(std::string &out);
    // What put() wrote, the reasons read before it; nothing for anything
    // else. The sections point into owner's text.
    static std::optional<SectionedSeasonFile> read(CacheReader &in, Reason refused, Skipped skipped,
                                                   const std::shared_ptr<const std::string> &owner, Reread reread);

private:
    struct Section {
        std::string_view text; // while not decoded
        std::optional<std::vector<FileGrandPrix>> grands_prix, cancelled;
    };
    bool decode(int year, Section &section);
    void make_sections(SeasonFile file);

    Reason refused_;
    Skipped skipped_;
    int reach_ = 0;
    std::map<int, Section> sections_;
    std::shared_ptr<const std::string> owner_;
    Reread reread_;
};

class SeasonYears {
public:
    SeasonYears() = default;
    // Seasons placed already, every year (no file to place from).
    // Implicit, so that a loader may give seasons already placed.
    SeasonYears(Seasons all) : seasons_(std::move(all)) { }
    // The files in order of rank, the best first.
    explicit SeasonYears(std::vector<std::shared_ptr<SectionedSeasonFile>> files);

    // The seasons with every Grand Prix that can show on the local days
    // first to last, placing the years not placed yet; and what else was
    // placed before.
    const Seasons &covering(std::chrono::sys_days first, std::chrono::sys_days last);
    // The seasons with every Grand Prix that can show on the local day
    // first or after it (what reminders and the next session need).
    const Seasons &from(std::chrono::sys_days first);
    // Every year placed.
    const Seasons &all();
    // What is placed so far.
    const Seasons &placed() const { return seasons_; }

private:
    void place(YearRange years);
    bool bounds_changed(); // after a file was read again

    std::vector<std::shared_ptr<SectionedSeasonFile>> files_;
    int reach_ = 0;                       // the most of any file
    std::optional<YearRange> sections_;   // of all files
    std::vector<YearRange> placed_years_; // sorted, apart
    Seasons seasons_;
};

} // namespace toriv
