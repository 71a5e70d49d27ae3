"""Every run-time error path on the real binary in tmux: field overflows,
missing fields, base maps that are no tables or are held by another program,
index files that cannot be written, a full file system, read-only work and
result files, an export that cannot be read and a folder, a named pipe or a
link to a device in place of it.

Each error is answered once with "Abort" (exit code 2, the terminal usable,
no later step run) and once with "Ignore" (after its confirmation the run
goes on and the files end as the program promises).  After every run, the
base map's bytes are what the test put there."""

import contextlib
import math
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

import dbfread

import e2e_fixtures as fx
import fault_fixtures as ff
import tmux_run
from fault_fixtures import answer_abort, answer_ignore, ignore_every_box, start_past_banner

# Codes of the runtime's errors, as the box's headline shows them.
FILE_OPEN = 103
WRITE = 104
OVERFLOW = 205
NO_FIELD = 306
FIELD_TYPE = 307
NOT_A_TABLE = 326
NO_INDEX = 415
IN_USE = 421
NO_TABLE = 430
INDEX_CREATE = 902

MAP_RECORDS = [
    fx.map_record(1, "Nature", 0.1021, 0.2133),
    fx.map_record(2, "Science", -0.4312, 0.6678, cluster=4),
    fx.map_record(3, "Cell", 0.9, -0.5, cluster=5),
]

HEADER_LINE = fx.OVERLAY_HEADER.decode()


def base_map(fields=fx.BASE_MAP_FIELDS, records=MAP_RECORDS):
    return fx.dbf_bytes(fields, records)


def without_field(name, records=MAP_RECORDS):
    """The standard base map without field `name`."""
    keep = [i for i, f in enumerate(fx.BASE_MAP_FIELDS) if f[0] != name.upper()]
    return fx.dbf_bytes([fx.BASE_MAP_FIELDS[i] for i in keep],
                        [[r[i] for i in keep] for r in records])


rao = fx.rao


def greyed_line(record):
    """The overlay line of a journal that the set does not hold."""
    return '%d,"","%s",%s,%s,0.0100,1000' % (record[0], record[1], fx.number_text(record[3], 4),
                                              fx.number_text(record[4], 4))


def matched_line(record, weight_text):
    return '%d,"%s","%s",%s,%s,%s,%d' % (record[0], record[2], record[1],
                                         fx.number_text(record[3], 4),
                                         fx.number_text(record[4], 4), weight_text, record[7])


def operation(box):
    """The operation a box names."""
    for line in box.split("\n"):
        if line.strip().startswith("Operation: "):
            return line.strip()[len("Operation: "):]
    return None


def overlay_lines(session):
    return session.read_file("overlay.txt").decode("latin-1").split("\n")


def read_table(session, name):
    return [dict(r) for r in dbfread.DBF(session.path(name), encoding="latin-1")]


class ErrorRunCase(unittest.TestCase):
    """Runs that meet error boxes; every run checks the base map after it."""

    @contextlib.contextmanager
    def session(self, base=None, **kwargs):
        """A FaultSession whose base map is `base` (the standard one by
        default); when the body ends without a failure, the base map must
        hold the same bytes."""
        with ff.FaultSession(**kwargs) as session:
            session.base = base_map() if base is None else base
            session.export = None
            yield session
            # Every test puts the base map there; whatever the outcome it
            # must still be there, byte for byte.
            self.assertTrue(session.exists("tarnwick.dbf"), "the base map is gone")
            self.assertEqual(session.read_file("tarnwick.dbf"), session.base,
                             "the base map changed")
            # And the export, where the test put one.
            if session.export is not None:
                self.assertEqual(session.read_file("scopus.ris"), session.export,
                                 "the export changed")

    def put_inputs(self, session, export):
        session.put_file("tarnwick.dbf", session.base)
        session.put_file("scopus.ris", export)
        session.export = export

    def abort_at_first_box(self, session, code):
        """Answers the first box, which must show `code`, with Abort: exit
        code 2, the terminal usable and one line on standard error that names
        the error. Returns the box's screen."""
        rows = ff.wait_for_box(session, timeout=30)
        self.assertEqual(ff.box_code(rows), code, session.dump(rows))
        answer_abort(session)
        self.assertEqual(session.wait_exit(), 2, session.dump())
        self.assertEqual(ff.terminal_problems(session), [])
        self.assertRegex(ff.stop_line(session), r"^tarnwick: stopped at error [A-Z]+/%d .* \(Abort\)$" % code)
        return rows

    def ignore_to_result(self, session):
        """Ignores every box up to the result screen, ends the run with a key
        and returns the boxes as (code, text)."""
        boxes, rows = ignore_every_box(session, ff.at_result)
        self.assertTrue(ff.at_result(rows), "the run did not reach its result\n" + session.dump(rows))
        session.send("Enter")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(ff.terminal_problems(session), [])
        return boxes


