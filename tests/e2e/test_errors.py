"""Every run-time error path on the real binary in tmux: field overflows,
missing fields, base maps that are no tables or are held by another program,
index files that cannot be written, a full file system, read-only work and
result files, an export that cannot be read and a folder in place of it.

Each error is answered once with "Abort" (exit code 2, the terminal usable,
no later step run) and once with "Ignore" (after its confirmation the run
goes on and the files end as the program promises).  After every run, the
base map's bytes are what the test put there."""

import contextlib
import math
import os
import unittest

import dbfread

import e2e_fixtures as fx
import fault_fixtures as ff
from fault_fixtures import answer_abort, answer_ignore, ignore_every_box, start_past_banner

# Codes of the runtime's errors, as the box's headline shows them.
FILE_OPEN = 103
WRITE = 104
OVERFLOW = 205
NO_FIELD = 306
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
            yield session
            # Every test puts the base map there; whatever the outcome it
            # must still be there, byte for byte.
            self.assertTrue(session.exists("tarnwick.dbf"), "the base map is gone")
            self.assertEqual(session.read_file("tarnwick.dbf"), session.base,
                             "the base map changed")

    def put_inputs(self, session, export):
        session.put_file("tarnwick.dbf", session.base)
        session.put_file("scopus.ris", export)

    def abort_at_first_box(self, session, code):
        """Answers the first box, which must show `code`, with Abort: exit
        code 2 and the terminal usable. Returns the box's screen."""
        rows = ff.wait_for_box(session, timeout=30)
        self.assertEqual(ff.box_code(rows), code, session.dump(rows))
        answer_abort(session)
        self.assertEqual(session.wait_exit(), 2, session.dump())
        self.assertEqual(ff.terminal_problems(session), [])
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


@unittest.skipUnless(ff.can_run_as_nobody(), "needs root and setpriv to make files read-only")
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

    def test_so_ends_the_run(self):
        for answer, exit_code in (("Abort", 2), ("Ignore", 0)):
            with self.subTest(answer=answer):
                with self.session(as_nobody=True) as session:
                    self.put_inputs(session, fx.ris_export(["Nature", "Science"]))
                    session.put_readonly("so.idx", b"an index of an earlier run")
                    start_past_banner(session)
                    rows = ff.wait_for_box(session)
                    self.assertEqual(ff.box_code(rows), INDEX_CREATE, session.dump(rows))
                    if answer == "Abort":
                        answer_abort(session)
                    else:
                        answer_ignore(session)
                    self.assertEqual(session.wait_exit(), exit_code, session.dump())
                    self.assertEqual(ff.terminal_problems(session), [])
                    self.assertEqual(session.read_file("so.idx"), b"an index of an earlier run")
                    # The count did not run, nor anything after it.
                    for name in ("overlay.dbf", "overlay.txt", "Rao.txt"):
                        self.assertFalse(session.exists(name), name)
                    journals = read_table(session, "journals.dbf")
                    self.assertEqual([r["NUMBER"] for r in journals], ["", ""])


@unittest.skipUnless(ff.can_mount_tmpfs(), "cannot mount a tmpfs here")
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


