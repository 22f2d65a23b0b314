#!/usr/bin/env python3
"""Independent checker of EDIGeO metafiles as our writer must produce them.

Written from the format's rules alone (record layout, control records, block and file
layout, NEX continuation, TEX records, value syntax by format), not from the writer's code.

Usage: mtfl_check.py PATH...   (a PATH that is a directory stands for every file in it)
Exit status 0 when every file conforms, 1 otherwise (each fault is printed), 2 when a
directory holds no file at all, since then nothing was checked.
"""

import os
import re
import sys

CHARSETS = ["646-FRANCE", "IRV", "8859-1", "8859-2", "8859-3", "8859-4", "8859-5",
            "8859-6", "8859-7", "8859-8", "8859-9", "JEC"]
BLOCK_TYPES = ("GTS GTL DEG GSE GEO RPR QLI QUP QPA QAA QMA QCO QSA QLC QSP DID DIA DIR "
               "OBJ PGE ATT ASS REL PAR PNO PFE FEA LNK MAT").split()
CONTROL = {"BOM", "CSE", "TEX", "NEX", "EOM"}

RECORD = re.compile(rb"^([A-Z][A-Z0-9]{2})([CST])([ ACDEINPRT])([0-9]{2}):(.*)$", re.S)
BOM_VALUE = re.compile(r"^[A-Z0-9]+(\.[A-Z0-9]+)?$")

NUMBER = r"(?:[0-9]+[.,][0-9]*|[.,][0-9]+)"
LEAD = r"(?=[ +-])"  # a signed value starts with a blank or a sign
VALUE_SYNTAX = {
    "A": re.compile(r"^[A-Za-z0-9_]+$"),
    "N": re.compile(r"^ *[0-9]+$"),
    "I": re.compile(LEAD + r" *[+-]?[0-9]+$"),
    "R": re.compile(LEAD + r" *[+-]?" + NUMBER + r"$"),
    "E": re.compile(LEAD + r" *[+-]?" + NUMBER + r"[eE][+-]?[0-9]+$"),
    "P": re.compile(r"^(?: *[A-Za-z0-9_]+ *;){3} *[A-Za-z0-9_]+ *$"),
}
COORDINATE = LEAD + r" *[+-]?" + NUMBER + r" *"
C_SYNTAX = re.compile(r"^" + COORDINATE + ";" + COORDINATE + ";(?:" + COORDINATE + ")?$")


