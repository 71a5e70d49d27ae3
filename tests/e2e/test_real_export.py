"""A whole run on a real Scopus export (source titles on "T2  - " lines),
with a base map made here that holds some of its journals.  Counts, weights
and the diversity are worked out independently from the export's lines."""

import csv
import io
import math
import random
import unittest

import dbfread

import e2e_fixtures as fx
import tmux_run
from tmux_run import RESULT_PROMPT

EXPORT = "scopus-2023-biodiversity-source-titles.ris"
TAG = b"T2  - "

# Journals of the map: some as the export spells them, one in other letter
# case, one that only begins like an exported title, and some that the
# export does not hold.
MAP_TITLES = [
    b"REMOTE SENSING",
    b"Remote Sensing of Environment",
    b"Frontiers in Marine Science",
    b"Nature Biotechnology",
    b"Sustainability (Switzerland)",
    b"Sensors",
    b"Sensors (Switzerland)",
    b"Remote Sensing Letters",
    b"Scientific Reports",
    b"Biological Conservation",
    b"Journal of Unlisted Things",
    b"Marine Pollution Bulletin",
]


def exported_titles(data):
    """The titles of the journal lines, in export order: the text after the
    first "T2  - " of each line holding it (the export has no "JF  - "
    line), without trailing blanks."""
    assert b"JF  - " not in data
    titles = []
    for line in data.split(b"\n"):
        line = line.rstrip(b"\r").rstrip(b" ")
        position = line.find(TAG)
        if position >= 0:
            titles.append(line[position + len(TAG):].rstrip(b" ")[:210])
    return titles


def counted_journals(titles):
    """(title, count) in physical order after counting: runs of equal titles
    in the order of their first 100 bytes (then record number); the first
    record of a run keeps the run's length."""
    order = sorted(range(len(titles)), key=lambda i: (titles[i][:100].ljust(100), i))
    kept = {}
    position = 0
    while position < len(order):
        first = order[position]
        count = 1
        position += 1
        while position < len(order) and titles[order[position]] == titles[first]:
            count += 1
            position += 1
        kept[first] = count
    return [(titles[i], kept[i]) for i in sorted(kept)]


def map_credits(journals, map_titles):
    """npubl of every map journal: the summed counts of the journals whose
    upper-case title (first 100 bytes, trailing blanks removed) equals the
    map journal's upper-case title; an empty title matches nothing."""
    credits = []
    for title in map_titles:
        key = title[:100].upper().rstrip(b" ")
        credits.append(sum(count for so, count in journals
                           if so[:100].upper().rstrip(b" ") == key and key))
    return credits


def make_base_map():
    """The base map of MAP_TITLES, with coordinates inside the map's extent."""
    rng = random.Random(2023)
    records = []
    for number, title in enumerate(MAP_TITLES, start=1):
        x = round(rng.uniform(-1.3593, 1.284), 4)
        y = round(rng.uniform(-1.65, 1.1137), 4)
        records.append(fx.map_record(number, title, x, y, citedj=title[:12],
                                     cluster=number % 7 + 1, blondel=number,
                                     rgb=(number * 10, 100, 255 - number)))
    return records, fx.dbf_bytes(fx.BASE_MAP_FIELDS, records)


def read_export(name):
    """A real export kept in tests/data/real; a missing one fails the test."""
    with open(tmux_run.data_path("real", name), "rb") as f:
        return f.read()


class RealExportCase(unittest.TestCase):
    """Checks a finished run on a real export against values worked out here."""

    def check_run(self, session, rows, export, records):
        titles = exported_titles(export)
        self.assertEqual(len(titles), export.count(b"\n" + TAG))
        journals = counted_journals(titles)
        credits = map_credits(journals, MAP_TITLES)

        # The journal table: every exported title with its count.
        table = dbfread.DBF(session.path("journals.dbf"), encoding="latin-1")
        self.assertEqual([(r["SO"], r["NUMBER"]) for r in table],
                         [(t.decode("latin-1"), str(n)) for t, n in journals])

        # The overlay table reads back with its weights and counts.
        overlay = list(dbfread.DBF(session.path("overlay.dbf"), encoding="latin-1"))
        self.assertEqual(len(overlay), len(MAP_TITLES))
        expected_weights = [fx.number_text(math.log(n + 1) / math.log(4), 4) if n else "0.0100"
                            for n in credits]
        self.assertEqual([r["NPUBL"] for r in overlay], credits)
        self.assertEqual([r["WEIGHT"] for r in overlay], [float(w) for w in expected_weights])
        self.assertEqual([r["TITLE"] for r in overlay], [t.decode("latin-1") for t in MAP_TITLES])
        self.assertEqual([r["CLUSTER"] for r in overlay],
                         [rec[7] if n else 1000 for rec, n in zip(records, credits)])

        # overlay.txt: the header and one line of seven fields per journal.
        text = session.read_file("overlay.txt").decode("latin-1")
        lines = list(csv.reader(io.StringIO(text, newline="")))
        self.assertEqual(lines[0], fx.OVERLAY_HEADER.decode().split(","))
        self.assertEqual(len(lines), 1 + len(MAP_TITLES))
        for line, record, n, weight in zip(lines[1:], records, credits, expected_weights):
            self.assertEqual(len(line), 7, line)
            self.assertEqual(line, [
                str(record[0]),
                record[2].decode("latin-1") if n else "",
                record[1].decode("latin-1"),
                fx.number_text(record[3], 4),
                fx.number_text(record[4], 4),
                weight,
                str(record[7]) if n else "1000",
            ])

        # The diversity, pair by pair over the matched journals in
        # physical order, from the coordinates as stored.
        matched = [(n, float(fx.number_text(r[3], 4)), float(fx.number_text(r[4], 4)))
                   for r, n in zip(records, credits) if n]
        total = sum(n for n, _, _ in matched)
        diagonal = math.sqrt(2.6433 ** 2 + 2.7637 ** 2)
        d = 0.0
        for i, (n1, x1, y1) in enumerate(matched):
            for n2, x2, y2 in matched[i + 1:]:
                distance = math.sqrt(abs(x1 - x2) ** 2 + abs(y1 - y2) ** 2) / diagonal
                d += ((n1 / total) * (n2 / total)) * distance
        line = " Rao-Stirling diversity is: " + fx.number_text(2 * d, 4)
        self.assertEqual(rows[16].rstrip(), line)
        self.assertEqual(session.read_file("Rao.txt"), b"\n" + line.encode() + b"\n")
        return credits


class SourceTitlesExportTest(RealExportCase):

    def test_counts_weights_and_outputs(self):
        export = read_export(EXPORT)
        records, base_map = make_base_map()
        with tmux_run.Session() as session:
            session.put_file("tarnwick.dbf", base_map)
            session.put_file("scopus.ris", export)
            session.start()
            session.pass_banner()
            rows = session.wait_for_row(20, RESULT_PROMPT, start=0, timeout=60)
            session.send("Enter")
            self.assertEqual(session.wait_exit(), 0)
            self.assertEqual(session.read_file("tarnwick.dbf"), base_map)
            credits = self.check_run(session, rows, export, records)
            # The fixture is what the test is about: a case variant matched,
            # prefixes not credited, some journals not on the map.
            self.assertEqual(credits[0], 28)           # "Remote Sensing"
            self.assertEqual(credits[7], 0)            # "Remote Sensing Letters"
            self.assertEqual(credits[5], 2)            # "Sensors", not "Sensors (Switzerland)"


if __name__ == "__main__":
    unittest.main()
