#!/usr/bin/env python3
"""Makes the shipped season files, data/seasons/YEAR.ics, 2006-2008 and 2010-2026.

    tools/make_seasons.py            write data/seasons/*.ics
    tools/make_seasons.py --check    write nothing; exit 1 naming each file that differs

Made only from the committed extracts in data/sources/ (tools/extract_sources.py
brings them from upstream) and the one corrections file,
data/sources/corrections.csv:

  - 2018-2026: every session with its UTC time from sportstimes/f1, one timed
    VEVENT a session;
  - 2006-2017: the race dates from f1db; only dates are known, so each session
    is one all-day VEVENT on the day of the weekend rules below give it;
  - every Grand Prix named from f1db's grandPrixId (its fullName), 2018-2026
    by pairing the two sources' races in date order.

Wherever both sources give a fact (race dates 2018-2026, session dates and
times 2024-2026) they are compared; a disagreement stops the generator unless
the corrections file decides it (year, grand_prix, session, shipped, seen,
why), and a correction that no longer matches a disagreement stops it too.
The same input gives the same bytes: DTSTAMP is fixed, nothing depends on the
clock, the locale or the order of a folder listing. Standard library only.
"""

import argparse
import csv
import datetime as dt
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = ROOT / "data" / "sources"
SEASONS = ROOT / "data" / "seasons"

TIMED_YEARS = range(2018, 2027)  # sportstimes/f1 gives every session's UTC time
DATED_YEARS = [2006, 2007, 2008] + list(range(2010, 2018))  # f1db gives race dates only
CROSS_CHECKED_SESSION_YEARS = range(2024, 2027)  # f1db gives session times too
DTSTAMP = "20260101T000000Z"

# Grands Prix a year, as the world championship ran them (2006-2017) and as
# both sources list them (2018-2026, checked against both).
GRANDS_PRIX_A_YEAR = {
    2006: 18, 2007: 17, 2008: 18, 2010: 19, 2011: 19, 2012: 20, 2013: 19, 2014: 19, 2015: 19,
    2016: 21, 2017: 20, 2018: 21, 2019: 21, 2020: 17, 2021: 22, 2022: 22, 2023: 22, 2024: 24,
    2025: 24, 2026: 23,
}

# Races not held on a Sunday (UTC day of the start), with the evidence. Las
# Vegas (2023 on) starts Saturday 22:00 local, Sunday in UTC, so it needs none.
NOT_ON_SUNDAY = {
    (2024, "bahrain"): "Saturday 2 March 2024, moved a day for the start of Ramadan; both sources agree",
    (2024, "saudi-arabia"): "Saturday 9 March 2024, a week after Bahrain on the same count; both sources agree",
    (2026, "azerbaijan"): "Saturday 26 September 2026; both sources agree",
}

# Grands Prix held in one week with the next: none since 2006, so races are
# at least six days apart (the closest, back-to-back weekends, are seven).
MIN_DAYS_BETWEEN_RACES = 6

# The weekend of a Grand Prix without session dates (2006-2017): days before
# the race. Free practice 1 and 2 on Friday, free practice 3 and qualifying on
# Saturday (knockout qualifying and Saturday's third practice began in 2006).
WEEKEND = [("fp1", 2), ("fp2", 2), ("fp3", 1), ("qualifying", 1), ("gp", 0)]

# Monaco ran its practice on Thursday and rested on Friday through 2019 and in
# 2021 (no race in 2020); from 2022 it has Friday practice. Evidence: in
# sportstimes/f1 Monaco's fp1 and fp2 fall on Thursday in 2018, 2019 and 2021
# and on Friday from 2022, and f1db's session dates of 2024-2026 put them on
# Friday; the generator checks this rule against those years.
MONACO_THURSDAY_PRACTICE = set(range(2006, 2020)) | {2021}


def practice_days_before(year, gp_id):
    """Days before the race of Friday's practice: Thursday's at Monaco."""
    return 3 if gp_id == "monaco" and year in MONACO_THURSDAY_PRACTICE else 2


# The name shown: f1db's fullName of the grandPrixId, except that f1db keeps
# "mexico" for the race that has been the Mexico City Grand Prix since 2021
# (its officialName: "Gran Premio de la Ciudad de México").
def english_name(row):
    if row["grand_prix_id"] == "mexico" and "Ciudad de México" in row["official_name"]:
        return "Mexico City Grand Prix"
    return row["grand_prix_name"]


SUMMARY_WORDS = {
    "fp1": "FP1", "fp2": "FP2", "fp3": "FP3", "sprintQualifying": "Sprint Qualifying", "sprint": "Sprint",
    "qualifying": "Qualifying", "gp": "Grand Prix",
}
SESSION_ORDER = list(SUMMARY_WORDS)
# How long a timed session is shown to last.
DURATION_MINUTES = {"fp1": 60, "fp2": 60, "fp3": 60, "sprintQualifying": 45, "sprint": 60, "qualifying": 60,
                    "gp": 120}