def valid_date(value):
    if not re.fullmatch(r"[0-9]{8}", value):
        return False
    year, month, day = int(value[:4]), int(value[4:6]), int(value[6:])
    if not 1 <= month <= 12 or day < 1:
        return False
    days = [31, 29 if year % 4 == 0 else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    return day <= days[month - 1]


def valid_text(value, charset):
    if charset in ("646-FRANCE", "IRV"):
        return all(b < 128 for b in value)
    if charset == "8859-1":
        return True
    return charset == "JEC" and all(b < 128 for b in value)


def valid_value(fmt, value, charset):
    """Empty values are allowed for every format."""
    if not value:
        return True
    if b"\r" in value or b"\n" in value:
        return False
    if fmt == "T":
        return valid_text(value, charset)
    text = value.decode("latin-1")
    if fmt == "D":
        return valid_date(text)
    if fmt == "C":
        return bool(C_SYNTAX.match(text))
    return bool(VALUE_SYNTAX[fmt].match(text))


class Checker:
    def __init__(self, path):
        self.path = path
        self.faults = []

    def fault(self, line, text):
        self.faults.append(f"{self.path}:{line}: {text}")

    def split_lines(self, data):
        if not data.endswith(b"\r\n"):
            self.fault(0, "the file does not end with CR LF")
        lines = data.split(b"\r\n")
        if lines and lines[-1] == b"":
            lines.pop()
        for number, line in enumerate(lines, 1):
            if b"\r" in line or b"\n" in line:
                self.fault(number, "a CR or LF that is not part of a CR LF line end")
            if len(line) > 80:
                self.fault(number, f"line of {len(line)} bytes, more than 80")
        return lines

    def parse(self, number, line):
        match = RECORD.match(line)
        if not match:
            self.fault(number, f"not a record: {line[:40]!r}")
            return None
        name, nature, fmt, length, value = match.groups()
        name, nature, fmt = name.decode(), nature.decode(), fmt.decode()
        if int(length) > 72:
            self.fault(number, f"length {int(length)} above 72")
        if int(length) != len(value):
            self.fault(number, f"length {int(length)} but {len(value)} value bytes")
        control = nature == "T" and fmt == " "
        if name in CONTROL and not control:
            self.fault(number, f"control record {name} without nature T and a blank format")
        if name not in CONTROL and (nature == "T" or fmt == " "):
            self.fault(number, f"data record {name} with nature T or a blank format")
        return {"line": number, "name": name, "nature": nature, "format": fmt, "value": value}

    def check(self):
        with open(self.path, "rb") as f:
            data = f.read()
        lines = self.split_lines(data)
        records = []
        blanks = 0
        previous = None
        for number, line in enumerate(lines, 1):
            if line == b"":
                blanks += 1
                continue
            record = self.parse(number, line)
            if record is None:
                blanks = 0
                continue
            # One empty line after every RID, one before every RTY and before EOM: a block
            # without fields thus has two in a row.
            expected = int(previous is not None and previous["name"] == "RID")
            expected += int(record["name"] in ("RTY", "EOM"))
            if blanks != expected:
                self.fault(number, f"{blanks} empty lines before {record['name']}, "
                                   f"{expected} expected")
            records.append(record)
            previous = record
            blanks = 0
        if blanks:
            self.fault(len(lines), "empty lines after the last record")
        self.check_structure(records)
        return not self.faults

    def check_structure(self, records):
        if len(records) < 3:
            self.fault(0, "fewer than the three records BOM, CSE, EOM")
            return
        bom, cse, eom = records[0], records[1], records[-1]
        if bom["name"] != "BOM":
            self.fault(bom["line"], "the first record is not BOM")
        elif bom["value"].decode("latin-1") != os.path.basename(self.path):
            self.fault(bom["line"], "the BOM value is not the file name")
        elif not BOM_VALUE.match(bom["value"].decode("latin-1")):
            self.fault(bom["line"], "the BOM value is not a metafile name")
        if cse["name"] != "CSE" or cse["value"].decode("latin-1") not in CHARSETS:
            self.fault(cse["line"], "the second record is not CSE with a known charset")
            return
        charset = cse["value"].decode()
        if eom["name"] != "EOM" or eom["value"] != b"":
            self.fault(eom["line"], "the last record is not an empty EOM")
        body = records[2:-1]
        for record in body:
            if record["name"] in ("BOM", "CSE", "EOM"):
                self.fault(record["line"], f"{record['name']} inside the file")
        self.check_blocks(body, charset)

    def check_blocks(self, body, charset):
        i = 0
        in_block = False
        while i < len(body):
            record = body[i]
            if record["name"] == "RTY":
                if record["value"].decode("latin-1") not in BLOCK_TYPES:
                    self.fault(record["line"], "RTY value is no block type")
                if (record["nature"], record["format"]) != ("S", "A"):
                    self.fault(record["line"], "RTY is not nature S, format A")
                rid = body[i + 1] if i + 1 < len(body) else None
                if rid is None or rid["name"] != "RID":
                    self.fault(record["line"], "RTY not followed by RID")
                in_block = True
                i += 1
                continue
            if not in_block:
                self.fault(record["line"], f"{record['name']} before the first RTY")
            i = self.check_field(body, i, charset)

    def check_field(self, body, i, file_charset):
        """Checks the field that starts at body[i]; returns the index after it."""
        charset = file_charset
        if body[i]["name"] == "TEX":
            charset = body[i]["value"].decode("latin-1")
            if charset not in CHARSETS:
                self.fault(body[i]["line"], "TEX names no known charset")
            i += 1
            if i >= len(body) or body[i]["name"] in CONTROL or body[i]["name"] == "RTY":
                self.fault(body[i - 1]["line"], "TEX not followed by a field record")
                return i
            if body[i]["format"] != "T":
                self.fault(body[i]["line"], "TEX in front of a field that is not of format T")
        main = body[i]
        if main["name"] == "NEX":
            self.fault(main["line"], "NEX without a field before it")
            return i + 1
        value = main["value"]
        last = main
        i += 1
        while i < len(body) and body[i]["name"] == "NEX":
            if len(last["value"]) != 72:
                self.fault(body[i]["line"], "NEX after a piece shorter than 72 bytes")
            if not body[i]["value"]:
                self.fault(body[i]["line"], "empty NEX")
            value += body[i]["value"]
            last = body[i]
            i += 1
        expected = "C" if main["format"] in ("C", "P") else "S"
        if main["name"] not in ("RID",) and main["nature"] != expected:
            self.fault(main["line"], f"nature {main['nature']} for format {main['format']}")
        if main["name"] == "RID":
            if (main["nature"], main["format"]) != ("S", "A") or not value:
                self.fault(main["line"], "RID is not a non-empty identifier of nature S, format A")
        if not valid_value(main["format"], value, charset):
            self.fault(main["line"], f"value not of format {main['format']}: {value[:40]!r}")
        return i


def main(args):
    files = []
    for path in args:
        if os.path.isdir(path):
            found = sorted(os.path.join(path, name) for name in os.listdir(path))
            found = [name for name in found if os.path.isfile(name)]
            if not found:
                print(f"{path}: no metafile to check")
                return 2
            files.extend(found)
        else:
            files.append(path)
    if not files:
        print("usage: mtfl_check.py PATH...")
        return 2
    failed = 0
    for path in files:
        checker = Checker(path)
        if checker.check():
            print(f"{path}: ok")
        else:
            failed += 1
            for fault in checker.faults:
                print(fault)
    print(f"{len(files) - failed} of {len(files)} metafiles conform")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
