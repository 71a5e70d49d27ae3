"""Helpers of the end-to-end fault tests: driving the run-time error box,
running the program as an unprivileged user so that read-only files really
are read-only (the tests run as root, and permission bits do not stop root),
a small tmpfs for a full file system, and a second process that holds a
table locked.

Read-only files: the scratch folder is made root's and sticky (mode 1777,
like /tmp), and the program runs as the user nobody (uid 65534).  nobody may
create files there, but may neither change nor erase a file that root put
there with mode 0444.  Files root puts there with mode 0644, the base map
among them, can only be read by the program.
"""

import functools
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import tmux_run
from tmux_run import RESULT_PROMPT, answer_ignore, box_shown

# The fault tests reach these through this module (ff.terminal_problems,
# ff.CHOICES, ...); they live in tmux_run, shared with the other tests.
terminal_problems = tmux_run.terminal_problems
CONFIRM = tmux_run.BOX_CONFIRM
CHOICES = tmux_run.BOX_CHOICES
NOBODY = 65534


def box_code(rows):
    """The error code in the box's headline ("Error DBF/306" gives 306)."""
    for row in rows:
        match = re.search(r"Error [A-Z]+/(\d+)", row)
        if match:
            return int(match.group(1))
    return None


def box_text(rows):
    """The box's inside, row by row, for looking for the names it shows: the
    columns between the borders of the row that holds the choices."""
    choices = next((row for row in rows if CHOICES in row), None)
    if choices is None:
        return ""
    left = choices.rfind("|", 0, choices.index(CHOICES))
    right = choices.find("|", choices.index(CHOICES))
    return "\n".join(row[left + 1:right] for row in rows
                     if len(row) > right and row[left] == "|" and row[right] == "|")


def can_run_as_nobody():
    """Root with setpriv, and a binary that others may reach and run."""
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        return False
    path = os.path.abspath(os.environ.get("TARNWICK_BINARY", ""))
    if not os.path.isfile(path) or os.stat(path).st_mode & 0o005 != 0o005:
        return False
    folder = os.path.dirname(path)
    while True:
        if os.stat(folder).st_mode & 0o001 == 0:
            return False
        parent = os.path.dirname(folder)
        if parent == folder:
            return True
        folder = parent


def can_mount_tmpfs():
    """True when this machine lets us mount a tmpfs (root with the right)."""
    if os.geteuid() != 0:
        return False
    probe = tempfile.mkdtemp(prefix="tw-tmpfs-probe-")
    try:
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", probe],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        if result.returncode != 0:
            return False
        subprocess.run(["umount", probe], check=False)
        return True
    finally:
        os.rmdir(probe)


def needs(condition, why):
    """Skips a test (a method or a whole class) that cannot run on this
    machine; under CI=true it fails instead, so that a machine without the
    means cannot pass it unnoticed."""
    if condition:
        return lambda target: target
    if os.environ.get("CI", "").lower() not in ("true", "1"):
        return unittest.skip(why)

    def failing(target):
        if isinstance(target, type):
            def setUp(self):
                self.fail("cannot run here: " + why)
            target.setUp = setUp
            return target

        @functools.wraps(target)
        def test(self, *args, **kwargs):
            self.fail("cannot run here: " + why)
        return test
    return failing


