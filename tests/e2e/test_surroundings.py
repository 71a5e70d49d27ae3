"""The program in the surroundings its users have: a locale whose decimal
mark is a comma, keys that a UTF-8 terminal sends as several bytes, terminals
it cannot drive, input that ends, interrupts, and small or resized windows."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import e2e_fixtures as fx
import fault_fixtures as ff
import tmux_run
from tmux_run import RESULT_PROMPT, WAIT_PROMPT

UTF8 = {"LC_ALL": "C.UTF-8"}
NO_EXPORT = " There is no file scopus.ris"
RETRY = " Retry? (Y/N) "
NO_MAP = " There is no file tarnwick.dbf."
CHOICE_NAMES = ("Abort", "Ignore", "Callstack", "Debug", "Print", "Errormessage")

# One abstract line of 300 characters: the line table's field holds 254, so
# the import reports it (error 205) in the run-time error box.
LONG_LINE_EXPORT = (b"TY  - JOUR\r\nTI  - A long abstract\r\nAB  - " + b"x" * 294 +
                    b"\r\nJF  - Nature\r\nER  - \r\n\r\n")


# Where a started run is taken to and left waiting (the session 80 x 25).
def at_banner(session):
    session.wait_for_row(24, WAIT_PROMPT, start=0)


def at_retry(session):
    session.pass_banner()
    session.wait_for_row(11, RETRY, start=10)


def at_error_box(session):
    """The box of the export's line beyond the line table's field."""
    session.put_file("tarnwick.dbf", fx.nature_and_science_map())
    session.put_file("scopus.ris", LONG_LINE_EXPORT)
    session.pass_banner()
    return ff.wait_for_box(session)


def required(what):
    """A test that cannot run here: fails under CI=true, is skipped elsewhere."""
    if os.environ.get("CI") == "true":
        raise AssertionError("cannot run here: " + what)
    raise unittest.SkipTest(what)


def compiled_locale(folder, source, charmap):
    """Compiles the locale `source` in `charmap` into `folder`; returns the
    environment that selects it."""
    if shutil.which("localedef") is None or not os.path.exists("/usr/share/i18n/locales/" + source):
        required("no localedef or no %s locale source (package locales)" % source)
    name = "%s.%s" % (source, charmap)
    target = os.path.join(folder, name)
    result = subprocess.run(["localedef", "-i", source, "-f", charmap, target],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if not os.path.exists(os.path.join(target, "LC_CTYPE")):
        raise AssertionError("localedef made no locale:\n" + result.stdout)
    return {"LOCPATH": folder, "LC_ALL": name, "LANG": name}


def comma_locale(folder):
    """Compiles the German locale (decimal comma) into `folder`; returns the
    environment that selects it."""
    env = compiled_locale(folder, "de_DE", "UTF-8")
    # The locale must really write numbers with a comma, or the test proves nothing.
    probe = subprocess.run(["locale", "decimal_point"], env=dict(os.environ, **env),
                           stdout=subprocess.PIPE, text=True)
    if probe.stdout.strip() != ",":
        raise AssertionError("the compiled locale's decimal point is %r" % probe.stdout)
    return env


def without_dbf_date(name, data):
    """A file's bytes, a table's header date (bytes 1 to 3) left out."""
    return data[:1] + data[4:] if name.endswith(".dbf") else data


class CommaLocaleTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="tw-locale-")
        tool = os.environ.get("TARNWICK_MAKE_SAMPLE", "")
        if not os.access(tool, os.X_OK):
            raise AssertionError("TARNWICK_MAKE_SAMPLE must name the sample generator (got %r)" % tool)
        cls.sample = os.path.join(cls.scratch, "sample")
        subprocess.run([tool, cls.sample], check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def run_sample(self, env):
        with tmux_run.Session() as session:
            for name in os.listdir(self.sample):
                session.copy_in(os.path.join(self.sample, name))
            session.start(env=env)
            session.pass_banner()
            rows = session.wait_for_row(20, RESULT_PROMPT, start=0, timeout=60)
            session.send("Enter")
            self.assertEqual(session.wait_exit(), 0, session.dump())
            files = {name: without_dbf_date(name, session.read_file(name)) for name in session.listing()}
            return files, rows

    def test_every_file_and_the_result_screen_as_in_the_c_locale(self):
        plain_files, plain_rows = self.run_sample(UTF8)
        # The sample's diversity, so that a run that lost every fraction in
        # both locales cannot pass.
        self.assertEqual(plain_files["Rao.txt"], b"\n Rao-Stirling diversity is: 0.2178\n")
        comma_files, comma_rows = self.run_sample(comma_locale(self.scratch))
        self.assertEqual(sorted(comma_files), sorted(plain_files))
        for name in sorted(plain_files):
            self.assertTrue(comma_files[name] == plain_files[name], "%s differs under a comma locale" % name)
        self.assertEqual(comma_rows, plain_rows)


class TurkishLocaleTest(unittest.TestCase):
    """In a Turkish locale the upper case of "i" is not "I"; the error box's
    letters are still those of ASCII, so "i" selects Ignore as everywhere."""

    def test_i_chooses_ignore(self):
        scratch = tempfile.mkdtemp(prefix="tw-locale-")
        self.addCleanup(shutil.rmtree, scratch, True)
        for charmap in ("UTF-8", "ISO-8859-9"):
            env = compiled_locale(scratch, "tr_TR", charmap)
            with self.subTest(charmap), tmux_run.Session() as session:
                session.start(env=env)
                at_error_box(session)
                # "i", Enter, then "y" at the confirmation.
                ff.answer_ignore(session)
                session.wait_for_row(20, RESULT_PROMPT, start=0)
                session.send("Enter")
                self.assertEqual(session.wait_exit(), 0, session.dump())
                self.assertEqual(session.read_file("Rao.txt"), fx.rao("0.0000"))


class KeysTest(unittest.TestCase):

    def test_a_key_of_several_bytes_ends_exactly_one_wait(self):
        # Export present, base map missing: the banner's wait and then the
        # missing map's wait. One press must end the first only.
        with tmux_run.Session() as session:
            session.put_file("scopus.ris", fx.ris_export(["Nature"]))
            session.start(env=UTF8)
            session.wait_for_row(24, WAIT_PROMPT, start=0)
            session.type("é")
            session.wait_for_row(12, WAIT_PROMPT, start=0)
            time.sleep(0.5)  # room for a second key that must not come
            self.assertIsNone(session.exit_code(), "the missing map's wait ended by itself")
            self.assertEqual(session.row(12), WAIT_PROMPT.ljust(80), session.dump())
            session.type("q")
            self.assertEqual(session.wait_exit(), 0)
            self.assertEqual(session.row(12), (WAIT_PROMPT + "q").ljust(80))

    def test_the_retry_field_takes_one_character_per_press(self):
        # (typed, shown in the field): code points up to 255 are kept as
        # their Latin-1 byte and shown as themselves; others become "?".
        cases = [("é", "é"), ("ß", "ß"), ("ÿ", "ÿ"), ("€", "?"), ("日", "?")]
        for typed, shown in cases:
            with self.subTest(typed=typed), tmux_run.Session() as session:
                session.start(env=UTF8)
                session.pass_banner()
                session.wait_for_row(11, RETRY, start=10)
                session.type(typed)
                rows = session.wait_for(lambda r: r[11][25] != " ", what="the answer in the field")
                time.sleep(0.3)  # room for a second answer that must not come
                rows = session.rows()
                self.assertEqual(rows[11][10:27], RETRY + " " + shown + " ", session.dump(rows))
                self.assertEqual(session.cursor(), (11, 25))
                session.type("N")
                self.assertEqual(session.wait_exit(), 0)
                self.assertEqual(session.listing(), [])


class UnusableTerminalTest(unittest.TestCase):
    """A terminal the program cannot drive: one line on standard error,
    exit code 1, nothing shown and nothing written."""

    def test_refused_with_a_message(self):
        cases = [
            ("TERM unset", {"TERM": None}, "", "TERM is not set"),
            ("TERM empty", {"TERM": ""}, "", "TERM is empty"),
            ("TERM unknown", {"TERM": "no-such-terminal"}, "", "unknown terminal type TERM=no-such-terminal"),
            ("TERM dumb", {"TERM": "dumb"}, "", "cannot place text at a row and column"),
            ("input at end of file", {}, "</dev/null", "standard input is not a terminal"),
            ("input from a pipe", {}, "PIPE", "standard input is not a terminal"),
            ("output to a file", {}, ">/dev/null", "standard output is not a terminal"),
        ]
        for name, env, redirect, message in cases:
            with self.subTest(name), tmux_run.Session() as session:
                session.put_file("scopus.ris", fx.ris_export(["Nature"]))
                session.put_file("tarnwick.dbf", fx.nature_and_science_map())
                if redirect == "PIPE":
                    # printf '\r' | tarnwick: the pipe goes through a FIFO.
                    fifo = os.path.join(os.path.dirname(session.folder), "keys")
                    os.mkfifo(fifo)
                    redirect = "<%s" % fifo
                    session.start(env=env, redirect=redirect, capture_stderr=True)
                    try:
                        with open(fifo, "wb") as keys:
                            keys.write(b"\r")
                    except BrokenPipeError:
                        pass  # it has already refused
                else:
                    session.start(env=env, redirect=redirect, capture_stderr=True)
                self.assert_refused(session, message)

    def test_too_small_refused_at_the_start(self):
        # (columns, rows, refused): the error box needs 40 x 10.
        cases = [(39, 10, True), (40, 9, True), (30, 8, True), (20, 5, True), (40, 10, False)]
        for cols, rows, refused in cases:
            with self.subTest("%dx%d" % (cols, rows)), tmux_run.Session(width=cols, height=rows) as session:
                session.put_file("scopus.ris", fx.ris_export(["Nature"]))
                session.put_file("tarnwick.dbf", fx.nature_and_science_map())
                session.start(capture_stderr=True)
                if refused:
                    self.assert_refused(session, "the terminal has %d columns and %d rows; tarnwick needs "
                                                 "at least 40 columns and 10 rows" % (cols, rows))
                    continue
                session.wait_for(WAIT_PROMPT)
                self.assertIsNone(session.exit_code(), session.dump())
                for pid in session.program_pids():
                    os.kill(pid, signal.SIGTERM)
                self.assertEqual(session.wait_exit(), 1)

    def assert_refused(self, session, message):
        """Exit code 1, one line on standard error that holds `message`,
        nothing shown and nothing written."""
        self.assertEqual(session.wait_exit(), 1, session.dump())
        text = session.stderr_text()
        self.assertTrue(text.startswith("tarnwick: ") and text.endswith("\n") and text.count("\n") == 1,
                        repr(text))
        self.assertIn(message, text)
        self.assertEqual(session.listing(), ["scopus.ris", "tarnwick.dbf"])
        self.assertEqual(session.read_file("tarnwick.dbf"), fx.nature_and_science_map())
        self.assertFalse(any(WAIT_PROMPT.strip() in row for row in session.rows()), session.dump())


class EndOfInputTest(unittest.TestCase):
    """The terminal hangs up while the program ignores SIGHUP (as under
    nohup): its input is gone. The run ends at once with exit code 1,
    wherever it waits. The ignored signal alone changes nothing."""

    def test_hang_up_ends_the_run(self):
        def at_no_map(session):
            session.put_file("scopus.ris", fx.ris_export(["Nature"]))
            session.pass_banner()
            session.wait_for_row(12, WAIT_PROMPT, start=0)

        for name, reach in [("banner", at_banner), ("retry prompt", at_retry),
                            ("error box", at_error_box), ("missing map", at_no_map)]:
            with self.subTest(name), tmux_run.Session() as session:
                session.start(capture_stderr=True, ignore_hangup=True)
                reach(session)
                session.hang_up()
                # A program that spins on the lost input never ends.
                self.assertEqual(session.wait_exit_code(timeout=5), 1)
                self.assertIn("input ended", session.stderr_text())
                self.assertFalse(session.exists("overlay.txt") or session.exists("Rao.txt"))

    def test_hang_up_signal_stays_ignored(self):
        # Started under nohup: SIGHUP with the terminal still there changes
        # nothing, and the run goes on to its answer.
        with tmux_run.Session() as session:
            session.start(capture_stderr=True, ignore_hangup=True)
            session.pass_banner()
            session.wait_for_row(11, RETRY, start=10)
            for pid in session.program_pids():
                os.kill(pid, signal.SIGHUP)
            session.type("N")
            self.assertEqual(session.wait_exit(), 0)
            self.assertEqual(session.stderr_text(), "")


class InterruptTest(unittest.TestCase):
    """Ctrl+C, Ctrl+\\, SIGTERM and SIGHUP end the run with exit code 1 and
    one line on standard error, the terminal's modes restored and the cursor
    on a fresh line below the last screen."""

    def test_interrupts_and_signals(self):
        retry_row = (11, " " * 10 + RETRY)
        cases = [
            # key (None: the signal from another program), signal, where,
            # the row that must still show, the cursor after, the message
            ("C-c", signal.SIGINT, "retry", retry_row, (12, 0),
             "tarnwick: interrupted (SIGINT); the run did not finish\n"),
            ("C-\\", signal.SIGQUIT, "retry", retry_row, (12, 0),
             "tarnwick: quit (SIGQUIT); the run did not finish\n"),
            # The banner fills the screen: one line feed makes the fresh line.
            ("C-c", signal.SIGINT, "banner", (23, WAIT_PROMPT), (24, 0),
             "tarnwick: interrupted (SIGINT); the run did not finish\n"),
            ("C-\\", signal.SIGQUIT, "banner", (23, WAIT_PROMPT), (24, 0),
             "tarnwick: quit (SIGQUIT); the run did not finish\n"),
            (None, signal.SIGTERM, "retry", retry_row, (12, 0),
             "tarnwick: terminated (SIGTERM); the run did not finish\n"),
            # kill -HUP while the terminal is still there.
            (None, signal.SIGHUP, "retry", retry_row, (12, 0),
             "tarnwick: hung up (SIGHUP); the run did not finish\n"),
            (None, signal.SIGHUP, "banner", (23, WAIT_PROMPT), (24, 0),
             "tarnwick: hung up (SIGHUP); the run did not finish\n"),
        ]
        for key, sig, where, (row, text), cursor, message in cases:
            with self.subTest(key=key, signal=sig.name, where=where), tmux_run.Session() as session:
                session.start(capture_stderr=True)
                session.wait_for_row(24, WAIT_PROMPT, start=0)
                if where == "retry":
                    session.send("Enter")
                    session.wait_for_row(11, RETRY, start=10)
                if key is None:
                    for pid in session.program_pids():
                        os.kill(pid, sig)
                else:
                    session.send(key)
                self.assertEqual(session.wait_exit(), 1)
                self.assertEqual(ff.terminal_problems(session), [])
                rows = session.rows()
                self.assertTrue(rows[row].startswith(text), session.dump(rows))
                self.assertEqual(session.cursor(), cursor, session.dump(rows))
                self.assertEqual(rows[cursor[0]].strip(), "", session.dump(rows))
                self.assertEqual(session.stderr_text(), message)


class SmallTerminalTest(unittest.TestCase):
    """The error box, its confirmation and its message in 40 x 10, whether
    the run started there or the window was made that small at the box."""

    def assert_box_whole(self, rows, session):
        dump = session.dump(rows)
        top = next((i for i, r in enumerate(rows) if "+- Error " in r), None)
        self.assertIsNotNone(top, dump)
        left = rows[top].index("+")
        right = rows[top].rindex("+")
        bottom = next((i for i in range(top + 1, len(rows)) if rows[i][left] == "+"), None)
        self.assertIsNotNone(bottom, "the box's bottom border is off the screen\n" + dump)
        inside = " ".join(r[left + 1:right] for r in rows[top + 1:bottom])
        for name in CHOICE_NAMES:
            self.assertIn(" %s " % name, inside, dump)
        self.assertIn("/205", inside, dump)

    def test_box_in_40_by_10(self):
        for how in ("started small", "resized at the box"):
            with self.subTest(how), tmux_run.Session(
                    width=40 if how == "started small" else 80,
                    height=10 if how == "started small" else 25) as session:
                session.put_file("tarnwick.dbf", fx.nature_and_science_map())
                session.put_file("scopus.ris", LONG_LINE_EXPORT)
                session.start()
                session.wait_for(WAIT_PROMPT)
                session.send("Enter")
                rows = ff.wait_for_box(session)
                if how == "resized at the box":
                    session.resize(40, 10)
                    rows = session.wait_for(lambda r: all(len(x.rstrip()) <= 40 for x in r) and ff.box_shown(r)
                                            and any("Errormessage" in x for x in r),
                                            what="the box drawn for 40 x 10")
                self.assertEqual(len(rows), 10)
                self.assert_box_whole(rows, session)
                # The confirmation, whole.
                session.type("i")
                session.send("Enter")
                session.wait_for(ff.CONFIRM)
                session.type("n")
                rows = ff.wait_for_box(session)
                self.assert_box_whole(rows, session)
                # The message, with its title and its prompt.
                session.type("e")
                session.send("Enter")
                rows = session.wait_for("Press any key")
                self.assertTrue(any("+- Errormessage " in r for r in rows), session.dump(rows))
                session.send("Space")
                ff.wait_for_box(session)
                ff.answer_abort(session)
                self.assertEqual(session.wait_exit(), 2)


class ShrinkAndGrowBackTest(unittest.TestCase):
    """The window made 40 x 10 and then 80 x 25 again: every screen comes
    back whole, as it was before the shrink, the cursor where it was."""

    def test_every_screen_comes_back_whole(self):
        def at_result(session):
            session.put_file("scopus.ris", fx.ris_export(["Nature"]))
            session.put_file("tarnwick.dbf", fx.nature_and_science_map())
            session.pass_banner()
            session.wait_for_row(20, RESULT_PROMPT, start=0)

        cases = [
            # where, how to get there, the small size and what it shows, a
            # text of the whole screen
            ("banner", at_banner, (40, 10), lambda r: r[9].startswith(WAIT_PROMPT.rstrip()), "(program notes"),
            ("retry prompt", at_retry, (40, 10), lambda r: "Retry? (Y/N)" in r[9], NO_EXPORT),
            ("result", at_result, (40, 10), lambda r: r[9].startswith(RESULT_PROMPT.rstrip()),
             tmux_run.RAO_PREFIX + "0.0000"),
            ("error box", at_error_box, (40, 10),
             lambda r: ff.box_shown(r) and any("Errormessage" in x for x in r),
             " Abort  Ignore  Callstack  Debug  Print  Errormessage "),
            # Smaller than a run may start in: what fits, and the run goes on.
            ("retry prompt", at_retry, (20, 5), lambda r: "There is" in r[3], NO_EXPORT),
            ("error box", at_error_box, (20, 5), lambda r: "+- Error " in r[0], " Abort  Ignore "),
        ]
        for where, reach, (cols, lines), small_shown, text in cases:
            with self.subTest("%s at %dx%d" % (where, cols, lines)), tmux_run.Session() as session:
                session.start()
                reach(session)
                whole = session.rows()
                cursor = session.cursor()
                self.assertTrue(any(text in row for row in whole), session.dump(whole))
                session.resize(cols, lines)
                session.wait_for(small_shown, what="the screen drawn for %d x %d" % (cols, lines))
                session.resize(80, 25)
                rows = session.wait_for(lambda r: r == whole, what="the whole screen again")
                self.assertEqual(session.cursor(), cursor, session.dump(rows))
                self.assertIsNone(session.exit_code())

if __name__ == "__main__":
    unittest.main()