class ReadOnlyFilesTest(ErrorRunCase):
    """Work and result files that cannot be written, and a folder named
    "scopus.ris"."""

    EARLIER_TEMP = b'\nid,label,description,x,y,normalized weight,cluster\n7,"Old","Old Journal",1,2,0.5,3'

    def start_nobody(self, session, readonly):
        """Starts the run as nobody with the files of `readonly` read-only."""
        self.put_inputs(session, fx.ris_export(["Nature", "Science"]))
        for name, data in readonly.items():
            session.put_readonly(name, data)
        start_past_banner(session)

    @unittest.skipUnless(ff.can_run_as_nobody(), "needs root and setpriv")
    def test_temp1_txt_cannot_be_written(self):
        earlier = fx.ris_export(["Cell"])
        with self.session(as_nobody=True) as session:
            self.start_nobody(session, {"temp1.txt": earlier})
            # Nothing is shown: the import takes the file as it was.
            self.assertEqual(self.ignore_to_result(session), [])
            self.assertEqual(session.read_file("temp1.txt"), earlier)
            self.assertEqual([r["SO"] for r in read_table(session, "journals.dbf")], ["Cell"])
            self.assertEqual(overlay_lines(session)[3], matched_line(MAP_RECORDS[2], "0.5000"))

    @unittest.skipUnless(ff.can_run_as_nobody(), "needs root and setpriv")
    def test_overlay_txt_cannot_be_written(self):
        earlier = b"an overlay of an earlier run"
        with self.session(as_nobody=True) as session:
            self.start_nobody(session, {"overlay.txt": earlier})
            self.assertEqual(self.ignore_to_result(session), [])
            self.assertEqual(session.read_file("overlay.txt"), earlier)
            self.assertTrue(session.read_file("temp.txt").startswith(b"\n" + fx.OVERLAY_HEADER))
            self.assertTrue(session.read_file("Rao.txt").startswith(b"\n Rao-Stirling diversity is: "))

    @unittest.skipUnless(ff.can_run_as_nobody(), "needs root and setpriv")
    def test_temp_txt_cannot_be_written(self):
        for answer in ("Abort", "Ignore"):
            with self.subTest(answer=answer), self.session(as_nobody=True) as session:
                self.start_nobody(session, {"temp.txt": self.EARLIER_TEMP})
                if answer == "Abort":
                    rows = self.abort_at_first_box(session, FILE_OPEN)
                    self.assertIn("temp.txt", ff.box_text(rows))
                    self.assertFalse(session.exists("overlay.txt"))
                    self.assertFalse(session.exists("Rao.txt"))
                else:
                    boxes = self.ignore_to_result(session)
                    self.assertEqual([code for code, _ in boxes], [FILE_OPEN])
                    self.assertIn("temp.txt", boxes[0][1])
                    self.assertEqual(session.read_file("temp.txt"), self.EARLIER_TEMP)
                    # The overlay file is made from "temp.txt" as it was.
                    self.assertEqual(session.read_file("overlay.txt"), self.EARLIER_TEMP[1:])
                    self.assertTrue(session.read_file("Rao.txt").startswith(b"\n Rao-Stirling"))

    @unittest.skipUnless(ff.can_run_as_nobody(), "needs root and setpriv")
    def test_rao_txt_cannot_be_written(self):
        earlier = b"\n Rao-Stirling diversity is: 9.9999\n"
        for answer in ("Abort", "Ignore"):
            with self.subTest(answer=answer), self.session(as_nobody=True) as session:
                self.start_nobody(session, {"Rao.txt": earlier})
                if answer == "Abort":
                    rows = self.abort_at_first_box(session, FILE_OPEN)
                    self.assertIn("Rao.txt", ff.box_text(rows))
                else:
                    boxes, rows = ignore_every_box(session, ff.at_result)
                    self.assertEqual([code for code, _ in boxes], [FILE_OPEN])
                    self.assertIn("Rao.txt", boxes[0][1])
                    # The result shows on the screen all the same.
                    self.assertTrue(rows[16].startswith(" Rao-Stirling diversity is: "),
                                    session.dump(rows))
                    self.assertEqual(rows[18].rstrip(),
                                     " (This is also written to the file 'rao.txt'.)")
                    session.send("Enter")
                    self.assertEqual(session.wait_exit(), 0)
                self.assertEqual(session.read_file("Rao.txt"), earlier)
                # The overlay file was finished before the result.
                self.assertEqual(len(overlay_lines(session)), 4)

    @unittest.skipUnless(ff.can_run_as_nobody(), "needs root and setpriv")
    def test_scopus_ris_that_cannot_be_read(self):
        with self.session(as_nobody=True) as session:
            self.put_inputs(session, fx.ris_export(["Nature"]))
            os.chmod(session.path("scopus.ris"), 0)
            start_past_banner(session)
            # It exists, so there is no retry prompt; the copy reads nothing.
            self.assertEqual(self.ignore_to_result(session), [])
            self.assertEqual(session.read_file("temp1.txt"), b"")
            self.assertEqual(overlay_lines(session),
                             [HEADER_LINE] + [greyed_line(r) for r in MAP_RECORDS])

    def test_folder_named_scopus_ris(self):
        with self.session() as session:
            session.put_file("tarnwick.dbf", session.base)
            os.mkdir(session.path("scopus.ris"))
            start_past_banner(session)
            # The export check finds it; the copy finds nothing to read.
            boxes = self.ignore_to_result(session)
            self.assertEqual(boxes, [])
            self.assertEqual(session.read_file("temp1.txt"), b"")
            self.assertEqual(read_table(session, "journals.dbf"), [])
            self.assertEqual(overlay_lines(session),
                             [HEADER_LINE] + [greyed_line(r) for r in MAP_RECORDS])
            self.assertEqual(session.read_file("Rao.txt"), rao("0.0000"))


if __name__ == "__main__":
    unittest.main()