class FieldOverflowTest(ErrorRunCase):
    """Error 205: a value wider than its field."""

    # 211 characters without trailing blanks: one more than `so` holds.
    LONG_TITLE = ("Annals of Very Long Journal Titles " * 7)[:210] + "Z"

    def long_title_map(self):
        records = MAP_RECORDS + [fx.map_record(4, self.LONG_TITLE[:200], 0.5, 0.5, citedj="Long")]
        return base_map(records=records)

    def test_journal_title_of_211_characters_abort(self):
        with self.session(self.long_title_map()) as session:
            self.put_inputs(session, fx.ris_export([self.LONG_TITLE, "Science"]))
            start_past_banner(session)
            rows = ff.wait_for_box(session)
            self.assertEqual(ff.box_code(rows), OVERFLOW, session.dump(rows))
            self.assertIn("Operation: FIELDPUT", ff.box_text(rows))
            self.assertIn("Character field overflow, loosing data;'Annals of Very Long ...' "
                          "trimmed lenght=211 > C210.0 field", ff.error_message(session))
            self.abort_at_first_box(session, OVERFLOW)
            self.assertFalse(session.exists("overlay.dbf"))

    def test_journal_title_of_211_characters_ignore_keeps_210(self):
        with self.session(self.long_title_map()) as session:
            self.put_inputs(session, fx.ris_export([self.LONG_TITLE, "Science"]))
            start_past_banner(session)
            boxes = self.ignore_to_result(session)
            self.assertEqual([code for code, _ in boxes], [OVERFLOW])
            journals = read_table(session, "journals.dbf")
            self.assertEqual([(r["SO"], r["NUMBER"]) for r in journals],
                             [(self.LONG_TITLE[:210].rstrip(), "1"), ("Science", "1")])
            # The kept 210 characters still match the map's journal.
            overlay = read_table(session, "overlay.dbf")
            self.assertEqual([r["NPUBL"] for r in overlay], [0, 1, 0, 1])

    def long_line_export(self):
        """A journal line of 260 characters (its characters 255 to 260 are
        not blank) and an abstract line whose only text beyond character 254
        stands after character 304, which the import drops silently."""
        title = ("Letters on Extremely Long Lines " * 9)[:254]
        quiet = "AB  - " + "a" * 248 + " " * 50 + "tail beyond 304"
        data = ("TY  - JOUR\r\n" + quiet + "\r\nJF  - " + title + "\r\nER  - \r\n\r\n"
                + "TY  - JOUR\r\nJF  - Nature\r\nER  - \r\n")
        return data.encode("ascii"), title

    def test_export_line_beyond_254_abort(self):
        with self.session() as session:
            export, _ = self.long_line_export()
            self.put_inputs(session, export)
            start_past_banner(session)
            ff.wait_for_box(session)
            # The whole message: its value's first 20 characters, the line's
            # length without trailing blanks and the field's width.
            self.assertEqual(ff.error_message(session),
                             "Error DBF/205 Character field overflow, loosing data;'JF - Letters on "
                             "Ext...' trimmed lenght=260 > C254.0 field Operation: __DBAPPSDF "
                             "Place: TARNWICK: journal titles Press any key")
            self.abort_at_first_box(session, OVERFLOW)
            for name in ("journals.dbf", "overlay.dbf", "overlay.txt"):
                self.assertFalse(session.exists(name), name)

    def test_export_line_beyond_254_typed_ahead(self):
        """Enter pressed twice at the banner: the second Enter answers the
        box before it is drawn, with its selected Abort; the line on standard
        error still says why the run ended."""
        with self.session() as session:
            export, _ = self.long_line_export()
            self.put_inputs(session, export)
            session.start(capture_stderr=True)
            session.wait_for(tmux_run.WAIT_PROMPT)
            session.send("Enter", "Enter")
            self.assertEqual(session.wait_exit(timeout=30), 2, session.dump())
            self.assertEqual(ff.terminal_problems(session), [])
            self.assertRegex(session.stderr_text(),
                             r"^tarnwick: stopped at error DBF/205 Character field overflow, loosing data;"
                             r"'JF  - Letters on Ext\.\.\.' trimmed lenght=260 > C254\.0 field \(Abort\)\n$")

    def test_export_line_beyond_254_ignore_keeps_254(self):
        with self.session() as session:
            export, title = self.long_line_export()
            self.put_inputs(session, export)
            start_past_banner(session)
            boxes = self.ignore_to_result(session)
            # The import reports the journal line (not the abstract line),
            # then the journal table its title of 248 characters.
            self.assertEqual([code for code, _ in boxes], [OVERFLOW, OVERFLOW])
            self.assertIn("Operation: __DBAPPSDF", boxes[0][1])
            self.assertIn("Operation: FIELDPUT", boxes[1][1])
            lines = read_table(session, "lines.dbf")
            self.assertEqual([r["LINE"] for r in lines], ["JF  - " + title[:248], "JF  - Nature"])
            journals = read_table(session, "journals.dbf")
            self.assertEqual([r["SO"] for r in journals], [title[:210].rstrip(), "Nature"])

    def count_overflow_map(self):
        fields = [(n, k, 3 if n == "NPUBL" else w, d) for n, k, w, d in fx.BASE_MAP_FIELDS]
        return base_map(fields)

    def count_overflow_export(self):
        return fx.ris_export(["Nature"] * 1000 + ["Science"], newline="\n")

    def test_count_wider_than_npubl_abort(self):
        with self.session(self.count_overflow_map()) as session:
            self.put_inputs(session, self.count_overflow_export())
            start_past_banner(session)
            rows = self.abort_at_first_box(session, OVERFLOW)
            self.assertIn("N3.0", ff.box_text(rows))
            self.assertFalse(session.exists("overlay.txt"))

    def test_count_wider_than_npubl_ignore_leaves_it_blank(self):
        with self.session(self.count_overflow_map()) as session:
            self.put_inputs(session, self.count_overflow_export())
            start_past_banner(session)
            boxes = self.ignore_to_result(session)
            self.assertEqual([code for code, _ in boxes], [OVERFLOW])
            self.assertIn("'1000' > N3.0", boxes[0][1])
            overlay = read_table(session, "overlay.dbf")
            # Blank: dbfread reads an empty numeric field as None; the
            # program reads it as 0.
            self.assertEqual([r["NPUBL"] for r in overlay], [None, 1, 0])
            self.assertEqual(overlay_lines(session), [
                HEADER_LINE,
                matched_line(MAP_RECORDS[0], fx.number_text(math.log(1001) / math.log(4), 4)),
                matched_line(MAP_RECORDS[1], "0.5000"),
                greyed_line(MAP_RECORDS[2]),
            ])
            # Only Science counts: one journal has no pairs.
            self.assertEqual(session.read_file("Rao.txt"), rao("0.0000"))


