"""A run without the base map "tarnwick.dbf", on the real binary in tmux."""

import unittest

import dbfread

import e2e_fixtures as fx
import tmux_run
from tmux_run import NO_MAP_SECOND as SECOND
from tmux_run import NO_MAP_TEXT as FIRST
from tmux_run import WAIT_PROMPT

LEFT = ["journals.dbf", "lines.dbf", "scopus.ris", "so.idx", "temp.dbf", "temp1.txt"]



class MissingBaseMapTest(unittest.TestCase):

    def run_to_message(self, session):
        session.start()
        session.pass_banner()
        session.wait_for_row(10, FIRST.rstrip(), start=10)
        return session.wait_for_row(12, WAIT_PROMPT, start=0)

    def assert_message_screen(self, rows, echo, session):
        dump = session.dump(rows)
        self.assertEqual(rows[10], (" " * 10 + FIRST).ljust(80), dump)
        self.assertEqual(rows[11], (" " * 10 + SECOND).ljust(80), dump)
        self.assertEqual(rows[12], (WAIT_PROMPT + echo).ljust(80), dump)
        for number, row in enumerate(rows):
            if number not in (10, 11, 12):
                self.assertEqual(row.strip(), "", "row %d must be empty\n%s" % (number, dump))

    def test_message_screen_and_files(self):
        export = fx.ris_export(["Science", "Nature", "Nature"])
        with tmux_run.Session() as session:
            session.put_file("scopus.ris", export)
            rows = self.run_to_message(session)
            self.assert_message_screen(rows, "", session)
            self.assertEqual(session.cursor(), (12, len(WAIT_PROMPT)))
            session.send("Enter")
            self.assertEqual(session.wait_exit(), 0)
            # The last screen stays, with the key's name after the prompt.
            self.assert_message_screen(session.rows(), "Return", session)
            self.assertEqual(session.listing(), LEFT)
            self.assertEqual(session.read_file("scopus.ris"), export)
            self.assertEqual(session.read_file("temp1.txt"), export)
            journals = dbfread.DBF(session.path("journals.dbf"), encoding="latin-1")
            self.assertEqual([(r["SO"], r["NUMBER"]) for r in journals],
                             [("Science", "1"), ("Nature", "2")])

    def test_files_of_an_earlier_run_are_left_alone(self):
        earlier = {
            "overlay.txt": b"id,label,description,x,y,normalized weight,cluster\n1,\"a\"",
            "Rao.txt": b"\n Rao-Stirling diversity is: 0.1234\n",
            "overlay.dbf": fx.dbf_bytes(fx.BASE_MAP_FIELDS, [fx.map_record(1, "Nature", 0, 0)]),
            "so3.idx": b"not an index of ours",
            "temp.txt": b"\nid,label",
        }
        with tmux_run.Session() as session:
            session.put_file("scopus.ris", fx.ris_export(["Nature"]))
            for name, data in earlier.items():
                session.put_file(name, data)
            self.run_to_message(session)
            session.type("x")
            self.assertEqual(session.wait_exit(), 0)
            self.assert_message_screen(session.rows(), "x", session)
            for name, data in earlier.items():
                self.assertEqual(session.read_file(name), data, name)


if __name__ == "__main__":
    unittest.main()
