#!/usr/bin/env python3
"""Runs two tarnwick binaries on the same inputs and compares everything.

    bench/compare_runs.py OLD NEW INPUT_FOLDER... [--abort] [--disk SIZE]

Each input folder holds the inputs of one run (scopus.ris and/or
tarnwick.dbf, and work files an earlier run left; case.json and expected/
of a conformance scenario are left out). Both binaries run in tmux, driven
as a person would: Enter at every wait, "n" at the retry prompt, and every
error box answered with Ignore (with --abort: the first box with Abort).
Then every file of both folders must be the same bytes, but for the date
of a table header (bytes 1 to 3), and the boxes (code and text), the last
screen and the exit code must be the same. With --disk SIZE (e.g. 900k)
each run's folder is a tmpfs of that size (root only), so that the run meets
a full file system. Prints one line per input and ends with 1 when any
differs.
"""

import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import fault_fixtures as ff  # noqa: E402
import tmux_run  # noqa: E402

RETRY_QUESTION = " Retry? (Y/N) "
TIMEOUT = 600


def unanswered(rows):
    """A row that ends in a prompt still waiting for its key."""
    for row in rows:
        text = row.rstrip()
        if text.endswith(tmux_run.WAIT_PROMPT.rstrip()) or text.endswith(RETRY_QUESTION.rstrip()):
            return True
    return ff.at_result(rows) and rows[20].rstrip() == tmux_run.RESULT_PROMPT.rstrip()


def run(binary, inputs, abort, disk=None):
    """Runs `binary` on a copy of `inputs`; returns (files, boxes, rows, exit)."""
    with ff.FaultSession(binary=binary) as session:
        if disk:
            session.mount_tmpfs(disk)
        for name in sorted(os.listdir(inputs)):
            if name in ("case.json", "expected"):
                continue
            source = os.path.join(inputs, name)
            if os.path.isdir(source):
                shutil.copytree(source, session.path(name))
            else:
                shutil.copyfile(source, session.path(name))
        session.start()
        boxes = []
        while True:
            rows = session.wait_for(
                lambda r: session.exited() or ff.box_shown(r) or unanswered(r),
                timeout=TIMEOUT, what="a box, a prompt or the end")
            if session.exited():
                break
            if ff.box_shown(rows):
                boxes.append((ff.box_code(rows), ff.box_text(rows)))
                if abort:
                    ff.answer_abort(session)
                    session.wait_exit(timeout=TIMEOUT)
                    break
                ff.answer_ignore(session)
                continue
            if any(row.rstrip().endswith(RETRY_QUESTION.rstrip()) for row in rows):
                session.type("n")
            else:
                session.send("Enter")
            session.wait_for(lambda r: session.exited() or r != rows, timeout=TIMEOUT,
                             what="the screen after the key")
        exit_code = session.wait_exit(timeout=TIMEOUT)
        rows = session.rows()
        files = {}
        for name in sorted(os.listdir(session.folder)):
            path = session.path(name)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    files[name] = f.read()
        return files, boxes, rows, exit_code


def undated(name, data):
    if name.lower().endswith(".dbf") and len(data) >= 4:
        return data[:1] + b"\0\0\0" + data[4:]
    return data


def differences(old, new):
    found = []
    old_files, old_boxes, old_rows, old_exit = old
    new_files, new_boxes, new_rows, new_exit = new
    if sorted(old_files) != sorted(new_files):
        found.append("files: %s against %s" % (sorted(old_files), sorted(new_files)))
    for name in sorted(set(old_files) & set(new_files)):
        a, b = undated(name, old_files[name]), undated(name, new_files[name])
        if a != b:
            at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
            found.append("%s differs at byte %d (%d against %d bytes)" % (name, at, len(a), len(b)))
    if old_boxes != new_boxes:
        found.append("boxes: %s against %s" % (old_boxes, new_boxes))
    if old_rows != new_rows:
        found.append("last screens differ")
    if old_exit != new_exit:
        found.append("exit %s against %s" % (old_exit, new_exit))
    return found


def main(argv):
    abort = "--abort" in argv
    args = [a for a in argv if a != "--abort"]
    disk = None
    if "--disk" in args:
        at = args.index("--disk")
        disk = args[at + 1]
        del args[at:at + 2]
    if len(args) < 3:
        print(__doc__)
        return 2
    old, new = os.path.abspath(args[0]), os.path.abspath(args[1])
    failed = 0
    for inputs in args[2:]:
        before, after = run(old, inputs, abort, disk), run(new, inputs, abort, disk)
        found = differences(before, after)
        label = "%s%s%s" % (inputs, " (abort)" if abort else "", " (disk %s)" % disk if disk else "")
        if found:
            failed += 1
            print("DIFF %s" % label)
            for line in found:
                print("  - " + line)
        else:
            boxes = before[1]
            print("SAME %s: %d boxes%s, exit code %d" % (
                label, len(boxes), " (%s)" % ", ".join(sorted({str(code) for code, _ in boxes})) if boxes else "",
                before[3]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