class MissingFieldTest(ErrorRunCase):
    """Error 306: a base map without `npubl` or `weight`."""

    def test_without_npubl_abort(self):
        with self.session(without_field("npubl")) as session:
            self.put_inputs(session, fx.ris_export(["Nature"]))
            start_past_banner(session)
            rows = self.abort_at_first_box(session, NO_FIELD)
            self.assertIn("npubl", ff.box_text(rows).lower())
            self.assertFalse(session.exists("overlay.txt"))

    def test_without_npubl_ignore(self):
        with self.session(without_field("npubl")) as session:
            self.put_inputs(session, fx.ris_export(["Nature"]))
            start_past_banner(session)
            boxes = self.ignore_to_result(session)
            # The match and the greying of the two others replace it; the
            # diversity reads it on every record.
            self.assertEqual([(code, operation(text)) for code, text in boxes],
                             [(NO_FIELD, "FIELDPUT")] * 3 + [(NO_FIELD, "FIELDGET")] * 3)
            for _, text in boxes:
                self.assertIn("no such field: npubl", text)
            self.assertEqual(overlay_lines(session), [
                HEADER_LINE, matched_line(MAP_RECORDS[0], "0.5000"),
                greyed_line(MAP_RECORDS[1]), greyed_line(MAP_RECORDS[2])])
            self.assertEqual(session.read_file("Rao.txt"), rao("0.0000"))

    def test_without_weight_abort(self):
        with self.session(without_field("weight")) as session:
            self.put_inputs(session, fx.ris_export(["Nature"]))
            start_past_banner(session)
            rows = self.abort_at_first_box(session, NO_FIELD)
            self.assertIn("weight", ff.box_text(rows).lower())
            self.assertFalse(session.exists("overlay.txt"))

    def test_without_weight_ignore(self):
        records = MAP_RECORDS[:1]
        with self.session(without_field("weight", records)) as session:
            self.put_inputs(session, fx.ris_export(["Nature"]))
            start_past_banner(session)
            boxes = self.ignore_to_result(session)
            # Every reference to it reports: setting 0.01, the match, the
            # greying's test and its replacement, and the overlay line.
            self.assertEqual([(code, operation(text)) for code, text in boxes],
                             [(NO_FIELD, "FIELDPUT"), (NO_FIELD, "FIELDPUT"),
                              (NO_FIELD, "FIELDGET"), (NO_FIELD, "FIELDPUT"),
                              (NO_FIELD, "FIELDGET")])
            for _, text in boxes:
                self.assertIn("no such field: weight", text)
            # A missing weight reads 0: the journal is greyed like one outside
            # the set, and its line shows the weight 0.
            self.assertEqual(overlay_lines(session),
                             [HEADER_LINE, '1,"","Nature",0.1021,0.2133,0,1000'])
            overlay = read_table(session, "overlay.dbf")
            self.assertEqual([r["NPUBL"] for r in overlay], [0])


def text_file():
    return b"id,title\n1,Nature\n"


def truncated_header():
    return base_map()[:20]


def lengths_disagree():
    data = bytearray(base_map())
    record_length = data[10] | data[11] << 8
    data[10:12] = (record_length + 1).to_bytes(2, "little")
    return bytes(data)


def count_beyond_end():
    data = bytearray(base_map())
    data[4:8] = (len(MAP_RECORDS) + 1).to_bytes(4, "little")
    return bytes(data)


BROKEN_MAPS = [
    ("a text file", text_file),
    ("a truncated header", truncated_header),
    ("record length disagreeing with the fields", lengths_disagree),
    ("record count beyond the end of the file", count_beyond_end),
]


class BrokenBaseMapTest(ErrorRunCase):
    """A "tarnwick.dbf" that cannot be opened as a table: error 326, or the
    table held by another program; going on, the copy reports the missing
    table."""

    def check_ignored_run(self, session, boxes, first_code):
        self.assertIn("tarnwick.dbf", boxes[0][1])
        # The copy has no table to copy, so there is no "overlay.dbf" to
        # open; every later operation on the empty area reports it, and the
        # seek once for the one journal.
        self.assertEqual([(code, operation(text)) for code, text in boxes], [
            (first_code, "DBUSEAREA"),
            (NO_TABLE, "__DBCOPY"),
            (FILE_OPEN, "DBUSEAREA"),
            (NO_TABLE, "DBEVAL"),
            (NO_TABLE, "DBCREATEIN"),
            (NO_TABLE, "DBSEEK"),
            (FILE_OPEN, "DBUSEAREA"),
            (FILE_OPEN, "DBUSEAREA"),
        ])
        self.assertFalse(session.exists("overlay.dbf"))
        self.assertEqual(overlay_lines(session), [HEADER_LINE])
        self.assertEqual(session.read_file("Rao.txt"), rao("0.0000"))

    def test_not_a_table(self):
        for what, make in BROKEN_MAPS:
            with self.subTest(what, answer="Abort"):
                with self.session(make()) as session:
                    self.put_inputs(session, fx.ris_export(["Nature"]))
                    start_past_banner(session)
                    rows = self.abort_at_first_box(session, NOT_A_TABLE)
                    self.assertIn("DBUSEAREA", ff.box_text(rows))
                    self.assertFalse(session.exists("overlay.dbf"))
            with self.subTest(what, answer="Ignore"):
                with self.session(make()) as session:
                    self.put_inputs(session, fx.ris_export(["Nature"]))
                    start_past_banner(session)
                    boxes = self.ignore_to_result(session)
                    self.check_ignored_run(session, boxes, NOT_A_TABLE)

    def test_held_by_another_program(self):
        for answer in ("Abort", "Ignore"):
            with self.subTest(answer=answer):
                with self.session() as session:
                    self.put_inputs(session, fx.ris_export(["Nature"]))
                    with ff.LockHolder(session.path("tarnwick.dbf")):
                        start_past_banner(session)
                        if answer == "Abort":
                            rows = self.abort_at_first_box(session, IN_USE)
                            self.assertIn("tarnwick.dbf", ff.box_text(rows))
                        else:
                            boxes = self.ignore_to_result(session)
                            self.check_ignored_run(session, boxes, IN_USE)

    def test_overlay_held_by_another_program(self):
        earlier = fx.dbf_bytes(fx.BASE_MAP_FIELDS, [fx.map_record(9, "Old", 0, 0)])
        for answer in ("Abort", "Ignore"):
            with self.subTest(answer=answer), self.session() as session:
                self.put_inputs(session, fx.ris_export(["Nature"]))
                session.put_file("overlay.dbf", earlier)
                with ff.LockHolder(session.path("overlay.dbf")):
                    start_past_banner(session)
                    if answer == "Abort":
                        rows = self.abort_at_first_box(session, IN_USE)
                        self.assertIn("Operation: __DBCOPY", ff.box_text(rows))
                        self.assertFalse(session.exists("overlay.txt"))
                    else:
                        boxes = self.ignore_to_result(session)
                        # No copy, and every open of `overlay` fails the same
                        # way; the area stays empty.
                        self.assertEqual([(code, operation(text)) for code, text in boxes], [
                            (IN_USE, "__DBCOPY"),
                            (IN_USE, "DBUSEAREA"),
                            (NO_TABLE, "DBEVAL"),
                            (NO_TABLE, "DBCREATEIN"),
                            (NO_TABLE, "DBSEEK"),
                            (IN_USE, "DBUSEAREA"),
                            (IN_USE, "DBUSEAREA"),
                        ])
                        self.assertEqual(overlay_lines(session), [HEADER_LINE])
                        self.assertEqual(session.read_file("Rao.txt"), rao("0.0000"))
                self.assertEqual(session.read_file("overlay.dbf"), earlier)


