#!/usr/bin/python3
"""Checks what make_sample writes: a base map that a standard dBASE reader
reads back with the fields tarnwick needs, and an export in the form of a
current Scopus export whose source titles partly match the map.

    check_sample.py <make_sample binary> <scratch folder>
"""
import collections
import os
import shutil
import subprocess
import sys

import dbfread

EXPECTED_FIELDS = [
    ("ID", "N", 6, 0), ("TITLE", "C", 200, 0), ("CITEDJ", "C", 40, 0),
    ("X", "N", 9, 4), ("Y", "N", 9, 4), ("WEIGHT", "N", 7, 4),
    ("NPUBL", "N", 6, 0), ("CLUSTER", "N", 5, 0), ("BLONDEL", "N", 5, 0),
    ("RED", "N", 3, 0), ("GREEN", "N", 3, 0), ("BLUE", "N", 3, 0),
]
X_MIN, X_MAX, Y_MIN, Y_MAX = -1.3593, 1.284, -1.65, 1.1137

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(binary, folder):
    result = subprocess.run([binary, folder], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"FAIL: make_sample {folder} exited {result.returncode}: {result.stderr}")


def check_map(path):
    with open(path, "rb") as f:
        raw = f.read()
    check(raw[0] == 0x03, f"version byte {raw[0]:#x}, want 0x03")
    header_length = raw[8] | raw[9] << 8
    record_length = raw[10] | raw[11] << 8
    count = int.from_bytes(raw[4:8], "little")
    check(header_length == 32 * (len(EXPECTED_FIELDS) + 1) + 1, f"header length {header_length}")
    check(record_length == 1 + sum(f[2] for f in EXPECTED_FIELDS), f"record length {record_length}")
    check(len(raw) >= header_length + count * record_length, "file shorter than its records")

    table = dbfread.DBF(path, encoding="latin-1", char_decode_errors="strict")
    fields = [(f.name, f.type, f.length, f.decimal_count) for f in table.fields]
    check(fields == EXPECTED_FIELDS, f"fields {fields}")
    records = list(table)
    check(2000 <= len(records) <= 5000, f"{len(records)} journals")
    check(len(records) == count, "record count differs from the header")

    ids = [r["ID"] for r in records]
    check(ids == list(range(1, len(records) + 1)), "ids are not 1..n in record order")
    titles = [r["TITLE"] for r in records]
    check(all(t and t == t.strip() and len(t) <= 100 for t in titles),
          "a title is empty, padded or longer than the 100 characters matched")
    check(len({t.upper() for t in titles}) == len(titles), "titles repeat without regard to case")
    check(all(r["CITEDJ"] for r in records), "a journal without a label")
    xs = [r["X"] for r in records]
    ys = [r["Y"] for r in records]
    check(all(X_MIN <= x <= X_MAX for x in xs), "x outside the extent")
    check(all(Y_MIN <= y <= Y_MAX for y in ys), "y outside the extent")
    check(min(xs) == X_MIN and max(xs) == X_MAX, f"x spans {min(xs)}..{max(xs)}")
    check(min(ys) == Y_MIN and max(ys) == Y_MAX, f"y spans {min(ys)}..{max(ys)}")
    check(all(0 < r["WEIGHT"] <= 1 for r in records), "weight outside (0, 1]")
    check(all(r["NPUBL"] > 0 for r in records), "npubl not positive")
    clusters = collections.Counter(r["CLUSTER"] for r in records)
    check(len(clusters) >= 5, f"only {len(clusters)} clusters")
    colours = {}
    for r in records:
        colour = (r["RED"], r["GREEN"], r["BLUE"])
        check(all(0 <= c <= 255 for c in colour), f"colour {colour}")
        colours.setdefault(r["CLUSTER"], set()).add(colour)
    check(all(len(c) == 1 for c in colours.values()), "a cluster with more than one colour")
    return titles


