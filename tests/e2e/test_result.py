"""Whole runs on small hand-made base maps and exports, on the real binary in
tmux: the result screen, "overlay.txt", "temp.txt", "Rao.txt" and the
overlay table, with every expected byte worked out by hand below."""

import collections
import csv
import io
import unittest

import dbfread

import e2e_fixtures as fx
import tmux_run
from tmux_run import RESULT_PROMPT

HEADER = fx.OVERLAY_HEADER
rao = fx.rao
Run = collections.namedtuple("Run", "rows files overlay")
WORK_FILES = ["Rao.txt", "journals.dbf", "lines.dbf", "overlay.dbf", "overlay.txt",
              "scopus.ris", "so.idx", "so3.idx", "tarnwick.dbf", "temp.dbf",
              "temp.txt", "temp1.txt"]


def temp_txt(lines):
    """"temp.txt": every line, the header first, preceded by its line feed."""
    return b"".join(b"\n" + line.encode("utf-8") for line in [HEADER.decode()] + lines)


class WholeRunTest(unittest.TestCase):

    def run_program(self, base_map, export):
        """Runs the program to its normal end; checks the result screen, the
        exit code and that the base map is untouched."""
        with tmux_run.Session() as session:
            session.put_file("tarnwick.dbf", base_map)
            session.put_file("scopus.ris", export)
            session.start()
            session.pass_banner()
            rows = session.wait_for_row(20, RESULT_PROMPT, start=0, timeout=60)
            self.assertEqual(session.cursor(), (20, len(RESULT_PROMPT)), session.dump())
            self.assert_result_screen(rows, session)
            session.type("q")
            self.assertEqual(session.wait_exit(), 0)
            # The last screen is still in the pane, unchanged by the key
            # (the key is not shown) and by the end of the process.
            after = session.rows()
            self.assertEqual(after[:21], rows[:21], session.dump(after))
            self.assertEqual(session.read_file("tarnwick.dbf"), base_map,
                             "the base map must not change")
            self.assertEqual(session.listing(), WORK_FILES)
            files = {name: session.read_file(name) for name in session.listing()}
            overlay = [dict(r) for r in dbfread.DBF(session.path("overlay.dbf"),
                                                    encoding="latin-1", char_decode_errors="strict")]
            return Run(rows, files, overlay)

    def assert_result_screen(self, rows, session):
        dump = session.dump(rows)
        text = [row.rstrip() for row in rows]
        for number in (0, 1, 2, 3, 5, 8, 9, 10, 11, 12, 13, 14, 15, 17, 19, 21, 22, 23, 24):
            self.assertEqual(text[number], "", "row %d must be empty\n%s" % (number, dump))
        self.assertTrue(text[4].startswith("   VOsViewer is freely available at "), dump)
        self.assertTrue(text[4].endswith(" ."), dump)
        self.assertIn("vosviewer.com", text[4].lower(), dump)
        self.assertEqual(text[6], "   The basemap (for all journals) can be downloaded at", dump)
        self.assertTrue(text[7].startswith("   ") and text[7][3] != " ", dump)
        self.assertTrue(text[7].endswith("/tarnwick/citing_all.txt ."), dump)
        self.assertTrue(text[16].startswith(" Rao-Stirling diversity is: "), dump)
        self.assertEqual(text[18], " (This is also written to the file 'Rao.txt'.)", dump)
        self.assertEqual(text[20], RESULT_PROMPT.rstrip(), dump)

    def assert_outputs(self, run, lines, value_text):
        """overlay.txt, temp.txt, Rao.txt and the result line on row 16."""
        expected_temp = temp_txt(lines)
        self.assertEqual(run.files["temp.txt"], expected_temp)
        self.assertEqual(run.files["overlay.txt"], expected_temp[1:])
        self.assertEqual(run.files["Rao.txt"], rao(value_text))
        self.assertEqual(run.rows[16].rstrip(), " Rao-Stirling diversity is: " + value_text)
        # Every line of overlay.txt is a comma-separated record of 7 fields.
        for record in csv.reader(io.StringIO(run.files["overlay.txt"].decode("utf-8"), newline="")):
            self.assertEqual(len(record), 7, record)

    # -- weights -------------------------------------------------------------

    def test_weights_by_decimals(self):
        # Counts 1, 2 and 3 give ln(2)/ln(4) = 0.5, ln(3)/ln(4) = 0.79248...
        # and ln(4)/ln(4) = 1, written with the field's decimals and rounded
        # half away from zero; the unmatched journal is greyed with 0.01.
        # With no decimals 0.5 is stored as 1 and 0.01 as 0.
        cases = [
            (2, ["0.50", "0.79", "1.00", "0.01"]),
            (4, ["0.5000", "0.7925", "1.0000", "0.0100"]),
            (0, ["1", "1", "1", "0"]),
        ]
        export = fx.ris_export(["Gamma Reviews", "Beta Letters", "Alpha Journal",
                                "Gamma Reviews", "Beta Letters", "Gamma Reviews"])
        for decimals, weights in cases:
            with self.subTest(decimals=decimals):
                base_map = fx.dbf_bytes(fx.base_map_fields(weight_decimals=decimals), [
                    fx.map_record(1, "Alpha Journal", 0.1, 0.2, citedj="Alpha J"),
                    fx.map_record(2, "Beta Letters", 0.1, 0.2, citedj="Beta L"),
                    fx.map_record(3, "Gamma Reviews", 0.1, 0.2, citedj="Gamma R"),
                    fx.map_record(4, "Delta Unused", 0.5, -0.25, citedj="Delta U"),
                ])
                run = self.run_program(base_map, export)
                # All three journals on one point: every distance is 0.
                self.assert_outputs(run, [
                    '1,"Alpha J","Alpha Journal",0.1000,0.2000,%s,3' % weights[0],
                    '2,"Beta L","Beta Letters",0.1000,0.2000,%s,3' % weights[1],
                    '3,"Gamma R","Gamma Reviews",0.1000,0.2000,%s,3' % weights[2],
                    '4,"","Delta Unused",0.5000,-0.2500,%s,1000' % weights[3],
                ], "0.0000")
                self.assertEqual([r["NPUBL"] for r in run.overlay], [1, 2, 3, 0])
                self.assertEqual([r["CITEDJ"] for r in run.overlay],
                                 ["Alpha J", "Beta L", "Gamma R", ""])
                self.assertEqual([(r["CLUSTER"], r["BLONDEL"]) for r in run.overlay],
                                 [(3, 5), (3, 5), (3, 5), (1000, 1000)])
                self.assertEqual([(r["RED"], r["GREEN"], r["BLUE"]) for r in run.overlay],
                                 [(200, 100, 50)] * 3 + [(235, 235, 235)])

    # -- diversity -----------------------------------------------------------

    def test_diversity(self):
        # The map's extent is x -1.3593..1.284, y -1.65..1.1137: spans
        # 2.6433 and 2.7637, diagonal D = sqrt(2.6433^2 + 2.7637^2).
        cases = [
            # Equal counts on the extent's corners: distance D, shares 1/2:
            # d = 2 * (1/2 * 1/2 * 1) = 0.5.  The unmatched journal between
            # them takes no part.
            ("corners",
             [fx.map_record(1, "Corner Low", -1.3593, -1.65),
              fx.map_record(2, "Middle Unused", 0, 0),
              fx.map_record(3, "Corner High", 1.284, 1.1137)],
             ["Corner High", "Corner Low", "Corner High", "Corner Low"],
             ['1,"Corner Low","Corner Low",-1.3593,-1.6500,0.7925,3',
              '2,"","Middle Unused",0.0000,0.0000,0.0100,1000',
              '3,"Corner High","Corner High",1.2840,1.1137,0.7925,3'],
             "0.5000"),
            # Counts 1 and 3 a diagonal apart: d = 2 * (1/4 * 3/4 * 1) = 0.375.
            ("one and three",
             [fx.map_record(1, "Origin Journal", 0, 0),
              fx.map_record(2, "Far Journal", 2.6433, 2.7637)],
             ["Far Journal", "Origin Journal", "Far Journal", "Far Journal"],
             ['1,"Origin Journal","Origin Journal",0.0000,0.0000,0.5000,3',
              '2,"Far Journal","Far Journal",2.6433,2.7637,1.0000,3'],
             "0.3750"),
            # Three equal counts on (0,0), (2.6433,0), (0,2.7637):
            # d = (2/9) * (2.6433/D + 2.7637/D + 1) = 0.53641...
            ("three equal",
             [fx.map_record(1, "Journal A", 0, 0),
              fx.map_record(2, "Journal B", 2.6433, 0),
              fx.map_record(3, "Journal C", 0, 2.7637)],
             ["Journal C", "Journal B", "Journal A"],
             ['1,"Journal A","Journal A",0.0000,0.0000,0.5000,3',
              '2,"Journal B","Journal B",2.6433,0.0000,0.5000,3',
              '3,"Journal C","Journal C",0.0000,2.7637,0.5000,3'],
             "0.5364"),
        ]
        for name, records, titles, lines, value in cases:
            with self.subTest(case=name):
                run = self.run_program(fx.dbf_bytes(fx.BASE_MAP_FIELDS, records),
                                       fx.ris_export(titles))
                self.assert_outputs(run, lines, value)

    # -- nothing to match ----------------------------------------------------

    def test_empty_base_map(self):
        run = self.run_program(fx.dbf_bytes(fx.BASE_MAP_FIELDS, []),
                               fx.ris_export(["Nature", "Science"]))
        self.assertEqual(run.files["temp.txt"], b"\n" + HEADER)
        self.assertEqual(run.files["overlay.txt"], HEADER)
        self.assertEqual(run.files["Rao.txt"], rao("0.0000"))
        self.assertEqual(run.overlay, [])

    def test_export_without_journal_lines(self):
        base_map = fx.dbf_bytes(fx.BASE_MAP_FIELDS, [
            fx.map_record(1, "Nature", 0.1021, 0.2133),
            fx.map_record(2, "Science", -0.4312, 0.6678),
        ])
        export = b"TY  - JOUR\r\nTI  - A paper without its source\r\nER  - \r\n\r\n"
        run = self.run_program(base_map, export)
        self.assert_outputs(run, [
            '1,"","Nature",0.1021,0.2133,0.0100,1000',
            '2,"","Science",-0.4312,0.6678,0.0100,1000',
        ], "0.0000")
        self.assertEqual([r["NPUBL"] for r in run.overlay], [0, 0])

    # -- the overlay file's bytes --------------------------------------------

    def test_eof_and_nul_bytes_in_titles(self):
        # Titles holding byte 26 and NUL bytes: "overlay.txt" is "temp.txt"
        # without its first byte and without any byte 26, also one behind a
        # NUL; the NUL bytes stay, and no line after them is lost.
        base_map = fx.dbf_bytes(fx.BASE_MAP_FIELDS, [
            fx.map_record(1, "Alpha\x1aBeta", 0.1, 0.2),
            fx.map_record(2, "Nature", 0.3, 0.4, citedj="Nat"),
            fx.map_record(3, "Gamma\x00Delta", 0.5, 0.6),
            fx.map_record(4, "Epsilon\x00Zeta\x1aEta", 0.7, 0.8),
        ])
        run = self.run_program(base_map, fx.ris_export(["Nature"]))
        temp = temp_txt([
            '1,"","Alpha\x1aBeta",0.1000,0.2000,0.0100,1000',
            '2,"Nat","Nature",0.3000,0.4000,0.5000,3',
            '3,"","Gamma\x00Delta",0.5000,0.6000,0.0100,1000',
            '4,"","Epsilon\x00Zeta\x1aEta",0.7000,0.8000,0.0100,1000',
        ])
        self.assertEqual(run.files["temp.txt"], temp)
        self.assertEqual(run.files["overlay.txt"], temp[1:].replace(b"\x1a", b""))
        self.assertEqual(run.files["Rao.txt"], rao("0.0000"))

    # -- matching ------------------------------------------------------------

    def test_exact_matching_summed_counts_and_quotes(self):
        # - "Nature" is not on the map and is not credited to "Nature
        #   Biotechnology";
        # - "Science" (3) and "SCIENCE" (2) find the same map journal and
        #   add up: npubl 5, weight ln(6)/ln(4) = 1.29248... -> 1.2925;
        # - an empty title matches nothing (not "Cell", the smallest key);
        # - double quotes inside the label and the title are doubled.
        # Diversity: shares 5/6 and 1/6 a diagonal apart:
        # d = 2 * 5/36 = 0.27777... -> 0.2778.
        base_map = fx.dbf_bytes(fx.BASE_MAP_FIELDS, [
            fx.map_record(1, "Nature Biotechnology", 0.5, 0.5, citedj="Nat Biotech"),
            fx.map_record(2, "Science", 0, 0),
            fx.map_record(3, 'The "Quoted" Journal, Part A', 2.6433, 2.7637,
                          citedj='Quoted, "A"'),
            fx.map_record(4, "Cell", -1, -1),
        ])
        export = fx.ris_export(["Nature", "Science", "SCIENCE", "Science", "",
                                'The "Quoted" Journal, Part A', "SCIENCE", "Science"])
        run = self.run_program(base_map, export)
        self.assert_outputs(run, [
            '1,"","Nature Biotechnology",0.5000,0.5000,0.0100,1000',
            '2,"Science","Science",0.0000,0.0000,1.2925,3',
            '3,"Quoted, ""A""","The ""Quoted"" Journal, Part A",2.6433,2.7637,0.5000,3',
            '4,"","Cell",-1.0000,-1.0000,0.0100,1000',
        ], "0.2778")
        self.assertEqual([r["NPUBL"] for r in run.overlay], [0, 5, 1, 0])
        rows = list(csv.reader(io.StringIO(run.files["overlay.txt"].decode(), newline="")))
        self.assertEqual(rows[3][1:3], ['Quoted, "A"', 'The "Quoted" Journal, Part A'])


if __name__ == "__main__":
    unittest.main()