@ff.needs(ff.can_run_as_nobody(), "needs root and setpriv to make files read-only")
class ReadOnlyIndexTest(ErrorRunCase):
    """Index files that cannot be written: "so3.idx" (every seek then raises
    415 and matches nothing) and "so.idx" (the count cannot go on)."""

    def test_so3_abort(self):
        with self.session(as_nobody=True) as session:
            self.put_inputs(session, fx.ris_export(["Nature", "Science"]))
            session.put_readonly("so3.idx", b"an index of an earlier run")
            start_past_banner(session)
            rows = self.abort_at_first_box(session, NO_INDEX)
            self.assertIn("DBSEEK", ff.box_text(rows))
            self.assertFalse(session.exists("overlay.txt"))

    def test_so3_ignore_matches_nothing(self):
        with self.session(as_nobody=True) as session:
            self.put_inputs(session, fx.ris_export(["Nature", "Science", "Nature"]))
            session.put_readonly("so3.idx", b"an index of an earlier run")
            start_past_banner(session)
            boxes = self.ignore_to_result(session)
            # One seek per counted journal, no box for the index itself.
            self.assertEqual([code for code, _ in boxes], [NO_INDEX, NO_INDEX])
            self.assertEqual(session.read_file("so3.idx"), b"an index of an earlier run")
            self.assertEqual(overlay_lines(session),
                             [HEADER_LINE] + [greyed_line(r) for r in MAP_RECORDS])
            self.assertEqual(session.read_file("Rao.txt"), rao("0.0000"))

    END_LINE = " The run ends without a result: so.idx could not be created. "

    def test_so_ends_the_run(self):
        earlier = {"overlay.txt": b"an overlay of an earlier run", "Rao.txt": EARLIER_RAO}
        for answer, exit_code in (("Abort", 2), ("Ignore", 1)):
            with self.subTest(answer=answer):
                with self.session(as_nobody=True) as session:
                    self.put_inputs(session, fx.ris_export(["Nature", "Science"]))
                    session.put_readonly("so.idx", b"an index of an earlier run")
                    for name, data in earlier.items():
                        session.put_file(name, data)
                    start_past_banner(session)
                    rows = ff.wait_for_box(session)
                    self.assertEqual(ff.box_code(rows), INDEX_CREATE, session.dump(rows))
                    if answer == "Abort":
                        answer_abort(session)
                    else:
                        # The run cannot go on: the last screen says why, and
                        # the run ends with 1 after a key.
                        answer_ignore(session)
                        rows = session.wait_for_row(11, tmux_run.WAIT_PROMPT, start=0)
                        self.assertEqual(rows[10], " " * 10 + self.END_LINE.ljust(70), session.dump(rows))
                        self.assertEqual([r.strip() for r in rows[:10] + rows[12:]],
                                         [""] * 23, session.dump(rows))
                        session.send("Enter")
                    self.assertEqual(session.wait_exit(), exit_code, session.dump())
                    self.assertEqual(ff.terminal_problems(session), [])
                    if answer == "Ignore":
                        self.assertEqual(session.rows()[10].rstrip(), " " * 10 + self.END_LINE.rstrip())
                    self.assertEqual(session.read_file("so.idx"), b"an index of an earlier run")
                    # The count did not run, nor anything after it; the results
                    # of an earlier run are kept.
                    for name in ("overlay.dbf", "temp.txt"):
                        self.assertFalse(session.exists(name), name)
                    for name, data in earlier.items():
                        self.assertEqual(session.read_file(name), data, name)
                    journals = read_table(session, "journals.dbf")
                    self.assertEqual([r["NUMBER"] for r in journals], ["", ""])