class Stop(Exception):
    pass


def rows_of(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(line for line in f if not line.startswith("#")))


def header_of(path):
    with open(path, encoding="utf-8") as f:
        return dict(line[2:].rstrip("\n").split(": ", 1) for line in f if line.startswith("# "))


def f1db_races(year):
    """[(race row, {session: (date, utc time)})] in date order."""
    races = {}
    for row in rows_of(SOURCES / "f1db" / f"{year}.csv"):
        race = races.setdefault(int(row["round"]), [None, {}])
        session = "gp" if row["session"] == "race" else row["session"]
        if session == "gp":
            race[0] = row
        race[1][session] = (row["date"], row["utc_time"])
    return sorted((tuple(r) for r in races.values()), key=lambda r: r[0]["date"])


def sportstimes_races(year):
    """[{session: 'YYYY-MM-DDTHH:MM:SSZ'}] in date order."""
    races = {}
    for row in rows_of(SOURCES / "sportstimes" / f"{year}.csv"):
        races.setdefault((row["round"], row["slug"]), {})[row["session"]] = row["utc"]
    return sorted(races.values(), key=lambda s: s["gp"])


def utc(text):
    return dt.datetime.strptime(text, "%Y-%m-%dT%H:%M:%SZ")


class Corrections:
    def __init__(self, path):
        self.path = path
        self.rows = {}
        for row in rows_of(path):
            key = (int(row["year"]), row["grand_prix"], row["session"])
            if key in self.rows:
                raise Stop(f"{path.name}: {key} twice")
            self.rows[key] = row
        self.used = set()

    def decide(self, year, gp_id, session, seen):
        """The value shipped where the sources disagree; `seen` is 'source value; source value'."""
        key = (year, gp_id, session)
        row = self.rows.get(key)
        if row is None:
            raise Stop(f"the sources disagree on {year} {gp_id} {session} ({seen}): decide it in "
                       f"{self.path.relative_to(ROOT)}")
        if row["seen"] != seen:
            raise Stop(f"{self.path.name}: {key} saw '{row['seen']}', the sources now give '{seen}'")
        self.used.add(key)
        return row["shipped"]

    def check_all_used(self):
        stale = sorted(set(self.rows) - self.used)
        if stale:
            raise Stop(f"{self.path.name}: no disagreement left for {stale}")


def timed_season(year, corrections):
    """[(name, gp_id, {session: datetime UTC})], cross-checked."""
    st = sportstimes_races(year)
    fd = f1db_races(year)
    if len(st) != len(fd):
        raise Stop(f"{year}: sportstimes lists {len(st)} Grands Prix, f1db {len(fd)}")
    season = []
    for sessions, (race, fd_sessions) in zip(st, fd):
        gp_id = race["grand_prix_id"]
        shipped = {k: utc(v) for k, v in sessions.items()}
        # The race's day, in both.
        if sessions["gp"][:10] != race["date"]:
            seen = f"sportstimes {sessions['gp']}; f1db {race['date']}"
            shipped["gp"] = utc(corrections.decide(year, gp_id, "gp", seen))
        if year in CROSS_CHECKED_SESSION_YEARS:
            if set(sessions) != set(fd_sessions):
                raise Stop(f"{year} {gp_id}: sessions {sorted(sessions)} in sportstimes, "
                           f"{sorted(fd_sessions)} in f1db")
            for session, (date, time) in fd_sessions.items():
                theirs = f"{date}T{time}:00Z"
                if theirs != sessions[session]:
                    seen = f"sportstimes {sessions[session]}; f1db {theirs}"
                    shipped[session] = utc(corrections.decide(year, gp_id, session, seen))
        season.append((english_name(race), gp_id, shipped))
    check_monaco_rule(year, season)
    return season


def check_monaco_rule(year, season):
    for _, gp_id, sessions in season:
        if gp_id == "monaco":
            days = (sessions["gp"].date() - sessions["fp1"].date()).days
            if days != practice_days_before(year, gp_id):
                raise Stop(f"{year} monaco: first practice {days} days before the race, "
                           f"the Thursday-practice rule says {practice_days_before(year, gp_id)}")


def dated_season(year):
    """[(name, gp_id, {session: date})] from the race dates and the weekend rules."""
    season = []
    for race, _ in f1db_races(year):
        race_day = dt.date.fromisoformat(race["date"])
        sessions = {}
        for session, before in WEEKEND:
            if before == 2:
                before = practice_days_before(year, race["grand_prix_id"])
            sessions[session] = race_day - dt.timedelta(days=before)
        season.append((english_name(race), race["grand_prix_id"], sessions))
    return season


