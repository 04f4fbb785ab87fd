#!/usr/bin/env python3
"""Writes Z_Tab_Dec_Hor.txt, the time-zone names a Date header may end with.

Run from anywhere:  python3 resources/tables/make_tz_table.py
Only the standard library is used: the abbreviations and their offsets come from the
IANA time-zone database through zoneinfo (the system's tzdata).

Each line: the name, a TAB, the offset from GMT in hours. The reader takes the first name
found after the time, also inside a longer word, so longer names come first (CEST before
EST). An abbreviation that IANA zones use with several offsets takes the offset RFC 5322
gives it, else the one most zones use.
"""

import collections
import datetime
import os
import zoneinfo

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Z_Tab_Dec_Hor.txt")

# RFC 5322, section 4.3: the obsolete zone names, which win over any other use.
RFC5322 = {"UT": 0, "GMT": 0, "EST": -5, "EDT": -4, "CST": -6, "CDT": -5,
           "MST": -7, "MDT": -6, "PST": -8, "PDT": -7}
# Written by mail programs though not an IANA abbreviation.
EXTRA = {"UTC": 0, "Z": None}


def abbreviations():
    """Every alphabetic abbreviation of the zones, with how many zones use each offset."""
    seen = collections.defaultdict(collections.Counter)
    years = range(1990, datetime.date.today().year + 2)
    for name in sorted(zoneinfo.available_timezones()):
        if name.startswith(("Etc/", "SystemV/")) or name in ("Factory", "localtime"):
            continue
        zone = zoneinfo.ZoneInfo(name)
        for year in years:
            for month in (1, 4, 7, 10):
                moment = datetime.datetime(year, month, 15, 12, tzinfo=zone)
                abbr = moment.tzname()
                if abbr and abbr.isalpha() and abbr.isupper() and len(abbr) >= 2:
                    hours = moment.utcoffset().total_seconds() / 3600
                    seen[abbr][hours] += 1
    return seen


def main():
    table = {}
    for abbr, offsets in abbreviations().items():
        table[abbr] = offsets.most_common(1)[0][0]
    table.update({k: v for k, v in EXTRA.items() if v is not None})
    table.update(RFC5322)
    rows = sorted(table.items(), key=lambda kv: (-len(kv[0]), kv[0]))
    with open(OUT, "w", encoding="utf-8", newline="\n") as f:
        for abbr, hours in rows:
            text = ("%g" % hours) if hours != int(hours) else str(int(hours))
            f.write("%s\t%s\n" % (abbr, text))
    print("%d names written to %s" % (len(rows), OUT))


if __name__ == "__main__":
    main()
