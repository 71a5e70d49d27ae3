#!/usr/bin/python3
"""Runs one conformance scenario on the real binary and judges the result.

    conformance.py --binary PATH --scenario FOLDER

A scenario folder holds the inputs, case.json (how a person drives the run)
and expected/ (the files the run must leave, and manifest.json saying how to
judge them).  The run is driven as a person would: Enter at the banner's
wait, the answers at the retry prompt (case.json "tui"), Enter at the last
wait.  Then:
  - every "compare" file equals expected/ byte for byte, except bytes 1 to 3
    (the date) and byte 31 of a DBF header;
  - every "exists" file exists and every "absent" file does not;
  - every "unchanged" file still has the given SHA-256;
  - "rao_line" is row 16 of the last screen and the line in Rao.txt;
  - the exit code is 0.
Every finding is printed; the exit status is 1 when any check failed.
"""

import argparse
import json
import os
import shutil
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tmux_run  # noqa: E402

from tmux_run import NO_MAP_TEXT, RETRY_QUESTION, RETRY_TEXT  # noqa: E402

FIELD_ROW, FIELD_COL = tmux_run.RETRY_FIELD


# -- judging files -------------------------------------------------------------

def dbf_ignored_offsets(name):
    """Header bytes that may differ between runs: the date and byte 31."""
    return {1, 2, 3, 31} if name.lower().endswith(".dbf") else set()


def first_difference(actual, expected, ignored):
    for i in range(min(len(actual), len(expected))):
        if i not in ignored and actual[i] != expected[i]:
            return i
    if len(actual) != len(expected):
        return min(len(actual), len(expected))
    return None


def dbf_place(data, offset):
    """Names the part of a table file that `offset` falls in."""
    if len(data) < 32:
        return "short file"
    if offset < 32:
        names = {0: "version", 1: "date", 2: "date", 3: "date", 4: "record count",
                 5: "record count", 6: "record count", 7: "record count",
                 8: "header length", 9: "header length", 10: "record length",
                 11: "record length", 31: "byte 31"}
        return "header byte %d (%s)" % (offset, names.get(offset, "reserved"))
    header_length, record_length = struct.unpack_from("<HH", data, 8)
    fields = []
    pos = 32
    while pos + 32 <= min(len(data), header_length) and data[pos] != 0x0D:
        name = data[pos:pos + 11].split(b"\0")[0].decode("latin-1")
        kind = chr(data[pos + 11])
        width = data[pos + 16] if kind != "C" else data[pos + 16] | (data[pos + 17] << 8)
        fields.append((name, kind, width))
        if pos <= offset < pos + 32:
            return "descriptor of field %s, byte %d" % (name, offset - pos)
        pos += 32
    if offset < header_length:
        return "header terminator area (byte %d)" % offset
    if record_length == 0:
        return "after the header"
    record, within = divmod(offset - header_length, record_length)
    where = "record %d" % (record + 1)
    if within == 0:
        return where + ", delete flag"
    within -= 1
    for name, kind, width in fields:
        if within < width:
            return "%s, field %s (%s %d), byte %d" % (where, name, kind, width, within)
        within -= width
    return where + ", past the fields"


def excerpt(data, offset, span=24):
    start = max(0, offset - span)
    chunk = data[start:offset + span]
    hexes = " ".join("%02x" % b for b in chunk)
    text = "".join(chr(b) if 32 <= b < 127 else "." for b in chunk)
    return "from offset %d: %s\n      text: %r" % (start, hexes, text)


def describe_difference(name, actual, expected):
    ignored = dbf_ignored_offsets(name)
    offset = first_difference(actual, expected, ignored)
    if offset is None:
        return None
    lines = ["%s differs: %d bytes, expected %d; first difference at offset %d (0x%x)"
             % (name, len(actual), len(expected), offset, offset)]
    if name.lower().endswith(".dbf"):
        lines.append("  in the expected file that is the " + dbf_place(expected, offset))
    else:
        line_number = expected[:offset].count(b"\n") + 1
        lines.append("  expected line %d" % line_number)
    lines.append("  actual:   " + excerpt(actual, offset))
    lines.append("  expected: " + excerpt(expected, offset))
    if not name.lower().endswith(".dbf"):
        a_lines = actual.split(b"\n")
        e_lines = expected.split(b"\n")
        line_number = expected[:offset].count(b"\n")
        if line_number < len(e_lines):
            lines.append("  expected line: %r" % e_lines[line_number])
        if line_number < len(a_lines):
            lines.append("  actual line:   %r" % a_lines[line_number])
    return "\n".join(lines)


