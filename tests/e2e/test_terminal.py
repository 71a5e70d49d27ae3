"""How the program leaves the terminal, at a normal end and after "Abort" in
the run-time error box; and "Ignore" letting the run go on."""

import unittest

import e2e_fixtures as fx
import tmux_run
from tmux_run import RESULT_PROMPT, WAIT_PROMPT, answer_ignore, box_shown

# One abstract line of 300 characters: the line table's field holds 254, so
# the import reports it (error 205).
LONG_LINE_EXPORT = (b"TY  - JOUR\r\nTI  - A long abstract\r\nAB  - " + b"x" * 294 +
                    b"\r\nJF  - Nature\r\nER  - \r\n\r\n")


class TerminalTest(unittest.TestCase):

    def assert_terminal_usable(self, session):
        self.assertEqual(tmux_run.terminal_problems(session), [],
                         session.terminal_after()["stty"])

    def start_to_error_box(self, session):
        session.put_file("tarnwick.dbf", fx.nature_and_science_map())
        session.put_file("scopus.ris", LONG_LINE_EXPORT)
        session.start()
        session.pass_banner()
        rows = session.wait_for(box_shown, what="the run-time error box")
        self.assertTrue(any("/205" in row for row in rows), session.dump(rows))

    def test_normal_end_leaves_the_terminal_usable(self):
        with tmux_run.Session() as session:
            session.put_file("scopus.ris", fx.ris_export(["Nature"]))
            session.start()
            session.pass_banner()
            session.wait_for_row(12, WAIT_PROMPT, start=0)
            session.send("Enter")
            self.assertEqual(session.wait_exit(), 0)
            self.assert_terminal_usable(session)

    def test_abort_ends_the_process_with_exit_code_2(self):
        with tmux_run.Session() as session:
            self.start_to_error_box(session)
            session.type("a")
            session.send("Enter")
            self.assertEqual(session.wait_exit(), 2)
            self.assert_terminal_usable(session)
            # No later step ran.
            for name in ("overlay.dbf", "overlay.txt", "temp.txt", "Rao.txt"):
                self.assertFalse(session.exists(name), name)
            self.assertEqual(session.read_file("tarnwick.dbf"), fx.nature_and_science_map())

    def test_ignore_lets_the_run_go_on(self):
        with tmux_run.Session() as session:
            self.start_to_error_box(session)
            answer_ignore(session)
            session.wait_for_row(20, RESULT_PROMPT, start=0)
            session.send("Enter")
            self.assertEqual(session.wait_exit(), 0)
            self.assertEqual(session.read_file("Rao.txt"), fx.rao("0.0000"))
            self.assertEqual(session.read_file("overlay.txt").split(b"\n")[1:],
                             [b'1,"Nature","Nature",0.1021,0.2133,0.5000,3',
                              b'2,"","Science",-0.4312,0.6678,0.0100,1000'])


if __name__ == "__main__":
    unittest.main()