class FaultSession(tmux_run.Session):
    """A Session that can run the program as nobody in a sticky folder, put
    read-only files there and mount a small tmpfs on its folder.

    file_limit: the most bytes the program may write to one file; a program
    that writes without end is then stopped (SIGXFSZ) there instead of
    filling the disk."""

    def __init__(self, as_nobody=False, file_limit=None, **kwargs):
        self._launcher_dir = None
        self._mounted = False
        binary = kwargs.pop("binary", None) or tmux_run.binary_from_env()
        prefix = []
        if file_limit is not None:
            prefix += ["prlimit", "--fsize=%d" % file_limit]
        if as_nobody:
            prefix += ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"]
        if prefix:
            # The pane's wrapper runs this script, which sets the limit,
            # drops to nobody and runs the program: the exit code passes
            # through exec.
            self._launcher_dir = tempfile.mkdtemp(prefix="tw-e2e-launcher-")
            os.chmod(self._launcher_dir, 0o755)
            launcher = os.path.join(self._launcher_dir, "run.sh")
            with open(launcher, "w") as f:
                f.write("#!/bin/sh\nexec %s\n"
                        % " ".join(shlex.quote(a) for a in prefix + [os.path.abspath(binary)]))
            os.chmod(launcher, 0o755)
            binary = launcher
        super().__init__(binary=binary, **kwargs)
        if as_nobody:
            os.chmod(os.path.dirname(self.folder), 0o755)
            os.chmod(self.folder, 0o1777)

    def put_readonly(self, name, data):
        """Puts a file that the program can read but neither change nor erase."""
        self.put_file(name, data)
        os.chmod(self.path(name), 0o444)

    def mount_tmpfs(self, size):
        """Mounts a tmpfs of `size` (e.g. "64k") on the scratch folder; call
        before putting files there."""
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s,mode=0755" % size, "tmpfs",
                        self.folder], check=True)
        self._mounted = True

    def close(self):
        super_close = super().close
        if self._mounted:
            # End the program before the file system goes away.
            if self._started:
                subprocess.run(["tmux", "-L", self._socket, "kill-server"], env=self._env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            for _ in range(50):
                if subprocess.run(["umount", self.folder], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, check=False).returncode == 0:
                    break
                time.sleep(0.1)
            self._mounted = False
        super_close()
        if self._launcher_dir:
            shutil.rmtree(self._launcher_dir, ignore_errors=True)


class LockHolder:
    """A second process that holds `path` open with an exclusive flock, as
    another program using the table would, until closed."""

    def __init__(self, path):
        code = ("import fcntl, sys\n"
                "f = open(sys.argv[1], 'rb')\n"
                "fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
                "print('locked', flush=True)\n"
                "sys.stdin.read()\n")
        self.process = subprocess.Popen([sys.executable, "-c", code, path],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if line.strip() != "locked":
            self.close()
            raise RuntimeError("the lock holder could not lock %s" % path)

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=10)
        self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


def start_past_banner(session):
    session.start()
    session.pass_banner()


def wait_for_box(session, timeout=tmux_run.DEFAULT_TIMEOUT):
    return session.wait_for(box_shown, timeout=timeout, what="the run-time error box")


def error_message(session):
    """The whole error message, which the box itself may cut: shown through
    the box's "Errormessage" choice, read, and closed again with a key.
    Returns the message's words joined by single blanks."""
    session.type("e")
    session.send("Enter")
    rows = session.wait_for(lambda r: any("Press any key" in row for row in r) and
                            any("Errormessage" in row for row in r[:12]),
                            what="the error message")
    # The box's top border carries its title: "+- Errormessage ---...+".
    top = next(i for i, row in enumerate(rows) if "+- Errormessage " in row)
    left = rows[top].index("+- Errormessage ")
    right = rows[top].index("+", left + 1)
    inside = []
    for row in rows[top + 1:]:
        if row[left] != "|":
            break
        inside.append(row[left + 1:right])
    session.send("Space")
    session.wait_for(box_shown, what="the error box again")
    # Back on the box, the selection must be on Abort again for the callers.
    session.type("a")
    return " ".join(" ".join(inside).split())


def answer_abort(session):
    """Abort: the letter moves the selection to it, Enter chooses."""
    session.type("a")
    session.send("Enter")


def stop_line(session):
    """The line "tarnwick: ..." that the program wrote on standard error as it
    ended: from the file where start(capture_stderr=True) sent it, or from
    the pane, its wrapped rows joined."""
    if session.stderr_captured:
        return session.stderr_text().rstrip("\n")
    rows = session.wait_for(lambda r: any(row.startswith("tarnwick: ") for row in r),
                            what="the line on standard error")
    first = next(i for i, row in enumerate(rows) if row.startswith("tarnwick: "))
    line = rows[first]
    for row in rows[first + 1:]:
        if len(line) % session.width != 0:
            break
        line += row
    return line.rstrip()


def ignore_every_box(session, done, limit=200, timeout=30):
    """Answers "Ignore" to every error box until `done(rows)` holds or the
    program ends. Returns (boxes, rows): each box as (code, its text) in
    order, and the last screen."""
    boxes = []
    while True:
        rows = session.wait_for(lambda r: box_shown(r) or done(r) or session.exited(),
                                timeout=timeout, what="an error box or the end of the run")
        if not box_shown(rows):
            return boxes, rows
        boxes.append((box_code(rows), box_text(rows)))
        if len(boxes) > limit:
            raise AssertionError("more than %d error boxes\n%s" % (limit, session.dump(rows)))
        answer_ignore(session)


def at_result(rows):
    return rows[20].startswith(RESULT_PROMPT)