@ff.needs(ff.can_mount_tmpfs(), "needs root to mount a tmpfs")
class FullFileSystemTest(ErrorRunCase):
    """Error 104: the copy of the export meets a full file system."""

    ROOM = 8192  # bytes left for "temp1.txt"

    def export(self):
        """Journal lines at both ends, abstract lines between them, longer
        in all than ROOM."""
        body = "".join("AB  - abstract line %04d: %s\r\n" % (i, " ".join(str(i * j) for j in range(9)))
                       for i in range(200))
        text = ("TY  - JOUR\r\nJF  - Nature\r\nER  - \r\n\r\nTY  - JOUR\r\n" + body
                + "JF  - Science\r\nER  - \r\n")
        data = text.encode("ascii")
        assert len(data) > self.ROOM + 300
        return data

    def fill(self, session):
        """Fills the file system up to ROOM bytes with a file outside the
        program's names."""
        stat = os.statvfs(session.folder)
        free = stat.f_bavail * stat.f_frsize
        session.put_file("filler.bin", b"\0" * (free - self.ROOM))

    def test_full_file_system_abort(self):
        with self.session() as session:
            session.mount_tmpfs("512k")
            self.put_inputs(session, self.export())
            self.fill(session)
            start_past_banner(session)
            rows = self.abort_at_first_box(session, WRITE)
            self.assertIn("FWRITE", ff.box_text(rows))
            self.assertFalse(session.exists("lines.dbf"))

    def test_full_file_system_ignore_goes_on_with_the_next_block(self):
        export = self.export()
        with self.session() as session:
            session.mount_tmpfs("512k")
            self.put_inputs(session, export)
            self.fill(session)
            start_past_banner(session)
            rows = ff.wait_for_box(session)
            self.assertEqual(ff.box_code(rows), WRITE, session.dump(rows))
            # Room again while the box waits: after Ignore the copy goes on
            # with the next block of 100 bytes.
            os.unlink(session.path("filler.bin"))
            answer_ignore(session)
            boxes = self.ignore_to_result(session)
            self.assertEqual(boxes, [])
            copy = session.read_file("temp1.txt")
            # One block lost its end: the copy is the export with one gap of
            # less than 100 bytes that ends at a block boundary.
            lost = len(export) - len(copy)
            self.assertTrue(0 < lost < 100, lost)
            self.assertTrue(any(copy == export[:end - lost] + export[end:]
                                for end in range(100, len(export), 100)),
                            "temp1.txt is not the export with one block cut short")
            journals = read_table(session, "journals.dbf")
            self.assertEqual([r["SO"] for r in journals], ["Nature", "Science"])

    # The overlay file meets the full file system: a base map of many
    # journals, so that "temp.txt" and "overlay.txt" take several pages. The
    # run pauses at a box of the matching (a count too wide for `npubl`),
    # after the last table file is made; the test then fills the file system
    # so that "temp.txt" fits and "overlay.txt" gets one page.
    MANY = [fx.map_record(1, "Nature", 0.1021, 0.2133)] + [
        fx.map_record(n, "Journal of Unmatched Things %03d" % n, n / 1000, -n / 1000, cluster=n % 7 + 1)
        for n in range(2, 160)]

    def many_journals_map(self):
        fields = [(n, k, 3 if n == "NPUBL" else w, d) for n, k, w, d in fx.BASE_MAP_FIELDS]
        return base_map(fields, self.MANY)

    def expected_temp_txt(self):
        lines = [HEADER_LINE, matched_line(self.MANY[0], fx.number_text(math.log(1001) / math.log(4), 4))]
        lines += [greyed_line(r) for r in self.MANY[1:]]
        return "".join("\n" + line for line in lines).encode("ascii")

    def run_to_full_overlay_file(self, session):
        """Runs to the first box of the overlay file's copy; returns its screen."""
        session.mount_tmpfs("4m")
        self.put_inputs(session, fx.ris_export(["Nature"] * 1000, newline="\n"))
        start_past_banner(session)
        rows = ff.wait_for_box(session)
        self.assertEqual((ff.box_code(rows), operation(ff.box_text(rows))), (OVERFLOW, "FIELDPUT"))
        page = 4096
        temp = len(self.expected_temp_txt())
        room = (temp + page - 1) // page * page + page
        stat = os.statvfs(session.folder)
        session.put_file("filler.bin", b"\0" * (stat.f_bavail * stat.f_frsize - room))
        answer_ignore(session)
        rows = ff.wait_for_box(session)
        self.assertEqual((ff.box_code(rows), operation(ff.box_text(rows))), (WRITE, "FWRITE"),
                         session.dump(rows))
        self.assertIn("Place: TARNWICK: overlay file", ff.box_text(rows))
        self.assertEqual(description(ff.box_text(rows)), "file write error: overlay.txt")
        return rows

    def test_full_file_system_at_the_overlay_file_abort(self):
        with self.session(self.many_journals_map()) as session:
            self.run_to_full_overlay_file(session)
            answer_abort(session)
            self.assertEqual(session.wait_exit(), 2)
            self.assertEqual(ff.terminal_problems(session), [])
            self.assertEqual(session.read_file("temp.txt"), self.expected_temp_txt())
            self.assertFalse(session.exists("Rao.txt"))

    def test_full_file_system_at_the_overlay_file_ignore_goes_on(self):
        with self.session(self.many_journals_map()) as session:
            self.run_to_full_overlay_file(session)
            os.unlink(session.path("filler.bin"))
            answer_ignore(session)
            self.assertEqual(self.ignore_to_result(session), [])
            temp = self.expected_temp_txt()
            self.assertEqual(session.read_file("temp.txt"), temp)
            # The head (the first 10 bytes less the line break) and then
            # blocks of 512 bytes: one block lost its end, and the copy went
            # on with the next.
            full = temp[1:]
            copy = session.read_file("overlay.txt")
            lost = len(full) - len(copy)
            self.assertTrue(0 < lost < 512, lost)
            self.assertTrue(any(copy == full[:end - lost] + full[end:]
                                for end in range(9 + 512, len(full), 512)),
                            "overlay.txt is not the overlay with one block cut short")
            self.assertEqual(session.read_file("Rao.txt"), rao("0.0000"))


    def run_to_full_overlay_lines(self, session):
        """Runs to the first box of the overlay lines, printed into the
        console's alternate file on a full file system; returns its screen."""
        session.mount_tmpfs("4m")
        self.put_inputs(session, self.count_overflow_export())
        start_past_banner(session)
        rows = ff.wait_for_box(session, timeout=30)
        self.assertEqual((ff.box_code(rows), operation(ff.box_text(rows))), (OVERFLOW, "FIELDPUT"))
        stat = os.statvfs(session.folder)
        session.put_file("filler.bin", b"\0" * (stat.f_bavail * stat.f_frsize))
        answer_ignore(session)
        rows = ff.wait_for_box(session)
        text = ff.box_text(rows)
        self.assertEqual((ff.box_code(rows), operation(text), description(text)),
                         (WRITE, "QOUT", "file write error: temp.txt"), session.dump(rows))
        return rows

    def count_overflow_export(self):
        return fx.ris_export(["Nature"] * 1000, newline="\n")

    def count_overflow_map(self):
        fields = [(n, k, 3 if n == "NPUBL" else w, d) for n, k, w, d in fx.BASE_MAP_FIELDS]
        return base_map(fields)

    def test_full_file_system_at_the_overlay_lines(self):
        for answer in ("Abort", "Ignore"):
            with self.subTest(answer=answer), self.session(self.count_overflow_map()) as session:
                self.run_to_full_overlay_lines(session)
                if answer == "Abort":
                    answer_abort(session)
                    self.assertEqual(session.wait_exit(), 2)
                    self.assertEqual(ff.terminal_problems(session), [])
                    self.assertFalse(session.exists("overlay.txt"))
                    self.assertFalse(session.exists("Rao.txt"))
                else:
                    answer_ignore(session)
                    # Each line that does not reach its file is told: the
                    # header's box was the first, three lines of journals
                    # follow; nothing reaches "overlay.txt", so nothing fails
                    # there; then the two lines of "Rao.txt".
                    boxes = self.ignore_to_result(session)
                    self.assertEqual([(code, operation(text), description(text)) for code, text in boxes],
                                     [(WRITE, "QOUT", "file write error: temp.txt")] * 3
                                     + [(WRITE, "QOUT", "file write error: Rao.txt")] * 2)
                    for name in ("temp.txt", "overlay.txt", "Rao.txt"):
                        self.assertEqual(session.read_file(name), b"", name)


EARLIER_TEMP = b'\nid,label,description,x,y,normalized weight,cluster\n7,"Old","Old Journal",1,2,0.5,3'
EARLIER_RAO = b"\n Rao-Stirling diversity is: 9.9999\n"


