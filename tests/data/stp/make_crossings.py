#!/usr/bin/python3
# The crossing-table fixtures: an object file's bytes with its flight-line intersection table
# after the items. The first four bytes hold the end-of-items offset (where the table's header
# sits), as the object file's header would give it. One good table and one damaged copy per
# fault, named after it.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OFFSET = 64


def header(count, name=b'survey.sld'):
    return (name + b'\0' * (261 - len(name)) + struct.pack('<6h', 2024, 5, 17, 14, 0, 0) +
            struct.pack('<ii', 123456, count))


def record(line, polygon, style, first, last):
    return struct.pack('<4h2f', 7, line, polygon, style, first, last)


GOOD = [record(0, 0, 1, 2.0, 5.5), record(1, 3, 0, 0.0, 3.0), record(0, 1, 2, 8.25, 12.0)]


def file(offset, table):
    items = struct.pack('<I', offset) + b'items' + b'\x11' * (OFFSET - 9)
    return items + table


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


write('good.bob', file(OFFSET, header(3) + b''.join(GOOD)))
write('no_table.bob', file(OFFSET + 0, b'')[:OFFSET])  # offset at the end: no table
write('header_cut_short.bob', file(OFFSET, header(3)[:150]))
write('records_past_end.bob', file(OFFSET, header(5) + b''.join(GOOD)))
write('bad_style.bob', file(OFFSET, header(3) + GOOD[0] + record(1, 0, 40, 0.0, 1.0) + GOOD[2]))
write('bad_line.bob', file(OFFSET, header(3) + GOOD[0] + GOOD[1] + record(99, 0, 0, 0.0, 1.0)))
write('offset_beyond.bob', file(100000, header(3) + b''.join(GOOD)))
