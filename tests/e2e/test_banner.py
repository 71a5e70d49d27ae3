"""The banner and its wait, on the real binary in tmux."""

import os
import unittest

import tmux_run
from tmux_run import WAIT_PROMPT

# Banner lines whose text is fixed, by line number (line n stands on row n
# while no line before it fills a whole row).
FIXED_LINES = {
    1: " This program generates overlays to the map for 2012. ",
    2: " ",
    3: ' This program reads the file "scopus.ris" that can be saved in the ',
    4: ' RIS-format at the interface of Scopus using only "Source titles" ',
    5: " in a document set. ",
    6: " ",
    7: ' The routine writes a file "overlay.txt" that can be used as input ',
    8: " to VOSViewer for generating a journal-base map of science. ",
    9: " Secondly, a file Rao.txt is written with the value of the Rao-Stirling ",
    10: " diversity measure as an index of the interdisciplinarity of the set. ",
    11: " The program requires that the file tarnwick.dbf (available at ",
    13: " in the same folder. ",
    14: "",
}


class ExportGate:
    """A folder in place of "scopus.ris": the program finds the export, and
    its conversion then waits in the error box that tells it cannot be read.
    The box leaves the banner's first and last rows in view, so the banner,
    with the echoed key, stays on the screen for as long as the test needs,
    without any timing."""

    def __init__(self, session):
        self.session = session
        os.mkdir(session.path("scopus.ris"))

    def release(self):
        """Waits for the box and lets the run go on, as with an export
        without lines."""
        self.session.wait_for(tmux_run.box_shown, what="the error box of the export")
        tmux_run.answer_ignore(self.session)


def banner_rows(width):
    """The screen while the banner waits for its key; then ends the run
    with "n" at the retry prompt (the folder has no export)."""
    with tmux_run.Session(width=width) as session:
        session.start()
        prompt_row = 24 if width == 80 else 22
        rows = session.wait_for_row(prompt_row, WAIT_PROMPT, start=0)
        cursor = session.cursor()
        session.type("n")  # ends the wait; then the retry prompt
        session.wait_for_row(11, tmux_run.RETRY_QUESTION, start=10)
        session.type("n")
        exit_code = session.wait_exit()
        return rows, cursor, exit_code, session.listing()


def dump(rows):
    return "\n".join("%2d|%s|" % (i, r) for i, r in enumerate(rows))


class BannerTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.narrow, cls.narrow_cursor, cls.narrow_exit, cls.narrow_files = banner_rows(80)

    def test_rows_on_80_by_25(self):
        rows = self.narrow
        self.assertEqual(self.narrow_cursor, (24, len(WAIT_PROMPT)), dump(rows))
        self.assertEqual(self.narrow_exit, 0)
        self.assertEqual(self.narrow_files, [])
        for row in (0, 14, 16, 18, 21, 23):
            self.assertEqual(rows[row].strip(), "", "row %d must be empty\n%s" % (row, dump(rows)))
        for line, text in FIXED_LINES.items():
            self.assertEqual(rows[line].rstrip(), text.rstrip(), "banner line %d\n%s" % (line, dump(rows)))
        # Line 12 is 65 characters ending in a blank.
        self.assertEqual(len(rows[12].rstrip()), 64, dump(rows))
        # Lines 15 and 16 are exactly 80 wide: each fills its row and
        # leaves the next row empty (rows 16 and 18 above).  Line 16 ends in
        # a blank.
        self.assertNotEqual(rows[15].strip(), "", dump(rows))
        self.assertEqual(rows[17][0], " ", dump(rows))
        self.assertNotEqual(rows[17][78], " ", "line 16 is 80 wide with one trailing blank\n" + dump(rows))
        # Lines 17, 18 and 20 (45, 42 and 32 wide) on rows 19, 20 and 22.
        self.assertEqual(len(rows[19].rstrip()), 44, dump(rows))
        self.assertEqual(len(rows[20].rstrip()), 42, dump(rows))
        self.assertLessEqual(len(rows[22].rstrip()), 32, dump(rows))
        self.assertNotEqual(rows[22].strip(), "", dump(rows))
        self.assertEqual(rows[24].rstrip(), WAIT_PROMPT.rstrip(), dump(rows))

    def test_worded_lines(self):
        rows = self.narrow
        # Line 12: the base map's address, a closing parenthesis, and that
        # "scopus.ris" must be there too.
        self.assertIn(")", rows[12], dump(rows))
        self.assertIn("scopus.ris", rows[12], dump(rows))
        # Line 15: the reference, beginning "See also:" and ending in a comma.
        self.assertTrue(rows[15].startswith(" See also:"), dump(rows))
        self.assertEqual(rows[15][79], ",", "line 15 must end in a comma\n" + dump(rows))
        # Line 17 opens a parenthesis; line 18: " at", an address, ").".
        self.assertIn("(", rows[19], dump(rows))
        self.assertTrue(rows[20].startswith(" at "), dump(rows))
        self.assertTrue(rows[20].rstrip().endswith(")."), dump(rows))
        # Line 20: the credit line, with an at sign.
        self.assertIn("@", rows[22], dump(rows))

    def test_wider_console_gives_every_line_its_own_row(self):
        wide, cursor, exit_code, _ = banner_rows(100)
        self.assertEqual(exit_code, 0)
        self.assertEqual(cursor, (22, len(WAIT_PROMPT)), dump(wide))
        # Lines 1 to 21 on rows 1 to 21: the 80-column layout without its
        # rows 16 and 18; the prompt on row 22.
        expected = [self.narrow[r][:80] for r in range(0, 25) if r not in (16, 18)]
        actual = [wide[r][:80] for r in range(0, 23)]
        self.assertEqual(actual, expected, dump(wide))
        for row in range(0, 23):
            self.assertEqual(wide[row][80:].strip(), "", dump(wide))
        self.assertEqual(wide[22].rstrip(), WAIT_PROMPT.rstrip(), dump(wide))
        for row in (23, 24):
            self.assertEqual(wide[row].strip(), "", dump(wide))


class WaitKeyTest(unittest.TestCase):
    """The key that ends the banner's wait is echoed after the prompt."""

    # (keys to send, each a named key or ("literal", text); the echo)
    CASES = [
        (["Enter"], "Return"),
        ([("literal", "q")], "q"),
        (["Escape"], "Escape"),
        (["Space"], "Space"),
        ([("literal", "7")], "7"),
        # Function keys are shown but do not end the wait: the next key
        # ends it and its name follows without a blank.
        (["F1", "Enter"], "F1Return"),
        (["F1", "F2", ("literal", "q")], "F1F2q"),
    ]

    def send_keys(self, session, keys):
        for key in keys:
            if isinstance(key, tuple):
                session.type(key[1])
            else:
                session.send(key)

    def test_key_names_are_echoed(self):
        for keys, echo in self.CASES:
            with self.subTest(keys=keys), tmux_run.Session() as session:
                gate = ExportGate(session)
                session.start()
                session.wait_for_row(24, WAIT_PROMPT, start=0)
                self.send_keys(session, keys)
                rows = session.wait_for(
                    lambda r: r[24].rstrip() == WAIT_PROMPT + echo,
                    what="the echo %r after the prompt" % echo)
                # The banner is still there: only the key's name was added.
                self.assertTrue(rows[1].startswith(" This program generates"), session.dump())
                gate.release()
                # No base map: the run ends at its message.
                session.wait_for_row(12, WAIT_PROMPT, start=0)
                session.send("Enter")
                self.assertEqual(session.wait_exit(), 0)

    def test_function_key_with_modifier_does_not_end_the_wait(self):
        for key in ("S-F3", "C-F4", "M-F5"):
            with self.subTest(key=key), tmux_run.Session() as session:
                gate = ExportGate(session)
                session.start()
                session.wait_for_row(24, WAIT_PROMPT, start=0)
                session.send(key)
                session.send("Enter")
                rows = session.wait_for(lambda r: r[24].rstrip().endswith("Return"),
                                        what="Return after the prompt")
                shown = rows[24].rstrip()[len(WAIT_PROMPT):-len("Return")]
                self.assertNotEqual(shown, "", "%s must be shown\n%s" % (key, session.dump()))
                gate.release()
                session.wait_for_row(12, WAIT_PROMPT, start=0)
                session.send("Enter")
                self.assertEqual(session.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