def check_export(path, titles):
    with open(path, "rb") as f:
        raw = f.read()
    check(raw.startswith(b"\xef\xbb\xbf"), "no UTF-8 byte-order mark")
    check(b"\r" not in raw, "carriage returns in an LF export")
    text = raw[3:].decode("utf-8")
    records = [r for r in text.split("\n\n") if r.strip()]
    check(200 <= len(records) <= 1000, f"{len(records)} documents")
    sources = []
    for record in records:
        lines = record.split("\n")
        tags = [line[:6] for line in lines]
        check(tags == ["TY  - ", "TI  - ", "PY  - ", "T2  - ", "DB  - ", "ER  -"],
              f"record tags {tags}")
        check(max(len(line.encode("utf-8")) for line in lines) <= 254, "a line over 254 bytes")
        check("JF  - " not in record, "a JF tag in a current export")
        sources.append(lines[3][6:])
    on_map = set(titles)
    upper_map = {t.upper() for t in titles}
    exact = [s for s in sources if s in on_map]
    variants = [s for s in sources if s not in on_map and s.upper() in upper_map]
    off_map = [s for s in sources if s.upper() not in upper_map]
    check(len(exact) >= 0.8 * len(sources), f"only {len(exact)} sources on the map")
    check(len(variants) >= 3, f"{len(variants)} case variants")
    check(any(v == v.upper() for v in variants), "no upper-case variant")
    check(len(off_map) >= 10, f"{len(off_map)} sources off the map")
    counts = collections.Counter(exact)
    check(max(counts.values()) >= 10 and min(counts.values()) == 1,
          "counts are not skewed like a real set")


def main():
    binary, scratch = sys.argv[1], sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    first = os.path.join(scratch, "a", "nested")  # folders are created
    second = os.path.join(scratch, "b")
    run(binary, first)
    run(binary, second)
    check(sorted(os.listdir(first)) == ["scopus.ris", "tarnwick.dbf"],
          f"left {sorted(os.listdir(first))}")

    titles = check_map(os.path.join(first, "tarnwick.dbf"))
    check_export(os.path.join(first, "scopus.ris"), titles)

    # The same seed gives the same files (a table header's date aside).
    for name in ("scopus.ris", "tarnwick.dbf"):
        with open(os.path.join(first, name), "rb") as a, open(os.path.join(second, name), "rb") as b:
            x, y = a.read(), b.read()
        if name.endswith(".dbf"):
            x, y = x[:1] + x[4:], y[:1] + y[4:]
        check(x == y, f"{name} differs between two runs")

    # A file of the user's is never replaced: make_sample refuses, names the
    # file, and leaves the folder as it was. Each case: the files there, and
    # the one the message names.
    cases = [
        (["tarnwick.dbf"], "tarnwick.dbf"),
        (["scopus.ris"], "scopus.ris"),
        (["tarnwick.dbf", "scopus.ris"], "tarnwick.dbf"),
        (["a dangling link as tarnwick.dbf"], "tarnwick.dbf"),
    ]
    for number, (present, named) in enumerate(cases):
        folder = os.path.join(scratch, f"taken-{number}")
        os.makedirs(folder)
        mine = {}
        for name in present:
            if name.startswith("a dangling link"):
                os.symlink("nowhere", os.path.join(folder, "tarnwick.dbf"))
                continue
            mine[name] = b"the user's own " + name.encode()
            with open(os.path.join(folder, name), "wb") as f:
                f.write(mine[name])
        before = sorted(os.listdir(folder))
        result = subprocess.run([binary, folder], capture_output=True, text=True)
        check(result.returncode != 0, f"{present}: make_sample exited 0 over a file there")
        check(f"{named} exists already" in result.stderr,
              f"{present}: the message {result.stderr!r} does not name {named}")
        check(sorted(os.listdir(folder)) == before, f"{present}: left {sorted(os.listdir(folder))}")
        for name, data in mine.items():
            with open(os.path.join(folder, name), "rb") as f:
                check(f.read() == data, f"{present}: {name} was changed")

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    shutil.rmtree(scratch, ignore_errors=True)
    print("sample ok")


main()