def description(box):
    """The description line of a box's text."""
    return box.split("\n")[1].strip()


def put_entry(session, name, kind, data):
    """Puts a read-only file that the program may not remove ("file"), or a
    folder ("folder"), in the place of `name`."""
    if kind == "file":
        session.put_readonly(name, data)
    else:
        os.mkdir(session.path(name))


def entry_unchanged(test, session, name, kind, data):
    if kind == "file":
        test.assertEqual(session.read_file(name), data, name)
    else:
        test.assertTrue(os.path.isdir(session.path(name)), name)


@ff.needs(ff.can_run_as_nobody(), "needs root and setpriv")
class UnwritableFilesTest(ErrorRunCase):
    """Work and result files that cannot be made anew: a read-only file that
    the program may not remove, or a folder of that name. Each is told in a
    box 103 that names it; Abort ends with 2 before anything after it is
    written; Ignore goes on, and the earlier file or folder stays as it was."""

    EARLIER = {
        "temp1.txt": fx.ris_export(["Cell"]),
        "temp.txt": EARLIER_TEMP,
        "overlay.txt": b"an overlay of an earlier run",
        "Rao.txt": EARLIER_RAO,
    }
    # The files that come after each one and must not be made on Abort.
    LATER = {
        "temp1.txt": ["lines.dbf", "overlay.txt", "Rao.txt"],
        "temp.txt": ["overlay.txt", "Rao.txt"],
        "overlay.txt": ["Rao.txt"],
        "Rao.txt": [],
    }
    # The boxes that Ignore meets, as (operation, description): going on,
    # a folder in the place of a file the run reads again is told again.
    IGNORED = {
        ("temp1.txt", "file"): [("FCREATE", "create error: temp1.txt")],
        ("temp1.txt", "folder"): [("FCREATE", "create error: temp1.txt"),
                                  ("__DBAPPSDF", "open error: temp1.txt")],
        ("temp.txt", "file"): [("SET ALTERNATE TO temp.txt", "file open error")],
        ("temp.txt", "folder"): [("SET ALTERNATE TO temp.txt", "file open error"),
                                 ("FOPEN", "open error: temp.txt")],
        ("overlay.txt", "file"): [("FCREATE", "create error: overlay.txt")],
        ("overlay.txt", "folder"): [("FCREATE", "create error: overlay.txt")],
        ("Rao.txt", "file"): [("SET ALTERNATE TO Rao.txt", "file open error")],
        ("Rao.txt", "folder"): [("SET ALTERNATE TO Rao.txt", "file open error")],
    }

    def start(self, session, name, kind):
        self.put_inputs(session, fx.ris_export(["Nature", "Science"]))
        put_entry(session, name, kind, self.EARLIER[name])
        start_past_banner(session)

    def check_ignored(self, session, name, kind, rows):
        """What the rest of the run made of the missing file."""
        if name == "temp1.txt":
            # The import takes what the folder holds.
            titles = ["Cell"] if kind == "file" else []
            self.assertEqual([r["SO"] for r in read_table(session, "journals.dbf")], titles)
        elif name == "temp.txt":
            # The overlay file is made from "temp.txt" as it was.
            self.assertEqual(session.read_file("overlay.txt"),
                             EARLIER_TEMP[1:] if kind == "file" else b"")
        elif name == "overlay.txt":
            self.assertTrue(session.read_file("temp.txt").startswith(b"\n" + fx.OVERLAY_HEADER))
            self.assertEqual(session.read_file("Rao.txt"), rao("0.0916"))
        else:
            self.assertEqual(len(overlay_lines(session)), 4)
            # The result shows on the screen all the same.
            self.assertEqual(rows[16].rstrip(), " Rao-Stirling diversity is: 0.0916")

    def test_files_that_cannot_be_made(self):
        for name in self.EARLIER:
            for kind in ("file", "folder"):
                with self.subTest(name, kind=kind, answer="Abort"), \
                        self.session(as_nobody=True) as session:
                    self.start(session, name, kind)
                    rows = self.abort_at_first_box(session, FILE_OPEN)
                    self.assertIn(name, ff.box_text(rows))
                    entry_unchanged(self, session, name, kind, self.EARLIER[name])
                    for later in self.LATER[name]:
                        self.assertFalse(session.exists(later), later)
                with self.subTest(name, kind=kind, answer="Ignore"), \
                        self.session(as_nobody=True) as session:
                    self.start(session, name, kind)
                    boxes, rows = ignore_every_box(session, ff.at_result)
                    self.assertTrue(ff.at_result(rows), session.dump(rows))
                    self.assertEqual([(code, operation(text), description(text)) for code, text in boxes],
                                     [(FILE_OPEN, op, text) for op, text in self.IGNORED[(name, kind)]])
                    self.check_ignored(session, name, kind, rows)
                    session.send("Enter")
                    self.assertEqual(session.wait_exit(), 0)
                    entry_unchanged(self, session, name, kind, self.EARLIER[name])


