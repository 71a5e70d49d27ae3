"""Runs the real tarnwick binary in a private tmux server, as a person would.

Each Session owns:
  - a tmux server of its own (`tmux -L <unique socket>`), so that tests can
    run in parallel without seeing each other's panes;
  - a base folder under the system's temp folder that holds the scratch
    folder the program runs in (`folder`) and, beside it, the wrapper script,
    the tmux configuration and the file that receives the exit code, so that
    the scratch folder holds only what the test and the program put there.

The pane runs `sh wrapper`, which starts the binary, writes its exit code to
a file and then keeps the pane open.  The pane is kept open by the wrapper
rather than by tmux's remain-on-exit alone: when a pane dies, tmux 3.3 writes
"Pane is dead ..." below its last row and scrolls every row up by one, which
would move the program's last screen.  remain-on-exit is still set so that a
wrapper that dies for any reason leaves the pane readable.

Waits poll `capture-pane` and are bounded (DEFAULT_TIMEOUT); no test relies
on how fast the program is.
"""

import hashlib
import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import uuid

DEFAULT_TIMEOUT = 10.0
_POLL_SECONDS = 0.05

# The wait prompt of the console and the prompt of the result screen.
WAIT_PROMPT = "Press any key to continue ... "
RESULT_PROMPT = " Press any key ... > "

# The retry prompt while "scopus.ris" is missing (rows 10 and 11 from column
# 10) and the row and column of its answer field.
RETRY_TEXT = " There is no file scopus.ris"
RETRY_QUESTION = " Retry? (Y/N) "
RETRY_FIELD = (11, 25)

# The message of a missing base map (rows 10 and 11 from column 10).
NO_MAP_TEXT = " There is no file tarnwick.dbf.        "
NO_MAP_SECOND = " The program will therefore terminate. "

# The result line, on the result screen's row 16 and in "Rao.txt".
RAO_PREFIX = " Rao-Stirling diversity is: "

# The run-time error box: the row of its choices, and the question that
# confirms "Ignore".
BOX_CHOICES = " Abort  Ignore "
BOX_CONFIRM = "Ignore the error and go on? (Y/N)"


def box_shown(rows):
    """The error box is on the screen (and not its confirmation)."""
    return (any(BOX_CHOICES in row for row in rows)
            and not any(BOX_CONFIRM in row for row in rows))


def answer_ignore(session):
    """Ignore in the error box, as a person answers it: "i" selects it,
    Enter chooses it, "y" confirms; returns once the confirmation closed."""
    session.type("i")
    session.send("Enter")
    session.wait_for(BOX_CONFIRM)
    session.type("y")
    session.wait_for(lambda rows: not any(BOX_CONFIRM in row for row in rows),
                     what="the confirmation closed")


def terminal_problems(session):
    """What is wrong with the terminal the program left once it has ended:
    [] when it is usable again."""
    state = session.terminal_after()
    modes = set(re.split(r"[\s;]+", state["stty"]))
    problems = ["mode %s not restored" % m for m in ("icanon", "echo", "icrnl", "opost")
                if m not in modes]
    if state["alternate_on"]:
        problems.append("left on the alternate screen")
    if not state["cursor_visible"]:
        problems.append("cursor left hidden")
    return problems

# The pane title that the wrapper sets once the program has ended.
_END_TITLE = "tw-e2e-ended"


def binary_from_env():
    """The binary under test: $TARNWICK_BINARY (set by CTest)."""
    path = os.environ.get("TARNWICK_BINARY", "")
    if not path or not os.access(path, os.X_OK):
        raise RuntimeError(
            "TARNWICK_BINARY must name the tarnwick executable (got %r)" % path)
    return os.path.abspath(path)


# The test data kept in the repository: tests/data beside this folder.
DATA_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data"))


def data_path(*parts):
    """A file or folder under tests/data; a missing one fails the test that
    asks for it, it never skips."""
    path = os.path.join(DATA_DIR, *parts)
    if not os.path.exists(path):
        raise AssertionError("test data missing from the repository: %s" % path)
    return path


