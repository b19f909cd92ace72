#!/usr/bin/env python3
"""Extracts what the shipped season files are made from, out of two open data sets.

    tools/extract_sources.py SPORTSTIMES_GIT F1DB_GIT [--sportstimes-commit C] [--f1db-commit C]

SPORTSTIMES_GIT and F1DB_GIT are clones (bare or not) of
https://github.com/sportstimes/f1 and https://github.com/f1db/f1db; the files
are read at the pinned commits below (or those given) with `git show`, so the
clones may stand at any commit. It writes, replacing what is there:

  data/sources/sportstimes/YEAR.csv  2018-2026: every session with its UTC time
  data/sources/f1db/YEAR.csv         2006-2026: every race's date (and UTC time
                                     where given), and every session's date and
                                     UTC time where given (2024 on)

Each file opens with comment lines naming its upstream repository, path,
commit and licence. Then run tools/make_seasons.py to make data/seasons/.
Standard library only.
"""

import argparse
import csv
import io
import json
import pathlib
import subprocess
import sys

SPORTSTIMES_COMMIT = "b42226fd5605606dd89e3923ae29503862a0fb2c"
F1DB_COMMIT = "6a5845b840e68d53400f3e8db97b55c3ad2fab52"
SPORTSTIMES_YEARS = range(2018, 2027)
F1DB_YEARS = [y for y in range(2006, 2027) if y != 2009]

# f1db's race.yml fields of a session, and the session keys of the season files.
F1DB_SESSIONS = [
    ("freePractice1", "fp1"),
    ("freePractice2", "fp2"),
    ("freePractice3", "fp3"),
    ("sprintQualifying", "sprintQualifying"),
    ("sprintRace", "sprint"),
    ("qualifying", "qualifying"),
]

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "data" / "sources"


def git_show(repo, commit, path):
    return subprocess.run(["git", "-C", str(repo), "show", f"{commit}:{path}"], check=True,
                          capture_output=True).stdout.decode("utf-8")


def git_ls(repo, commit, path):
    out = subprocess.run(["git", "-C", str(repo), "ls-tree", "--name-only", f"{commit}:{path}"], check=True,
                         capture_output=True).stdout.decode("utf-8")
    return sorted(out.split())


def flat_yaml(text):
    """The top-level `key: value` lines of one of f1db's flat YAML files."""
    fields = {}
    for line in text.splitlines():
        if not line or line[0] in " #-":
            continue
        key, sep, value = line.partition(":")
        if sep:
            value = value.strip()
            if len(value) >= 2 and value[0] == value[-1] and value[0] in "'\"":
                value = value[1:-1]
            fields[key.strip()] = value
    return fields


def write(path, header, columns, rows):
    buf = io.StringIO()
    for line in header:
        buf.write(f"# {line}\n")
    w = csv.writer(buf, lineterminator="\n")
    w.writerow(columns)
    w.writerows(rows)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(buf.getvalue(), encoding="utf-8")


def sportstimes(repo, commit):
    for year in SPORTSTIMES_YEARS:
        path = f"_db/f1/{year}.json"
        races = json.loads(git_show(repo, commit, path))["races"]
        rows = []
        for race in races:
            for session, utc in race["sessions"].items():
                rows.append([race["round"], race["slug"], race["name"], session, utc])
        write(OUT / "sportstimes" / f"{year}.csv",
              ["repository: https://github.com/sportstimes/f1", f"path: {path}", f"commit: {commit}",
               "licence: MIT, Copyright (c) 2021 Andrew Yates, Si Jobling, Andy Higgs",
               "changes: only round, slug, name and the sessions' UTC times kept, one row a session"],
              ["round", "slug", "name", "session", "utc"], rows)


def f1db(repo, commit):
    names = {}
    for year in F1DB_YEARS:
        folder = f"src/data/seasons/{year}/races"
        rows = []
        for race_dir in git_ls(repo, commit, folder):
            race = flat_yaml(git_show(repo, commit, f"{folder}/{race_dir}/race.yml"))
            gp = race["grandPrixId"]
            if gp not in names:
                names[gp] = flat_yaml(git_show(repo, commit, f"src/data/grands-prix/{gp}.yml"))["fullName"]
            common = [int(race["round"]), race_dir, gp, names[gp], race["officialName"]]
            rows.append(common + ["race", race["date"], race.get("time", "")])
            for field, session in F1DB_SESSIONS:
                if field + "Date" in race:
                    rows.append(common + [session, race[field + "Date"], race.get(field + "Time", "")])
        rows.sort(key=lambda r: r[0])
        write(OUT / "f1db" / f"{year}.csv",
              ["repository: https://github.com/f1db/f1db", f"path: {folder}/*/race.yml, src/data/grands-prix/*.yml",
               f"commit: {commit}", "licence: CC BY 4.0 (https://creativecommons.org/licenses/by/4.0/), F1DB",
               "changes: only the round, race folder, grandPrixId with its fullName, officialName and the "
               "sessions' dates and UTC times kept, one row a session"],
              ["round", "race_dir", "grand_prix_id", "grand_prix_name", "official_name", "session", "date", "utc_time"],
              rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sportstimes_git")
    parser.add_argument("f1db_git")
    parser.add_argument("--sportstimes-commit", default=SPORTSTIMES_COMMIT)
    parser.add_argument("--f1db-commit", default=F1DB_COMMIT)
    args = parser.parse_args()
    try:
        sportstimes(args.sportstimes_git, args.sportstimes_commit)
        f1db(args.f1db_git, args.f1db_commit)
    except subprocess.CalledProcessError as e:
        sys.exit(f"extract_sources.py: {' '.join(e.cmd)}: {e.stderr.decode(errors='replace').strip()}")


if __name__ == "__main__":
    main()
