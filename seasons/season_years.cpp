/*
 * Splits each ranked season file into sections by year and builds the calendar's seasons one run
 * of unplaced years at a time. SectionedSeasonFile either sorts a freshly read file into sections
 * or keeps a cache's text per section, and decodes that text only when years() first touches it. A
 * section that fails to decode, or holds a Grand Prix of another section, makes the file be read
 * again through reread and sectioned anew. SeasonYears keeps the widest reach and the span of
 * sections over all its files. place() asks each file only for the sections near a run, and
 * discards everything placed when a reread has moved those bounds.
 */
#include "season_years.h"

#include <algorithm>
#include <utility>

namespace toriv {

using namespace std::chrono;

namespace {

// Four days: a local day is within one of the UTC day, and the rule
// compares Grands Prix at most three days apart.
constexpr days section_slack{4};

// A file cannot reach further than this over the turn of a year, nor a
// cache say so.
constexpr int max_reach = 10'000;

// The years a date can be in.
constexpr int min_year = static_cast<int>(year::min()), max_year = static_cast<int>(year::max());

// A zoned start counts by its UTC day (the floor of its instant); an unzoned one counts by its
// civil date as written.
sys_days start_day(const SessionStart &start)
{
    return start.zoned ? floor<days>(start.instant) : sys_days{start.civil};
}

int year_of(sys_days day)
{
    return static_cast<int>(year_month_day{day}.year());
}

} // namespace

// Example: first start 2 January 2026 minus four days is 29 December 2025, so section 2025; last
// start 4 January plus four days is 8 January 2026, so last 2026.
std::optional<SectionYears> section_years(const FileGrandPrix &grand_prix)
{
    if (grand_prix.sessions.empty())
        return std::nullopt;
    // Both ends are seeded from the front session; the loop visits it again without effect.
    sys_days first = start_day(grand_prix.sessions.front().start), last = first;
    for (const FileSession &s : grand_prix.sessions) {
        first = std::min(first, start_day(s.start));
        last = std::max(last, start_day(s.start));
    }
    return SectionYears{year_of(first - section_slack), year_of(last + section_slack)};
}

SectionedSeasonFile::SectionedSeasonFile(SeasonFile file)
{
    make_sections(std::move(file));
}

SectionedSeasonFile::SectionedSeasonFile(Reason refused, Skipped skipped, int reach, std::vector<Text> sections,
                                         std::shared_ptr<const std::string> owner, Reread reread)
    : refused_(std::move(refused)),
      skipped_(std::move(skipped)),
      reach_(reach),
      owner_(std::move(owner)),
      reread_(std::move(reread))
{
    // Only text is stored, so grands_prix stays empty and decode() sees each section as undecoded;
    // read() gives strictly ascending years, so none overwrites another.
    for (const Text &t : sections)
        sections_[t.year].text = t.text;
}

void SectionedSeasonFile::make_sections(SeasonFile file)
{
    refused_ = std::move(file.refused);
    skipped_ = std::move(file.skipped);
    reach_ = 0;
    sections_.clear();
    // No section points into a cache's text any more, so the owner is let go.
    owner_.reset();
    const auto sort = [&](std::vector<FileGrandPrix> &from, bool cancelled) {
        // Starts at 0 for each list, so sessionless Grands Prix at the head of a list land in
        // section 0.
        int year = 0;
        for (FileGrandPrix &grand_prix : from) {
            // A Grand Prix without a session shows nowhere: it is kept
            // with the one before it.
            if (const std::optional<SectionYears> years = section_years(grand_prix)) {
                year = years->section;
                // For the example above, last minus section is 1, so reach becomes at least 1.
                reach_ = std::max(reach_, years->last - years->section);
            }
            Section &section = sections_[year];
            auto &into = cancelled ? section.cancelled : section.grands_prix;
            if (!into)
                into.emplace();
            into->push_back(std::move(grand_prix));
        }
    };
    sort(file.grands_prix, false);
    sort(file.cancelled, true);
    // Every section ends with both lists present, even if empty: decode() then returns at once,
    // and years() can dereference both.
    for (auto &[y, section] : sections_) {
        if (!section.grands_prix)
            section.grands_prix.emplace();
        if (!section.cancelled)
            section.cancelled.emplace();
    }
}

// Map keys ascend, so the first and last entries give the span.
std::optional<YearRange> SectionedSeasonFile::sections() const
{
    if (sections_.empty())
        return std::nullopt;
    return YearRange{sections_.begin()->first, sections_.rbegin()->first};
}

bool SectionedSeasonFile::decode(int year, Section &section)
{
    // A section with lists present was made by make_sections() or already decoded.
    if (section.grands_prix)
        return true;
    CacheReader in(section.text);
    auto grands_prix = read_grands_prix(in);
    auto cancelled = grands_prix ? read_grands_prix(in) : std::nullopt;
    // The two lists must be read in the order put() writes them, with nothing after.
    if (!cancelled || !in.at_end())
        return false;
    // Each Grand Prix where the file would have put it: a section that
    // holds others would place years wrongly.
    for (const auto *list : {&*grands_prix, &*cancelled}) {
        for (const FileGrandPrix &grand_prix : *list) {
            const std::optional<SectionYears> years = section_years(grand_prix);
            // Also fails when a Grand Prix reaches further than the file's stated reach, since
            // place() asks only that far.
            if (years && (years->section != year || years->last - years->section > reach_))
                return false;
        }
    }
    section.grands_prix = std::move(grands_prix);
    section.cancelled = std::move(cancelled);
    // Once decoded, put() writes the section from its lists instead of copying text.
    section.text = {};
    return true;
}

SeasonFile SectionedSeasonFile::years(YearRange years)
{
    SeasonFile file{{}, refused_, skipped_};
    // Sections whose year lies from years.first through years.last.
    const auto from = sections_.lower_bound(years.first), to = sections_.upper_bound(years.last);
    for (auto it = from; it != to; ++it) {
        if (!decode(it->first, it->second)) {
            // A damaged cache: the file itself, read again.
            make_sections(reread_ ? reread_() : SeasonFile{});
            return this->years(years);
        }
    }
    for (auto it = from; it != to; ++it) {
        const Section &section = it->second;
        file.grands_prix.insert(file.grands_prix.end(), section.grands_prix->begin(), section.grands_prix->end());
        file.cancelled.insert(file.cancelled.end(), section.cancelled->begin(), section.cancelled->end());
    }
    return file;
}

// Stops at the first damaged section; those decoded before it stay decoded.
std::optional<SeasonFile> SectionedSeasonFile::decoded()
{
    for (auto &[y, section] : sections_) {
        if (!decode(y, section))
            return std::nullopt;
    }
    return whole();
}

void SectionedSeasonFile::put(std::string &out)
{
    // Header line "reach count", then each section as its year, a space and one string.
    out += std::to_string(reach_) + ' ' + std::to_string(sections_.size()) + '\n';
    for (const auto &[y, section] : sections_) {
        out += std::to_string(y) + ' ';
        if (!section.grands_prix) {
            put_string(out, section.text);
            continue;
        }
        std::string text;
        put_grands_prix(text, *section.grands_prix);
        put_grands_prix(text, *section.cancelled);
        put_string(out, text);
    }
}

std::optional<SectionedSeasonFile> SectionedSeasonFile::read(CacheReader &in, Reason refused, Skipped skipped,
                                                             const std::shared_ptr<const std::string> &owner,
                                                             Reread reread)
{
    const auto reach = in.number<int>();
    const auto count = in.number<std::size_t>();
    // A reach outside 0 to max_reach is refused, matching what section_years() can yield for a
    // real file.
    if (!reach || *reach < 0 || *reach > max_reach || !count)
        return std::nullopt;
    std::vector<Text> sections;
    for (std::size_t i = 0; i < *count; ++i) {
        const auto y = in.number<int>();
        const auto text = in.bytes();
        // Years must fit chrono's year range and rise strictly, so each map key is set once.
        if (!y || *y < min_year || *y > max_year || !text || (!sections.empty() && *y <= sections.back().year))
            return std::nullopt;
        sections.push_back({*y, *text});
    }
    return SectionedSeasonFile(std::move(refused), std::move(skipped), *reach, std::move(sections), owner,
                               std::move(reread));
}

SeasonYears::SeasonYears(std::vector<std::shared_ptr<SectionedSeasonFile>> files) : files_(std::move(files))
{
    bounds_changed();
}

// Files without sections add nothing to the span; returns whether the reach or the span differs
// from what was stored.
bool SeasonYears::bounds_changed()
{
    int reach = 0;
    std::optional<YearRange> sections;
    for (const auto &file : files_) {
        reach = std::max(reach, file->reach());
        if (const auto s = file->sections())
            sections =
                sections ? YearRange{std::min(sections->first, s->first), std::max(sections->last, s->last)} : *s;
    }
    const bool changed = reach != reach_ || sections.has_value() != sections_.has_value() ||
                         (sections && (sections->first != sections_->first || sections->last != sections_->last));
    reach_ = reach;
    sections_ = sections;
    return changed;
}

const Seasons &SeasonYears::covering(sys_days first, sys_days last)
{
    // A Grand Prix's local days lie in the years from its section to reach
    // years on, and it is of the year of its first.
    place({year_of(first) - reach_, year_of(last)});
    return seasons_;
}

// Example: first in 2026 with reach 1 places from 2025 through the last section plus 1.
const Seasons &SeasonYears::from(sys_days first)
{
    if (sections_)
        place({year_of(first) - reach_, sections_->last + reach_});
    return seasons_;
}

const Seasons &SeasonYears::all()
{
    if (sections_)
        place({sections_->first, sections_->last + reach_});
    return seasons_;
}

void SeasonYears::place(YearRange years)
{
    if (!sections_)
        return;
    // Clamped to the years any section can reach: the first section through the last plus reach.
    years.first = std::max(years.first, sections_->first);
    years.last = std::min(years.last, sections_->last + reach_);
    // Each run of years not placed yet, at once.
    int y = years.first;
    while (y <= years.last) {
        const auto placed = [&](int year) {
            return std::ranges::any_of(placed_years_, [&](const YearRange &r) { return r.holds(year); });
        };
        if (placed(y)) {
            ++y;
            continue;
        }
        // The run grows while the next year is still unplaced, so one from_files() call covers it.
        YearRange run{y, y};
        while (run.last < years.last && !placed(run.last + 1))
            ++run.last;
        // The files with a section in reach of the run, in rank: one without
        // adds nothing to it.
        std::vector<SeasonFile> files;
        for (const auto &file : files_) {
            // Example: run 2026 with file reach 1 asks for sections 2025 to 2027.
            const YearRange reach{run.first - file->reach(), run.last + file->reach()};
            if (const auto sections = file->sections();
                sections && sections->last >= reach.first && sections->first <= reach.last)
                files.push_back(file->years(reach));
        }
        // years() may have reread a damaged file; then everything is cleared and the requested
        // range placed again, clamped to the new bounds.
        if (bounds_changed()) {
            // A damaged cache's file, read again, reaches further: what was
            // placed is placed again.
            seasons_ = {};
            placed_years_.clear();
            place(years);
            return;
        }
        // from_files() keeps only Grands Prix of the run's years, so runs never overlap in what
        // they add.
        seasons_.add(Seasons::from_files(files, run));
        placed_years_.push_back(run);
        y = run.last + 1;
    }
}

} // namespace toriv
