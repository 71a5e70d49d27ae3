"""The banner and its wait, on the real binary in tmux."""

import errno
import os
import time
import unittest

import e2e_fixtures as fx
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
    9: " Secondly, a file rao.txt is written with the value of the Rao-Stirling ",
    10: " diversity measure as an index of the interdisciplinarity of the set. ",
    11: " The program requires that the file tarnwick.dbf (available at ",
    13: " in the same folder. ",
    14: "",
}


class ExportGate:
    """A named pipe in place of "scopus.ris": the program finds the export,
    then blocks opening it for reading until the test writes the export.
    That holds the banner, with the echoed key, on the screen for as long
    as the test needs, without any timing."""

    def __init__(self, session):
        self.path = session.path("scopus.ris")
        os.mkfifo(self.path)

    def release(self, data, timeout=tmux_run.DEFAULT_TIMEOUT):
        """Waits for the program to open the pipe, then gives it `data`."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                fd = os.open(self.path, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError as error:
                if error.errno != errno.ENXIO:
                    raise
                if time.monotonic() > deadline:
                    raise AssertionError("the program never opened scopus.ris for reading")
                time.sleep(0.05)
        try:
            os.set_blocking(fd, True)
            os.write(fd, data)
        finally:
            os.close(fd)


class BannerTest(unittest.TestCase):

    def banner_rows(self, width):
        """The screen while the banner waits for its key."""
        with tmux_run.Session(width=width) as session:
            session.start()
            prompt_row = 24 if width == 80 else 22
            rows = session.wait_for_row(prompt_row, WAIT_PROMPT, start=0)
            self.assertEqual(session.cursor(), (prompt_row, len(WAIT_PROMPT)), session.dump())
            session.type("n")  # ends the wait; then the retry prompt
            session.wait_for_row(11, " Retry? (Y/N) ", start=10)
            session.type("n")
            self.assertEqual(session.wait_exit(), 0)
            return rows

    def test_rows_on_80_by_25(self):
        rows = self.banner_rows(80)
        dump = "\n".join("%2d|%s|" % (i, r) for i, r in enumerate(rows))
        for row in (0, 14, 16, 18, 21, 23):
            self.assertEqual(rows[row].strip(), "", "row %d must be empty\n%s" % (row, dump))
        for line, text in FIXED_LINES.items():
            self.assertEqual(rows[line].rstrip(), text.rstrip(), "banner line %d\n%s" % (line, dump))
        # Line 12: an address, a closing parenthesis and the request for
        # "scopus.ris"; 65 characters ending in a blank.
        self.assertEqual(len(rows[12].rstrip()), 64, dump)
        self.assertIn(")", rows[12])
        self.assertIn("scopus.ris", rows[12])
        # Lines 15 and 16 are exactly 80 wide: each fills its row and
        # leaves the next row empty.  Line 15 ends in a comma, line 16 in a blank.
        self.assertTrue(rows[15].startswith(" See also:"), dump)
        self.assertEqual(rows[15][79], ",", dump)
        self.assertEqual(rows[17][0], " ", dump)
        self.assertNotEqual(rows[17][78], " ", "line 16 is 80 wide with one trailing blank\n" + dump)
        # Lines 17, 18 and 20 on rows 19, 20 and 22.
        self.assertEqual(len(rows[19].rstrip()), 44, dump)
        self.assertTrue(rows[20].startswith(" at "), dump)
        self.assertTrue(rows[20].rstrip().endswith(")."), dump)
        self.assertEqual(len(rows[20].rstrip()), 42, dump)
        self.assertIn("@", rows[22], dump)
        self.assertLessEqual(len(rows[22].rstrip()), 32, dump)
        self.assertEqual(rows[24].rstrip(), WAIT_PROMPT.rstrip(), dump)

    def test_wider_console_gives_every_line_its_own_row(self):
        narrow = self.banner_rows(80)
        wide = self.banner_rows(100)
        dump = "\n".join("%2d|%s|" % (i, r) for i, r in enumerate(wide))
        # Lines 1 to 21 on rows 1 to 21: the 80-column layout without its
        # rows 16 and 18; the prompt on row 22.
        expected = [narrow[r][:80] for r in range(0, 25) if r not in (16, 18)]
        actual = [wide[r][:80] for r in range(0, 23)]
        self.assertEqual(actual, expected, dump)
        for row in range(0, 23):
            self.assertEqual(wide[row][80:].strip(), "", dump)
        self.assertEqual(wide[0].strip(), "", dump)
        self.assertEqual(wide[22].rstrip(), WAIT_PROMPT.rstrip(), dump)
        for row in (23, 24):
            self.assertEqual(wide[row].strip(), "", dump)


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
                gate.release(fx.ris_export(["Nature"]))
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
                gate.release(fx.ris_export(["Nature"]))
                session.wait_for_row(12, WAIT_PROMPT, start=0)
                session.send("Enter")
                self.assertEqual(session.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
