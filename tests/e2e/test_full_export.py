"""A whole run on the full real export, whose abstract lines are longer than
the line table's field: the import reports each such line in the run-time
error box (error 205), a person answers "Ignore" and confirms, and the run
ends with the same journals, overlay and diversity as the export cut down to
its source titles."""

import unittest

import tmux_run
from test_real_export import RealExportCase, make_base_map, read_export
from tmux_run import RESULT_PROMPT, answer_ignore, box_shown

FULL_EXPORT = "scopus-2023-biodiversity.ris"


def expected_import_errors(data):
    """The lines the import reports: the file read in lines of at most 1,329
    bytes (up to and including an LF), CR, LF and byte 26 removed from each
    line's end, and a character other than a blank among characters 255 to
    304."""
    count = 0
    start = 0
    while start < len(data):
        newline = data.find(b"\n", start)
        end = len(data) if newline < 0 else newline + 1
        end = min(end, start + 1329)
        line = data[start:end].rstrip(b"\r\n\x1a")
        if line.ljust(304)[254:304].strip(b" "):
            count += 1
        start = end
    return count


class FullExportTest(RealExportCase):

    def test_long_lines_are_reported_and_ignored(self):
        export = read_export(FULL_EXPORT)
        expected_errors = expected_import_errors(export)
        self.assertGreater(expected_errors, 0)
        records, base_map = make_base_map()
        with tmux_run.Session(poll=0.01) as session:
            session.put_file("tarnwick.dbf", base_map)
            session.put_file("scopus.ris", export)
            session.start()
            session.pass_banner()
            boxes = 0
            while True:
                rows = session.wait_for(
                    lambda r: r[20].startswith(RESULT_PROMPT) or box_shown(r),
                    timeout=60, what="an error box or the result screen")
                if not box_shown(rows):
                    break
                boxes += 1
                self.assertTrue(any("/205" in row for row in rows),
                                "box %d is not error 205\n%s" % (boxes, session.dump(rows)))
                self.assertLessEqual(boxes, expected_errors, session.dump(rows))
                answer_ignore(session)
            self.assertEqual(boxes, expected_errors)
            session.send("Enter")
            self.assertEqual(session.wait_exit(), 0)
            self.assertEqual(session.read_file("tarnwick.dbf"), base_map)
            self.check_run(session, rows, export, records)


if __name__ == "__main__":
    unittest.main()