def judge(folder, scenario, manifest, screen_rows, exit_code):
    """All findings of a finished run, as texts; empty when it conforms."""
    problems = []
    if exit_code != 0:
        problems.append("exit code %s, expected 0" % exit_code)
    for name in manifest.get("compare", []):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            problems.append("%s missing (expected %d bytes)"
                            % (name, os.path.getsize(os.path.join(scenario, "expected", name))))
            continue
        with open(path, "rb") as f:
            actual = f.read()
        with open(os.path.join(scenario, "expected", name), "rb") as f:
            expected = f.read()
        difference = describe_difference(name, actual, expected)
        if difference:
            problems.append(difference)
    for name in manifest.get("exists", []):
        if not os.path.exists(os.path.join(folder, name)):
            problems.append("%s missing (must exist)" % name)
    for name in manifest.get("absent", []):
        if os.path.lexists(os.path.join(folder, name)):
            problems.append("%s exists (must be absent)" % name)
    for name, digest in manifest.get("unchanged", {}).items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            problems.append("%s missing (must be unchanged)" % name)
        elif tmux_run.sha256_of(path) != digest:
            problems.append("%s changed (SHA-256 %s, expected %s)"
                            % (name, tmux_run.sha256_of(path), digest))
    rao_line = manifest.get("rao_line")
    if rao_line:
        shown = screen_rows[16].rstrip() if len(screen_rows) > 16 else ""
        if shown != rao_line.rstrip():
            problems.append("row 16 shows %r, expected the result line %r" % (shown, rao_line))
        path = os.path.join(folder, "Rao.txt")
        if os.path.exists(path):
            with open(path, "rb") as f:
                lines = f.read().split(b"\n")
            if rao_line.encode("latin-1") not in lines:
                problems.append("Rao.txt holds no line %r (lines: %r)" % (rao_line, lines))
        else:
            problems.append("Rao.txt missing (must hold %r)" % rao_line)
    return problems


# -- driving the run -----------------------------------------------------------

def copy_inputs(scenario, folder, hold_back=()):
    for name in sorted(os.listdir(scenario)):
        source = os.path.join(scenario, name)
        if name in ("case.json", "expected") or name in hold_back:
            continue
        if os.path.isdir(source):
            shutil.copytree(source, os.path.join(folder, name))
        else:
            shutil.copyfile(source, os.path.join(folder, name))


def wait_for_retry_prompt(session):
    session.wait_for_row(10, RETRY_TEXT, start=10)
    session.wait_for_row(11, RETRY_QUESTION, start=10)
    session.wait_for_cursor(FIELD_ROW, FIELD_COL)


def answer_retry(session, answer):
    """Types one answer and waits until the field shows it (the prompt is
    then asked again, or the run goes on)."""
    session.type(answer)
    if answer.strip():
        session.wait_for(lambda rows: rows[FIELD_ROW][FIELD_COL] == answer
                         or RETRY_TEXT not in rows[10],
                         what="the answer %r in the retry field" % answer)


def drive(session, case, scenario):
    tui = case.get("tui", {})
    end = case.get("end")
    session.wait_for_row(24, tmux_run.WAIT_PROMPT, start=0)
    session.send("Enter")
    if tui.get("late_export"):
        wait_for_retry_prompt(session)
        answer_retry(session, "y")
        session.wait_for_cursor(FIELD_ROW, FIELD_COL)
        shutil.copyfile(os.path.join(scenario, "scopus.ris"), session.path("scopus.ris"))
        session.send("Enter")
    for answer in tui.get("retry_answers", []):
        wait_for_retry_prompt(session)
        answer_retry(session, answer)
    if end == "normal":
        session.wait_for_row(20, tmux_run.RESULT_PROMPT, start=0, timeout=60)
        session.send("Enter")
    elif end == "no_map":
        session.wait_for_row(10, NO_MAP_TEXT, start=10, timeout=60)
        session.wait_for_row(12, tmux_run.WAIT_PROMPT, start=0)
        session.send("Enter")
    exit_code = session.wait_exit(timeout=60)
    return exit_code, session.rows()


def run_scenario(binary, scenario):
    if not os.path.isfile(os.path.join(scenario, "case.json")):
        print("FAIL %s: the scenario folder is missing or has no case.json" % scenario)
        return 1
    with open(os.path.join(scenario, "case.json")) as f:
        case = json.load(f)
    with open(os.path.join(scenario, "expected", "manifest.json")) as f:
        manifest = json.load(f)
    name = os.path.basename(os.path.normpath(scenario))
    print("scenario %s: %s" % (name, case.get("about", "")))
    with tmux_run.Session(binary) as session:
        hold_back = ("scopus.ris",) if case.get("tui", {}).get("late_export") else ()
        copy_inputs(scenario, session.folder, hold_back)
        session.start()
        try:
            exit_code, rows = drive(session, case, scenario)
        except tmux_run.ScreenTimeout as error:
            print("FAIL %s: the run could not be driven to its end:\n%s" % (name, error))
            print("folder: %s" % session.listing())
            return 1
        problems = judge(session.folder, scenario, manifest, rows, exit_code)
        if problems:
            print("FAIL %s: %d finding(s)" % (name, len(problems)))
            for problem in problems:
                print("- " + problem)
            print("last screen:\n" + session.dump(rows))
            print("folder: %s" % session.listing())
            return 1
    print("PASS %s" % name)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--scenario", required=True)
    args = parser.parse_args()
    return run_scenario(args.binary, args.scenario)


if __name__ == "__main__":
    sys.exit(main())