class UnreadableExportTest(ErrorRunCase):
    """An export that exists but cannot be read: a file without read
    permission, or an entry that is no regular file (a folder, a named pipe
    that no program writes to, links to devices that never end). The box
    names it; Abort leaves the folder as it was; Ignore goes on as with an
    export without lines."""

    # Whatever the run would read from a device is cut off at this size, so
    # that a run that copies one does not fill the disk.
    FILE_LIMIT = 1 << 20

    def put_export(self, session, kind):
        """Puts the export of `kind`; returns a check that it is unchanged."""
        path = session.path("scopus.ris")
        if kind == "unreadable":
            session.export = fx.ris_export(["Nature"])
            session.put_file("scopus.ris", session.export)
            os.chmod(path, 0)
            return lambda: None
        if kind == "folder":
            os.mkdir(path)
            return lambda: self.assertTrue(os.path.isdir(path))
        if kind == "pipe":
            os.mkfifo(path, 0o644)
            return lambda: self.assertTrue(stat.S_ISFIFO(os.lstat(path).st_mode))
        os.symlink(kind, path)
        return lambda: self.assertEqual(os.readlink(path), kind)

    def check_refused(self, kinds, as_nobody):
        for kind in kinds:
            with self.subTest(kind, answer="Abort"), \
                    self.session(as_nobody=as_nobody, file_limit=self.FILE_LIMIT) as session:
                session.put_file("tarnwick.dbf", session.base)
                unchanged = self.put_export(session, kind)
                start_past_banner(session)
                rows = self.abort_at_first_box(session, FILE_OPEN)
                self.assertEqual(description(ff.box_text(rows)), "open error: scopus.ris")
                # Nothing was changed.
                self.assertEqual(session.listing(), ["scopus.ris", "tarnwick.dbf"])
                unchanged()
            with self.subTest(kind, answer="Ignore"), \
                    self.session(as_nobody=as_nobody, file_limit=self.FILE_LIMIT) as session:
                session.put_file("tarnwick.dbf", session.base)
                unchanged = self.put_export(session, kind)
                start_past_banner(session)
                boxes = self.ignore_to_result(session)
                self.assertEqual([(code, operation(text), description(text)) for code, text in boxes],
                                 [(FILE_OPEN, "FOPEN", "open error: scopus.ris")])
                self.assertEqual(session.read_file("temp1.txt"), b"")
                self.assertEqual(read_table(session, "journals.dbf"), [])
                self.assertEqual(overlay_lines(session),
                                 [HEADER_LINE] + [greyed_line(r) for r in MAP_RECORDS])
                self.assertEqual(session.read_file("Rao.txt"), rao("0.0000"))
                unchanged()

    @ff.needs(ff.can_run_as_nobody(), "needs root and setpriv")
    def test_export_without_read_permission(self):
        self.check_refused(["unreadable"], as_nobody=True)

    def test_export_that_is_no_regular_file(self):
        # Before, the pipe kept the run waiting after the banner, /dev/zero
        # kept it copying nothing for ever and /dev/urandom filled the disk.
        self.check_refused(["folder", "pipe", "/dev/zero", "/dev/urandom"], as_nobody=False)


def retyped_map(changes):
    """The standard base map with the fields of `changes` (name: type "C",
    "D" or "L") holding their values as text (a date, a logical) under
    that type."""
    names = [f[0] for f in fx.BASE_MAP_FIELDS]
    fields = list(fx.BASE_MAP_FIELDS)
    records = [list(r) for r in MAP_RECORDS]
    for name, kind in changes.items():
        at = names.index(name)
        _, _, width, decimals = fields[at]
        width = {"C": width, "D": 8, "L": 1}[kind]
        fields[at] = (name, "C", width, 0)
        for record in records:
            record[at] = {"C": fx.number_text(record[at], decimals), "D": "20120101", "L": "T"}[kind]
    data = bytearray(fx.dbf_bytes(fields, records))
    for name, kind in changes.items():
        data[32 * (names.index(name) + 1) + 11] = ord(kind)
    return bytes(data)


class FieldTypeTest(ErrorRunCase):
    """A base map field that the run reads as a number but that is not
    numeric: one box 307 per field, naming the table, the field and its type,
    before anything is copied. Ignore goes on; the field then reads as 0."""

    CASES = [
        {"WEIGHT": "C"},
        {"X": "C", "Y": "D"},
        {"NPUBL": "C"},
        {"ID": "L"},
        {"CLUSTER": "C"},
    ]

    def test_fields_read_as_numbers(self):
        for changes in self.CASES:
            expected = ["field %s of tarnwick.dbf is of type %s, not numeric" % (name, kind)
                        for name, kind in changes.items()]
            with self.subTest(changes, answer="Abort"), self.session(retyped_map(changes)) as session:
                self.put_inputs(session, fx.ris_export(["Nature", "Science"]))
                start_past_banner(session)
                rows = self.abort_at_first_box(session, FIELD_TYPE)
                self.assertEqual(description(ff.box_text(rows)), expected[0])
                for name in ("overlay.dbf", "temp.txt", "overlay.txt", "Rao.txt"):
                    self.assertFalse(session.exists(name), name)
            with self.subTest(changes, answer="Ignore"), self.session(retyped_map(changes)) as session:
                self.put_inputs(session, fx.ris_export(["Nature", "Science"]))
                start_past_banner(session)
                boxes = self.ignore_to_result(session)
                self.assertEqual([(code, description(text)) for code, text in boxes],
                                 [(FIELD_TYPE, text) for text in expected])
                self.assertEqual(len(overlay_lines(session)), 4)


def memo_map(version):
    """The standard base map with a memo field NOTES, its version byte
    `version`, and no memo file beside it."""
    fields = fx.BASE_MAP_FIELDS + [("NOTES", "C", 10, 0)]
    data = bytearray(fx.dbf_bytes(fields, [r + [""] for r in MAP_RECORDS]))
    data[0] = version
    data[32 * len(fields) + 11] = ord("M")
    return bytes(data)


class MissingMemoFileTest(ErrorRunCase):
    """A base map with a memo field and no "tarnwick.dbt": the box names the
    base map's memo file, whether the open finds it missing (version byte
    0x83) or the copy does (0x03, a table that says it has no memo texts)."""

    def test_box_names_the_missing_file(self):
        for version, op in ((0x83, "DBUSEAREA"), (0x03, "__DBCOPY")):
            with self.subTest(version=version), self.session(memo_map(version)) as session:
                self.put_inputs(session, fx.ris_export(["Nature"]))
                start_past_banner(session)
                rows = self.abort_at_first_box(session, FILE_OPEN)
                text = ff.box_text(rows)
                self.assertEqual((operation(text), description(text)), (op, "open error: tarnwick.dbt"))

    def test_copy_without_memo_texts_goes_on(self):
        with self.session(memo_map(0x03)) as session:
            self.put_inputs(session, fx.ris_export(["Nature"]))
            start_past_banner(session)
            boxes = self.ignore_to_result(session)
            self.assertEqual([(code, operation(text), description(text)) for code, text in boxes],
                             [(FILE_OPEN, "__DBCOPY", "open error: tarnwick.dbt")])
            self.assertFalse(session.exists("tarnwick.dbt"))
            self.assertEqual(overlay_lines(session), [HEADER_LINE, matched_line(MAP_RECORDS[0], "0.5000"),
                                                      greyed_line(MAP_RECORDS[1]),
                                                      greyed_line(MAP_RECORDS[2])])


def folder_bytes(session):
    """Every file of the folder with its bytes."""
    return {name: session.read_file(name) for name in session.listing()}


