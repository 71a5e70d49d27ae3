"""The retry prompt for a missing "scopus.ris", on the real binary in tmux."""

import unittest

import e2e_fixtures as fx
import tmux_run
from tmux_run import NO_MAP_TEXT, WAIT_PROMPT
from tmux_run import RETRY_QUESTION as QUESTION
from tmux_run import RETRY_TEXT as TEXT

FIELD_ROW, FIELD_COL = tmux_run.RETRY_FIELD


class RetryPromptTest(unittest.TestCase):

    def start_at_prompt(self, session):
        """Starts the run and answers the banner; returns the prompt's rows."""
        session.start()
        session.pass_banner()
        session.wait_for_row(10, TEXT, start=10)
        session.wait_for_row(11, QUESTION, start=10)
        session.wait_for_cursor(FIELD_ROW, FIELD_COL)
        return session.rows()

    def assert_prompt_screen(self, rows, field, session):
        """The whole screen: the two texts, the field showing `field`, and
        nothing else."""
        dump = session.dump(rows)
        expected_10 = (" " * 10 + TEXT).ljust(80)
        # Column 24 stays blank between the question and the field.
        expected_11 = (" " * 10 + QUESTION + " " + field).ljust(80)
        self.assertEqual(rows[10], expected_10, dump)
        self.assertEqual(rows[11][:FIELD_COL], expected_11[:FIELD_COL], dump)
        self.assertEqual(rows[11][FIELD_COL], field, dump)
        self.assertEqual(rows[11][FIELD_COL + 1:].strip(), "", dump)
        for number, row in enumerate(rows):
            if number not in (10, 11):
                self.assertEqual(row.strip(), "", "row %d must be empty\n%s" % (number, dump))

    def test_screen_stands_exactly(self):
        with tmux_run.Session() as session:
            rows = self.start_at_prompt(session)
            self.assert_prompt_screen(rows, " ", session)
            self.assertEqual(session.cursor(), (FIELD_ROW, FIELD_COL))
            session.type("n")
            self.assertEqual(session.wait_exit(), 0)

    def test_n_or_N_ends_the_run_writing_nothing(self):
        for answer in ("n", "N"):
            with self.subTest(answer=answer), tmux_run.Session() as session:
                session.put_file("tarnwick.dbf", fx.nature_and_science_map())
                before = session.read_file("tarnwick.dbf")
                self.start_at_prompt(session)
                session.type(answer)
                self.assertEqual(session.wait_exit(), 0)
                self.assertEqual(session.listing(), ["tarnwick.dbf"])
                self.assertEqual(session.read_file("tarnwick.dbf"), before)
                # The last screen: the two lines with the answer, still in
                # the pane after the process ended.
                self.assert_prompt_screen(session.rows(), answer, session)

    def test_other_answers_ask_again(self):
        with tmux_run.Session() as session:
            self.start_at_prompt(session)
            # Enter leaves the field as it was and looks again.  (Esc is left
            # to the unit tests: a character typed right after it may reach
            # the terminal layer as one Alt sequence.)
            session.send("Enter")
            session.wait_for_cursor(FIELD_ROW, FIELD_COL)
            self.assert_prompt_screen(session.rows(), " ", session)
            # Every character but n and N ends the read at once; the prompt
            # comes back with the field showing that character.
            for answer in ("y", "Y", "1", "x", "y"):
                session.type(answer)
                session.wait_for(lambda r: r[FIELD_ROW][FIELD_COL] == answer,
                                 what="%r in the field" % answer)
                session.wait_for_cursor(FIELD_ROW, FIELD_COL)
                self.assert_prompt_screen(session.rows(), answer, session)
            # Keys that do not end the read, then a character that does.
            session.send("Up", "Left", "Tab", "F1")
            session.type("N")
            self.assertEqual(session.wait_exit(), 0)
            self.assertEqual(session.listing(), [])
            self.assert_prompt_screen(session.rows(), "N", session)

    def test_export_created_meanwhile_is_found_after_the_next_answer(self):
        with tmux_run.Session() as session:
            self.start_at_prompt(session)
            session.put_file("scopus.ris", fx.ris_export(["Nature", "Science", "Nature"]))
            session.type("y")
            # The run goes on, and without a base map ends at its message.
            session.wait_for_row(10, NO_MAP_TEXT, start=10)
            session.wait_for_row(12, WAIT_PROMPT, start=0)
            session.send("Enter")
            self.assertEqual(session.wait_exit(), 0)
            self.assertTrue(session.exists("temp1.txt"), session.listing())

    def test_n_ends_the_run_even_when_the_export_appeared(self):
        with tmux_run.Session() as session:
            self.start_at_prompt(session)
            export = fx.ris_export(["Nature"])
            session.put_file("scopus.ris", export)
            session.type("n")
            self.assertEqual(session.wait_exit(), 0)
            self.assertEqual(session.listing(), ["scopus.ris"])
            self.assertEqual(session.read_file("scopus.ris"), export)

    def test_export_present_at_start_skips_the_prompt(self):
        with tmux_run.Session() as session:
            session.put_file("scopus.ris", fx.ris_export(["Nature"]))
            session.start()
            session.pass_banner()
            rows = session.wait_for_row(10, NO_MAP_TEXT, start=10)
            self.assertFalse(any(TEXT in row for row in rows), session.dump(rows))
            session.send("Enter")
            self.assertEqual(session.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