def race_day(start):
    return start.date() if isinstance(start, dt.datetime) else start


def check_season(year, season):
    if len(season) != GRANDS_PRIX_A_YEAR[year]:
        raise Stop(f"{year}: {len(season)} Grands Prix, {GRANDS_PRIX_A_YEAR[year]} expected")
    days = [race_day(s["gp"]) for _, _, s in season]
    for (_, gp_id, _), day in zip(season, days):
        if (day.weekday() == 6) == ((year, gp_id) in NOT_ON_SUNDAY):
            raise Stop(f"{year} {gp_id}: race on {day:%A %Y-%m-%d}, against NOT_ON_SUNDAY")
    for (name, _, _), a, b in zip(season[1:], days, days[1:]):
        if (b - a).days < MIN_DAYS_BETWEEN_RACES:
            raise Stop(f"{year} {name}: race {(b - a).days} days after the one before")
    for name, _, sessions in season:
        last = sessions["gp"]
        if any(not (race_day(last) - race_day(t)).days in range(0, 4) or t > last for t in sessions.values()):
            raise Stop(f"{year} {name}: a session after the race or more than three days before it")


def fold(line):
    """RFC 5545 lines of at most 75 octets."""
    data = line.encode("utf-8")
    out, start = [], 0
    while len(data) - start > 75 - (1 if out else 0):
        end = start + 75 - (1 if out else 0)
        while (data[end] & 0xC0) == 0x80:  # never inside a character
            end -= 1
        out.append(data[start:end])
        start = end
    out.append(data[start:])
    return b"\r\n ".join(out).decode("utf-8")


def ics(year, season, timed):
    st = header_of(SOURCES / "sportstimes" / "2026.csv")
    fd = header_of(SOURCES / "f1db" / "2026.csv")
    lines = [
        "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//toriv//Formula 1 seasons//EN", "CALSCALE:GREGORIAN",
        "METHOD:PUBLISH", f"X-WR-CALNAME:F1 {year}",
        "X-WR-CALDESC:Made by tools/make_seasons.py from "
        + (f"sportstimes/f1 (MIT) commit {st['commit']} and " if timed else "")
        + f"f1db (CC BY 4.0) commit {fd['commit']}, with the changes listed in data/sources/corrections.csv",
    ]
    for number, (name, _, sessions) in enumerate(season, 1):
        for session in SESSION_ORDER:
            if session not in sessions:
                continue
            start = sessions[session]
            lines += ["BEGIN:VEVENT", f"UID:toriv-seasons-{year}#GP{number:02d}_{year}_{session}", f"DTSTAMP:{DTSTAMP}"]
            if timed:
                end = start + dt.timedelta(minutes=DURATION_MINUTES[session])
                lines += [f"DTSTART:{start:%Y%m%dT%H%M%SZ}", f"DTEND:{end:%Y%m%dT%H%M%SZ}"]
            else:
                lines += [f"DTSTART;VALUE=DATE:{start:%Y%m%d}",
                          f"DTEND;VALUE=DATE:{start + dt.timedelta(days=1):%Y%m%d}"]
            lines += [f"SUMMARY:F1: {SUMMARY_WORDS[session]} ({name})", "END:VEVENT"]
    lines.append("END:VCALENDAR")
    return "".join(fold(line) + "\r\n" for line in lines).encode("utf-8")


def make_all():
    corrections = Corrections(SOURCES / "corrections.csv")
    files = {}
    for year in sorted(GRANDS_PRIX_A_YEAR):
        timed = year in TIMED_YEARS
        season = timed_season(year, corrections) if timed else dated_season(year)
        check_season(year, season)
        files[f"{year}.ics"] = ics(year, season, timed)
    corrections.check_all_used()
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with data/seasons/, write nothing")
    args = parser.parse_args()
    try:
        files = make_all()
    except Stop as e:
        sys.exit(f"make_seasons.py: {e}")
    present = {p.name for p in SEASONS.glob("*.ics")} if SEASONS.is_dir() else set()
    if args.check:
        differ = sorted(n for n, b in files.items() if not (SEASONS / n).is_file() or (SEASONS / n).read_bytes() != b)
        differ += sorted(present - set(files))
        for name in differ:
            print(f"make_seasons.py: data/seasons/{name} differs from what the generator makes", file=sys.stderr)
        sys.exit(1 if differ else 0)
    SEASONS.mkdir(parents=True, exist_ok=True)
    for name in present - set(files):
        (SEASONS / name).unlink()
    for name, data in files.items():
        (SEASONS / name).write_bytes(data)


if __name__ == "__main__":
    main()