class TwoRunsTest(ErrorRunCase):
    """A second run started in a folder where a run is working ends at once
    with exit code 1 and a line saying why, and changes no file; the first
    run is not disturbed. A run in a folder that it cannot lock ends the
    same way."""

    SECOND_LINE = "tarnwick: another run is working in this folder"

    def second_run(self, folder):
        with tmux_run.Session() as second:
            second.folder = folder
            second.start()
            self.assertEqual(second.wait_exit(), 1, second.dump())
            rows = second.rows()
            self.assertEqual(rows[0].rstrip(), self.SECOND_LINE, second.dump(rows))

    def test_second_run_in_the_same_folder(self):
        with self.session() as first:
            self.put_inputs(first, fx.ris_export(["Nature", "Science", "Nature"]))
            first.start()
            first.wait_for_row(24, tmux_run.WAIT_PROMPT, start=0)
            before = folder_bytes(first)
            self.second_run(first.folder)
            self.assertEqual(folder_bytes(first), before)
            first.send("Enter")
            first.wait_for_row(20, tmux_run.RESULT_PROMPT, start=0, timeout=30)
            before = folder_bytes(first)
            self.second_run(first.folder)
            self.assertEqual(folder_bytes(first), before)
            first.send("Enter")
            self.assertEqual(first.wait_exit(), 0)
            self.assertEqual(overlay_lines(first), [
                HEADER_LINE, matched_line(MAP_RECORDS[0], fx.number_text(math.log(3) / math.log(4), 4)),
                matched_line(MAP_RECORDS[1], "0.5000"), greyed_line(MAP_RECORDS[2])])
            # A run after it finds the folder free again.
            with tmux_run.Session() as third:
                third.folder = first.folder
                third.start()
                third.pass_banner()
                third.wait_for_row(20, tmux_run.RESULT_PROMPT, start=0, timeout=30)
                third.send("Enter")
                self.assertEqual(third.wait_exit(), 0)


    @ff.needs(ff.can_run_as_nobody(), "needs root and setpriv")
    def test_folder_that_cannot_be_locked(self):
        # A folder that the user may write to but not read (mode 0733) cannot
        # be locked against a second run, so no run starts there.
        with self.session(as_nobody=True) as session:
            self.put_inputs(session, fx.ris_export(["Nature"]))
            session.put_file("overlay.txt", b"an overlay of an earlier run")
            os.chmod(session.folder, 0o733)
            before = folder_bytes(session)
            session.start(capture_stderr=True)
            self.assertEqual(session.wait_exit(), 1, session.dump())
            self.assertEqual(session.stderr_text(),
                             "tarnwick: cannot lock this folder against a second run: "
                             "Permission denied\n")
            self.assertEqual(ff.terminal_problems(session), [])
            self.assertEqual(folder_bytes(session), before)


class LinkedWorkFilesTest(ErrorRunCase):
    """Work and result files left as links to files outside the folder, or
    to nothing: every one is replaced by a file of its own, and nothing is
    written through a link."""

    NAMES = ["temp1.txt", "temp.dbf", "lines.dbf", "journals.dbf", "so.idx", "overlay.dbf",
             "so3.idx", "temp.txt", "overlay.txt", "Rao.txt"]

    def test_links_are_replaced(self):
        outside = tempfile.mkdtemp(prefix="tw-e2e-outside-")
        try:
            with self.session() as session:
                self.put_inputs(session, fx.ris_export(["Nature", "Science"]))
                targets = {}
                for number, name in enumerate(self.NAMES):
                    target = os.path.join(outside, name)
                    # Every other link points to a file that does not exist.
                    if number % 2 == 0:
                        targets[target] = b"outside " + name.encode()
                        with open(target, "wb") as f:
                            f.write(targets[target])
                    os.symlink(target, session.path(name))
                start_past_banner(session)
                self.assertEqual(self.ignore_to_result(session), [])
                for name in self.NAMES:
                    self.assertFalse(os.path.islink(session.path(name)), name)
                    self.assertTrue(os.path.isfile(session.path(name)), name)
                self.assertEqual(sorted(os.listdir(outside)), sorted(os.path.basename(t) for t in targets))
                for target, data in targets.items():
                    with open(target, "rb") as f:
                        self.assertEqual(f.read(), data, target)
                self.assertEqual(overlay_lines(session), [
                    HEADER_LINE, matched_line(MAP_RECORDS[0], "0.5000"),
                    matched_line(MAP_RECORDS[1], "0.5000"), greyed_line(MAP_RECORDS[2])])
                self.assertEqual(session.read_file("Rao.txt"), rao("0.0916"))
        finally:
            shutil.rmtree(outside, ignore_errors=True)


class OutOfMemoryTest(ErrorRunCase):
    """Memory that cannot be had is no run-time error of the box: the run
    ends with exit code 1, the terminal restored and one line that says why.
    The run's memory is capped at the banner (prlimit on the running
    process) to a little more than it then uses; the first seek into the
    overlay table then asks for the whole table (about 30 MB) at once."""

    # One filler field makes each record 64,000 bytes: 470 journals make a
    # table small enough to be read whole, too large for the cap.
    FILLER = ("FILLER", "C", 64000 - 1 - sum(w for _, _, w, _ in fx.BASE_MAP_FIELDS), 0)
    RECORDS = 470
    HEADROOM = 12 << 20

    @ff.needs(shutil.which("prlimit") is not None, "no prlimit (package util-linux)")
    def test_out_of_memory_ends_the_run_cleanly(self):
        records = [fx.map_record(n, "Journal %d" % n, 0.001 * n, -0.001 * n) + [""]
                   for n in range(1, self.RECORDS + 1)]
        with self.session(base=fx.dbf_bytes(fx.BASE_MAP_FIELDS + [self.FILLER], records)) as session:
            self.put_inputs(session, fx.ris_export(["Journal 7"]))
            session.start(capture_stderr=True)
            session.wait_for(tmux_run.WAIT_PROMPT)
            [pid] = session.program_pids()
            with open("/proc/%d/status" % pid) as f:
                size = next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmSize:"))
            subprocess.run(["prlimit", "--pid", str(pid), "--as=%d" % (size + self.HEADROOM)], check=True)
            session.send("Enter")
            self.assertEqual(session.wait_exit(timeout=30), 1, session.dump())
            self.assertEqual(ff.terminal_problems(session), [])
            self.assertEqual(session.stderr_text(), "tarnwick: the run failed: out of memory\n")
            self.assertFalse(session.exists("overlay.txt") or session.exists("Rao.txt"))


if __name__ == "__main__":
    unittest.main()
