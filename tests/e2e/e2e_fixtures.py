"""Small input files for the end-to-end tests: dBASE III tables and RIS exports.

The DBF writer here is test code of its own, independent of the program's
table engine, so that a fault in the engine cannot hide in both.  Layout
(dBASE III): a 32-byte header (version, date YY MM DD with YY = year - 1900,
record count u32, header length u16, record length u16, zeros), one 32-byte
descriptor per field (name NUL-padded to 11 bytes, type letter, 4 zero bytes,
width, decimals, 14 zero bytes), the terminator 0x0D, then the records (a
delete flag " " or "*" and the field bytes).  No byte 26 at the end.
"""

import math
import struct

# The fields of a base map, with the widths of the standard map.
BASE_MAP_FIELDS = [
    ("ID", "N", 6, 0),
    ("TITLE", "C", 200, 0),
    ("CITEDJ", "C", 40, 0),
    ("X", "N", 9, 4),
    ("Y", "N", 9, 4),
    ("WEIGHT", "N", 7, 4),
    ("NPUBL", "N", 6, 0),
    ("CLUSTER", "N", 5, 0),
    ("BLONDEL", "N", 5, 0),
    ("RED", "N", 3, 0),
    ("GREEN", "N", 3, 0),
    ("BLUE", "N", 3, 0),
]


def base_map_fields(weight_decimals=4, title_width=200):
    """The base map's fields with another `weight` precision or title width."""
    fields = []
    for name, kind, width, dec in BASE_MAP_FIELDS:
        if name == "WEIGHT":
            width, dec = (7, 4) if weight_decimals == 4 else (max(4, 3 + weight_decimals), weight_decimals)
        if name == "TITLE":
            width = title_width
        fields.append((name, kind, width, dec))
    return fields


def number_text(value, decimals):
    """`value` rounded half away from zero to `decimals`, as the program
    writes numbers: a scaled fraction above 0.4999999999999999 is a half,
    and zero has no minus sign."""
    scaled = abs(value) * (10 ** decimals)
    whole = math.floor(scaled)
    if scaled - whole > 0.4999999999999999:
        whole += 1
    digits = str(int(whole)).rjust(decimals + 1, "0")
    text = digits if decimals == 0 else digits[:-decimals] + "." + digits[-decimals:]
    if value < 0 and whole != 0:
        text = "-" + text
    return text


def _field_bytes(value, kind, width, decimals):
    if kind == "C":
        raw = value.encode("utf-8") if isinstance(value, str) else bytes(value)
        return raw[:width].ljust(width, b" ")
    if kind == "N":
        if isinstance(value, (bytes, str)):
            # Stored text exactly as given (a number written "1.5" in a
            # field of 4 decimals, say), right-aligned.
            raw = value.encode("ascii") if isinstance(value, str) else value
        else:
            raw = number_text(value, decimals).encode("ascii")
        if len(raw) > width:
            raise ValueError("%r does not fit a field of width %d" % (raw, width))
        return raw.rjust(width, b" ")
    raise ValueError("unsupported field type %r" % kind)


def dbf_bytes(fields, records, version=0x03, date=(124, 1, 15), deleted=()):
    """A whole table file.  `records` holds one sequence of values per record
    (in field order); record numbers (1-based) in `deleted` carry "*"."""
    header_length = 32 * (len(fields) + 1) + 1
    record_length = 1 + sum(width for _, _, width, _ in fields)
    out = bytearray()
    out += bytes([version, date[0], date[1], date[2]])
    out += struct.pack("<IHH", len(records), header_length, record_length)
    out += bytes(19) + bytes([1])
    for name, kind, width, decimals in fields:
        out += name.upper().encode("ascii")[:10].ljust(11, b"\0")
        out += kind.encode("ascii") + bytes(4)
        if kind == "C":
            out += bytes([width & 0xFF, width >> 8])
        else:
            out += bytes([width, decimals])
        out += bytes(14)
    out += b"\x0d"
    for number, values in enumerate(records, start=1):
        if len(values) != len(fields):
            raise ValueError("record %d has %d values for %d fields" % (number, len(values), len(fields)))
        out += b"*" if number in deleted else b" "
        for value, (_, kind, width, decimals) in zip(values, fields):
            out += _field_bytes(value, kind, width, decimals)
    assert len(out) == header_length + record_length * len(records)
    return bytes(out)


def map_record(id_, title, x, y, citedj=None, weight=0.5, npubl=9,
               cluster=3, blondel=5, rgb=(200, 100, 50)):
    """One base map record in the order of BASE_MAP_FIELDS.  The base map's
    own weight and count are deliberately not 0.01/0: the run must replace
    them."""
    return [id_, title, title if citedj is None else citedj, x, y, weight, npubl,
            cluster, blondel, rgb[0], rgb[1], rgb[2]]


def nature_and_science_map():
    """A base map of two journals, for runs that only need one to exist."""
    return dbf_bytes(BASE_MAP_FIELDS, [
        map_record(1, "Nature", 0.1021, 0.2133),
        map_record(2, "Science", -0.4312, 0.6678),
    ])


def ris_export(titles, tag="JF  - ", newline="\r\n", bom=False):
    """An export with one record per title, in the given order."""
    parts = []
    for number, title in enumerate(titles, start=1):
        parts.append("TY  - JOUR" + newline)
        parts.append("TI  - Paper %d" % number + newline)
        parts.append(tag + title + newline)
        parts.append("PY  - 2012" + newline)
        parts.append("ER  - " + newline + newline)
    text = "".join(parts)
    data = text.encode("utf-8")
    return (b"\xef\xbb\xbf" + data) if bom else data


OVERLAY_HEADER = b"id,label,description,x,y,normalized weight,cluster"


def rao(value_text):
    """The bytes of "Rao.txt" for the diversity shown as `value_text`."""
    return b"\n Rao-Stirling diversity is: " + value_text.encode("ascii") + b"\n"
