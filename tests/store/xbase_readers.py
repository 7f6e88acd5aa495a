#!/usr/bin/env python3
"""Reads and writes the data files with two xBase libraries that share no code
with the program's table engine (dbfread, and the dbf package), so that the
test can hold the engine's files against readers it did not write.

  xbase_readers.py read DIR        prints what each reader sees in DIR
  xbase_readers.py write-cfg FILE  writes a configuration table with dbf

Output of "read", one tab-separated line per fact, values as hex of the raw
bytes so that no code page stands between the file and the comparison:
  READER FILE header RECORDS RECORD_LENGTH
  READER FILE field NAME TYPE LENGTH DECIMALS
  READER FILE record NUMBER DELETED NAME VALUE
  READER FILE text NUMBER NAME UTF8_HEX       (a C field decoded as cp1252)
  READER FILE refused MESSAGE
Exit status 0, or 3 when a library is missing (the test then skips).
"""

import os
import shutil
import sys
import tempfile
import warnings

warnings.simplefilter("ignore")  # the dbf package's own syntax warnings

try:
    import dbf
    import dbfread
except ImportError as missing:
    print("missing python module: %s" % missing.name)
    sys.exit(3)

FILES = ["ARQCFG.SYS", "ENVIAR.DBC"] + ["ARQ%03d.DBC" % n for n in range(1, 9)]


def emit(*parts):
    print("\t".join(str(p) for p in parts))


def value_text(kind, width, value, encoding="latin-1"):
    # Character fields come back stripped; padding them again to the width
    # lets a cut or a shifted field show up as a difference.
    if kind == "C":
        return (value or "").encode(encoding).ljust(width, b" ").hex()
    if value is None:
        return "none"
    if kind == "N":
        return "%d" % value if float(value).is_integer() else repr(value)
    if kind == "L":
        return "true" if value else "false"
    return repr(value)


def read_dbfread(path, name):
    try:
        walk_dbfread(path, name)
    except Exception as error:  # any refusal is a finding to report
        emit("dbfread", name, "refused", repr(error))


def walk_dbfread(path, name):
    table = dbfread.DBF(path, encoding="latin-1", char_decode_errors="strict", load=True)
    emit("dbfread", name, "header", table.header.numrecords, table.header.recordlen)
    fields = [(f.name, f.type, f.length) for f in table.fields]
    for f in table.fields:
        emit("dbfread", name, "field", f.name, f.type, f.length, f.decimal_count)
    # dbfread keeps live and deleted records apart; the record number is the
    # place in the file, so the two lists are merged by walking the file.
    live, deleted = iter(table.records), iter(table.deleted)
    flags = deleted_flags(path, table.header)
    for number, is_deleted in enumerate(flags, start=1):
        record = next(deleted if is_deleted else live, None)
        if record is None:
            raise ValueError("record %d: flagged in the file, missing from the reader" % number)
        for fname, kind, width in fields:
            emit("dbfread", name, "record", number, int(is_deleted), fname,
                 value_text(kind, width, record[fname]))
    decoded = dbfread.DBF(path, encoding="cp1252", char_decode_errors="strict", load=True)
    live = iter(decoded.records)
    for number, is_deleted in enumerate(flags, start=1):
        if is_deleted:
            continue
        record = next(live)
        for fname, kind, _ in fields:
            if kind == "C":
                emit("dbfread", name, "text", number, fname, record[fname].encode("utf-8").hex())


def deleted_flags(path, header):
    with open(path, "rb") as f:
        data = f.read()
    flags = []
    for n in range(header.numrecords):
        at = header.headerlen + n * header.recordlen
        flags.append(data[at:at + 1] == b"*")
    return flags


def read_dbf(path, name):
    # The dbf package opens only files named *.dbf: it reads a copy.
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "t.dbf")
        shutil.copyfile(path, copy)
        try:
            table = dbf.Table(copy, codepage="cp1252")
            table.open(dbf.READ_ONLY)
        except Exception as error:
            emit("dbf", name, "refused", repr(error))
            return
        try:
            walk_dbf(table, name)
        except Exception as error:
            emit("dbf", name, "refused", repr(error))
        finally:
            table.close()


def walk_dbf(table, name):
    emit("dbf", name, "header", len(table), table.record_length)
    fields = []
    for fname in table.field_names:
        kind, width, decimals, _ = table.field_info(fname)
        kind = chr(kind) if isinstance(kind, int) else str(kind)
        fields.append((fname.upper(), fname, kind, width))
        emit("dbf", name, "field", fname.upper(), kind, width, decimals)
    for number, record in enumerate(table, start=1):
        for upper, fname, kind, width in fields:
            value = record[fname]
            if kind == "C":
                value = str(value).rstrip(" ")
            emit("dbf", name, "record", number, int(dbf.is_deleted(record)), upper,
                 value_text(kind, width, value, "cp1252"))


def write_cfg(target):
    with tempfile.TemporaryDirectory() as scratch:
        made = os.path.join(scratch, "cfg.dbf")
        table = dbf.Table(made, "BytesPnl N(5,0); portacom C(1); qtdlinha N(1,0); tambytes N(2,0); "
                          "finalcod C(1); velocidR C(1); velocidM C(1); velocidL C(1); "
                          "pausacod C(1); endTCPIP C(15); nPortaIP N(2,0); vaicomm L; vaiTCPIP L",
                          dbf_type="db3", codepage="cp1252")
        table.open(dbf.READ_WRITE)
        table.append((12345, "3", 9, 40, "X", "A", "B", "C", "Q", "192.168.10.200", 99, False, True))
        table.close()
        shutil.copyfile(made, target)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "read":
        for name in FILES:
            path = os.path.join(sys.argv[2], name)
            read_dbfread(path, name)
            read_dbf(path, name)
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "write-cfg":
        write_cfg(sys.argv[2])
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