def shared_from_env():
    """The project's shared folder beside the repository ($TARNWICK_SHARED),
    or None. Only the check that the repository's copy of the scenarios is
    complete looks at it."""
    path = os.environ.get("TARNWICK_SHARED", "")
    return os.path.abspath(path) if path and os.path.isdir(path) else None


def in_ci():
    """True when $CI is set to anything but "", "0" or "false": there a test
    that cannot run on this machine fails instead of skipping."""
    return os.environ.get("CI", "").strip().lower() not in ("", "0", "false")


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def folder_listing(folder):
    """Names in `folder`, sorted (the program writes no sub-folders)."""
    return sorted(os.listdir(folder))


class ScreenTimeout(AssertionError):
    """A bounded wait ended without the screen showing what it waited for."""


class Session:
    """One run of the binary in a scratch folder inside a private tmux pane.

    Use as a context manager; `start()` launches the program once the test
    has put its input files into `folder`.
    """

    def __init__(self, binary=None, width=80, height=25, keep=None, poll=_POLL_SECONDS):
        self.binary = os.path.abspath(binary) if binary else binary_from_env()
        self.width = width
        self.height = height
        self.poll = poll
        self._base = tempfile.mkdtemp(prefix="tw-e2e-")
        self.folder = os.path.join(self._base, "run")
        os.mkdir(self.folder)
        self._exit_file = os.path.join(self._base, "exit_code")
        self._stty_file = os.path.join(self._base, "stty_after")
        self._stderr_file = os.path.join(self._base, "stderr")
        self._socket = "tw-e2e-%d-%s" % (os.getpid(), uuid.uuid4().hex[:12])
        self._target = "tw:0.0"
        self._started = False
        self.stderr_captured = False
        self._socket_path = None
        self._pane_pid = None
        self._keep = keep if keep is not None else bool(os.environ.get("TW_E2E_KEEP"))
        self._env = dict(os.environ)
        self._env.pop("TMUX", None)
        self._env.pop("TMUX_PANE", None)

    # -- lifecycle ---------------------------------------------------------

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc, tb):
        self.close()
        return False

    def path(self, name):
        """The path of `name` inside the scratch folder."""
        return os.path.join(self.folder, name)

    def put_file(self, name, data):
        """Writes bytes (or text, as UTF-8) into the scratch folder."""
        if isinstance(data, str):
            data = data.encode("utf-8")
        with open(self.path(name), "wb") as f:
            f.write(data)

    def copy_in(self, source, name=None):
        """Copies a file into the scratch folder (a fresh, writable copy)."""
        shutil.copyfile(source, self.path(name or os.path.basename(source)))

    def read_file(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.lexists(self.path(name))

    def listing(self):
        return folder_listing(self.folder)

    def start(self, env=None, redirect="", capture_stderr=False, ignore_hangup=False):
        """Starts the program in the pane.

        env: variables to set for the program ({name: value}; value None
        unsets it).  redirect: shell redirections added to its command line
        (such as "</dev/null").  capture_stderr: its standard error goes to a
        file (see stderr_text) instead of the pane.  ignore_hangup: it starts
        with SIGHUP ignored, so that closing the pane (hang_up) leaves it to
        find its input gone."""
        conf = os.path.join(self._base, "tmux.conf")
        with open(conf, "w") as f:
            # No status line: every row of the window belongs to the pane.
            f.write("set -g status off\n")
            f.write("set -g remain-on-exit on\n")
            f.write("set -s escape-time 0\n")
            f.write("set -g history-limit 0\n")
        wrapper = os.path.join(self._base, "wrapper.sh")
        command = shlex.quote(self.binary)
        if env:
            settings = []
            for name, value in env.items():
                settings += ["-u", name] if value is None else ["%s=%s" % (name, value)]
            command = "env %s %s" % (" ".join(shlex.quote(a) for a in settings), command)
        self.stderr_captured = capture_stderr
        if capture_stderr:
            command += " 2>%s" % shlex.quote(self._stderr_file)
        if redirect:
            command += " " + redirect
        with open(wrapper, "w") as f:
            # Ctrl+C and Ctrl+\ reach the whole pane; the wrapper outlives
            # them to record how the program ended (the program itself gets
            # the default handling, as under an interactive shell).
            f.write("trap : INT QUIT\n")
            if ignore_hangup:
                f.write("trap '' HUP\n")
            f.write("%s\n" % command)
            f.write("code=$?\n")
            # The terminal's modes as the program left them.
            f.write("stty -a > %s 2>&1\n" % shlex.quote(self._stty_file))
            f.write("echo $code > %s\n" % shlex.quote(self._exit_file + ".tmp"))
            # The title change reaches tmux after everything the program
            # wrote, so once tmux shows it the pane holds the last screen.
            f.write("printf '\\033]2;%s\\033\\\\'\n" % _END_TITLE)
            f.write("mv %s %s\n" % (shlex.quote(self._exit_file + ".tmp"),
                                    shlex.quote(self._exit_file)))
            # Keep the pane alive (see the module's comment); kill-server ends
            # it. After a hang-up there is no pane to keep.
            if ignore_hangup:
                f.write("trap - HUP\n[ -t 0 ] || exit 0\n")
            f.write("exec sleep infinity\n")
        self._tmux("-f", conf, "new-session", "-d", "-s", "tw",
                   "-x", str(self.width), "-y", str(self.height),
                   "-c", self.folder, "sh " + shlex.quote(wrapper))
        self._started = True
        self._socket_path = self._tmux("display-message", "-p", "#{socket_path}").strip()
        self._pane_pid = int(self._tmux("display-message", "-p", "#{pane_pid}").strip())
        return self

    def program_pids(self):
        """The processes of the binary that this session's pane started (one
        that lost its pane may outlive the tmux server; it keeps the pane's
        session id). Runs of other sessions in the same folder are not ours."""
        if self._pane_pid is None:
            return []
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    # The session id is the 4th field after the command name.
                    session = int(f.read().rsplit(")", 1)[1].split()[3])
                if (session == self._pane_pid and
                        os.path.realpath("/proc/%s/exe" % entry) == os.path.realpath(self.binary)):
                    pids.append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
        return pids

    def close(self):
        for pid in self.program_pids():
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        if self._started:
            subprocess.run(["tmux", "-L", self._socket, "kill-server"],
                           env=self._env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
            self._started = False
            # tmux leaves the socket file of a killed server behind.
            if self._socket_path:
                try:
                    os.unlink(self._socket_path)
                except OSError:
                    pass
        if self._keep:
            print("kept scratch folder: %s" % self.folder)
        else:
            shutil.rmtree(self._base, ignore_errors=True)

    # -- keys --------------------------------------------------------------

    def send(self, *keys):
        """Sends named keys as tmux names them: Enter, Escape, F1, Up, Tab,
        BSpace, DC (Delete), IC (Insert), Home, End, PPage, NPage, C-u, ..."""
        self._tmux("send-keys", "-t", self._target, *keys)

    def type(self, text):
        """Sends `text` as literal characters."""
        self._tmux("send-keys", "-t", self._target, "-l", text)

    # -- screen ------------------------------------------------------------

    def rows(self):
        """The pane's rows, each padded with blanks to the pane's width."""
        out = self._tmux("capture-pane", "-p", "-N", "-t", self._target)
        lines = out.split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        lines = lines[:self.height]
        lines += [""] * (self.height - len(lines))
        return [line.ljust(self.width) for line in lines]

    def row(self, number):
        return self.rows()[number]

    def cursor(self):
        """(row, column) of the pane's cursor."""
        out = self._tmux("display-message", "-p", "-t", self._target,
                         "#{cursor_y} #{cursor_x}").split()
        return int(out[0]), int(out[1])

    def dump(self, rows=None):
        """The screen as numbered rows, for failure messages."""
        rows = self.rows() if rows is None else rows
        lines = ["%2d|%s|" % (i, r) for i, r in enumerate(rows)]
        try:
            lines.append("cursor (row, col) = %s" % (self.cursor(),))
        except subprocess.CalledProcessError:
            pass
        return "\n".join(lines)

    def wait_for(self, condition, timeout=DEFAULT_TIMEOUT, what=None):
        """Polls the screen until `condition` holds and returns the rows.

        `condition` is a text (found on any row), or a function of the rows.
        Raises ScreenTimeout, with the screen, when the wait runs out."""
        if isinstance(condition, str):
            text = condition
            what = what or repr(text)
            condition = lambda rows: any(text in r for r in rows)  # noqa: E731
        deadline = time.monotonic() + timeout
        while True:
            rows = self.rows()
            if condition(rows):
                return rows
            if time.monotonic() > deadline:
                raise ScreenTimeout("screen never showed %s within %.0f s; exit code %s\n%s"
                                    % (what or "the expected state", timeout,
                                       self.exit_code(), self.dump(rows)))
            time.sleep(self.poll)

    def wait_for_row(self, number, text, timeout=DEFAULT_TIMEOUT, start=None):
        """Waits until row `number` holds `text` at column `start` (or, with
        start None, anywhere in the row)."""
        def holds(rows):
            row = rows[number]
            if start is None:
                return text in row
            return row[start:start + len(text)] == text
        return self.wait_for(holds, timeout,
                             what="%r on row %d%s" % (text, number,
                                                       "" if start is None else " at column %d" % start))

    def pass_banner(self):
        """Waits for the banner's prompt on the last row of 80 x 25 and
        answers it with Enter."""
        self.wait_for_row(24, WAIT_PROMPT, start=0)
        self.send("Enter")

    def wait_for_cursor(self, row, col, timeout=DEFAULT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while self.cursor() != (row, col):
            if time.monotonic() > deadline:
                raise ScreenTimeout("cursor never reached (%d, %d)\n%s" % (row, col, self.dump()))
            time.sleep(self.poll)

    # -- end of the process ------------------------------------------------

    def exited(self):
        """True once the program has ended and tmux has taken in all it wrote."""
        if not os.path.exists(self._exit_file):
            return False
        title = self._tmux("display-message", "-p", "-t", self._target, "#{pane_title}")
        return title.strip() == _END_TITLE

    def exit_code(self):
        """The exit code, or None while the program runs."""
        try:
            with open(self._exit_file) as f:
                return int(f.read().strip())
        except (OSError, ValueError):
            return None

    def terminal_after(self):
        """How the program left the terminal, once it has ended: a dict with
        "stty" (the output of `stty -a`), "alternate_on" (the pane shows the
        alternate screen) and "cursor_visible"."""
        with open(self._stty_file) as f:
            stty = f.read()
        flags = self._tmux("display-message", "-p", "-t", self._target,
                           "#{alternate_on} #{cursor_flag}").split()
        return {"stty": stty, "alternate_on": flags[0] == "1",
                "cursor_visible": flags[1] == "1"}

    def stderr_text(self):
        """What the program wrote on standard error (start(capture_stderr=True))."""
        with open(self._stderr_file, encoding="utf-8", errors="replace") as f:
            return f.read()

    def hang_up(self):
        """Closes the pane, as a terminal window that is shut: the program's
        terminal hangs up."""
        self._tmux("kill-pane", "-t", self._target)

    def wait_exit_code(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the exit code alone (the pane may be gone); returns it."""
        deadline = time.monotonic() + timeout
        while not os.path.exists(self._exit_file):
            if time.monotonic() > deadline:
                raise ScreenTimeout("the program did not end within %.0f s" % timeout)
            time.sleep(self.poll)
        return self.exit_code()

    def resize(self, width, height):
        """Gives the window a new size, as a user dragging its edge."""
        self._tmux("resize-window", "-t", "tw", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end; returns its exit code."""
        deadline = time.monotonic() + timeout
        while not self.exited():
            if time.monotonic() > deadline:
                raise ScreenTimeout("the program did not end within %.0f s\n%s"
                                    % (timeout, self.dump()))
            time.sleep(self.poll)
        return self.exit_code()

    # -- helpers -----------------------------------------------------------

    def _tmux(self, *args):
        result = subprocess.run(["tmux", "-L", self._socket] + list(args),
                                env=self._env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, check=False)
        if result.returncode != 0:
            raise subprocess.CalledProcessError(result.returncode, ["tmux"] + list(args),
                                                result.stdout, result.stderr)
        return result.stdout
