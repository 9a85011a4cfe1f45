#!/usr/bin/python3
# Makes the dBase fixtures of the dbf tests: good tables from GDAL (ogr2ogr) and python3-dbf,
# a table whose memos carry block headers, and damaged copies named after their fault.
# Run once from this folder: /usr/bin/python3 make_fixtures.py
import os
import shutil
import struct
import subprocess
import tempfile

import dbf  # python3-dbf

here = os.path.dirname(os.path.abspath(__file__))


def gdal_table():
    # Right-aligned numbers with decimals, as GDAL writes them.
    work = tempfile.mkdtemp()
    csv = os.path.join(work, 'survey.csv')
    with open(csv, 'w') as f:
        f.write('NAME,LABEL,AMOUNT,NORTHING,COUNT\n')
        f.write('SMITH,"\'abc\'",12.50,5234567.12,12\n')
        f.write('Jones,plain,3.25,456789.12,7\n')
        f.write('smithers,"x",-0.5,0.001,0\n')
        f.write('Smith,,,,\n')
    with open(csv + 't', 'w') as f:
        f.write('String(10),String(8),Real(8.2),Real(12.2),Integer(4)\n')
    out = os.path.join(work, 'out')
    subprocess.run(['ogr2ogr', '-f', 'ESRI Shapefile', out, csv], check=True)
    shutil.copy(os.path.join(out, 'survey.dbf'), os.path.join(here, 'survey.dbf'))
    shutil.rmtree(work)


def db3_memo_table():
    # Memos without block headers, each ended by 0x1A 0x1A.
    path = os.path.join(here, 'memo_plain')
    for ext in ('.dbf', '.dbt'):
        if os.path.exists(path + ext):
            os.remove(path + ext)
    t = dbf.Table(path, 'NAME C(8); NOTE M', dbf_type='db3')
    t.open(dbf.READ_WRITE)
    t.append(('short', 'first memo'))
    t.append(('long', 'x' * 600))
    t.append(('flowed', '|one\r\ntwo|three'))
    t.append(('none', ''))
    t.close()


def field(name, kind, length):
    return struct.pack('<11sc4xBB14x', name.encode(), kind.encode(), length, 0)


def table_bytes(version, fields, records):
    reclen = 1 + sum(f[2] for f in fields)
    head = struct.pack('<BBBBIHH20x', version, 124, 1, 2, len(records), 33 + 32 * len(fields),
                       reclen)
    body = b''.join(field(*f) for f in fields) + b'\r'
    rows = b''.join(b' ' + b''.join(v.encode().ljust(f[2]) for v, f in zip(r, fields))
                    for r in records)
    return head + body + rows + b'\x1a'


def headed_memo_table():
    # Memos with the 8-byte block header FF FF 08 00 and the length including it.
    memos = [b'with a header', b'', b'y' * 70000]
    dbt = bytearray(struct.pack('<I', 1) + bytes(508))
    numbers = []
    for m in memos:
        numbers.append(str(len(dbt) // 512))
        block = b'\xff\xff\x08\x00' + struct.pack('<I', len(m) + 8) + m
        dbt += block + bytes(-len(block) % 512)
    numbers.append(str(len(dbt) // 512))  # a length below its own header
    dbt += b'\xff\xff\x08\x00' + struct.pack('<I', 4) + bytes(504)
    numbers.append(str(len(dbt) // 512))  # a length past the end of the file
    dbt += b'\xff\xff\x08\x00' + struct.pack('<I', 100000) + bytes(504)
    numbers.append('999')  # a block outside the file
    struct.pack_into('<I', dbt, 0, len(dbt) // 512)
    fields = [('NAME', 'C', 6), ('NOTE', 'M', 10)]
    rows = [('m%d' % i, n.rjust(10)) for i, n in enumerate(numbers)]
    with open(os.path.join(here, 'memo_headed.dbf'), 'wb') as f:
        f.write(table_bytes(0x8B, fields, rows))
    with open(os.path.join(here, 'memo_headed.dbt'), 'wb') as f:
        f.write(dbt)


def damaged():
    fields = [('NAME', 'C', 6), ('VALUE', 'N', 5)]
    good = bytearray(table_bytes(3, fields, [('a', '1'), ('b', '2')]))

    def patched(name, offset, fmt, value):
        b = bytearray(good)
        struct.pack_into(fmt, b, offset, value)
        with open(os.path.join(here, name), 'wb') as f:
            f.write(b)

    patched('damaged_version_0x30.dbf', 0, '<B', 0x30)
    patched('damaged_header_length_short.dbf', 8, '<H', 20)
    patched('damaged_header_length_past_end.dbf', 8, '<H', 4000)
    patched('damaged_record_length_zero.dbf', 10, '<H', 0)
    patched('damaged_field_past_record.dbf', 32 + 32 + 16, '<B', 200)
    patched('damaged_count_past_end.dbf', 4, '<I', 1000)
    patched('damaged_count_huge.dbf', 4, '<I', 0xFFFFFFFF)
    with open(os.path.join(here, 'damaged_truncated_header.dbf'), 'wb') as f:
        f.write(good[:20])
    with open(os.path.join(here, 'damaged_not_a_table.dbf'), 'wb') as f:
        f.write(b'Name,Value\nsmith,3\n')


gdal_table()
db3_memo_table()
headed_memo_table()
damaged()
