#!/usr/bin/python3
# Survey line data written and read with the struct module from the format's tables, apart
# from the program's own code: the fixtures of the sld tests (good files of versions 1, 2, 3
# and damaged copies named after their fault), and a reader that prints every field of a file.
#   sld_struct.py fixtures [folder]   writes the fixtures (default: beside this script)
#   sld_struct.py read file.sld       prints the header, variables, lines and values, one
#                                     "name=value" a line (lines.0.values.2.1=1102): floats
#                                     "%.9g", texts with bytes outside ASCII as \xHH,
#                                     reserved bytes in hex
import os
import struct
import sys

HEADER3 = struct.Struct('<hh500shhhhi6h81s81s81s81s81s81s81s81s100s')
HEADER1 = struct.Struct('<hhhhhhhi6h81s81s81s81s81s81s81s81s')
PEN = '<Iihh'
VAR3 = struct.Struct('<hhfffhhff' + 'Iihh' * 3 + 'hhff' + 'Iihh' * 3 + '4h4h' + '81s' * 6 + 'h18s')
VAR1 = struct.Struct('<hfffhhff' + 'Iihh' * 3 + 'hhff' + 'Iihh' * 3 + '4h4h' + '81s' * 6)
LINE3 = struct.Struct('<ih3hihhh4fi6h21s81s28s')
LINE2 = struct.Struct('<ih3hihhh4fi6h9s81s40s')
LINE1 = struct.Struct('<hhhhh4fi6h9s81s')
assert (HEADER3.size, HEADER1.size, VAR3.size, VAR1.size) == (1276, 678, 634, 612)
assert (LINE3.size, LINE2.size, LINE1.size) == (184, 184, 132)

here = os.path.dirname(os.path.abspath(__file__))


def text(s, n):
    b = s.encode('latin-1')
    assert len(b) < n
    return b + b'\0' * (n - len(b))


def untext(b):
    return b.split(b'\0', 1)[0].decode('latin-1')


# The survey of the good fixtures: X, Y, a magnetic field and a variable sampled 3 times.
VARIABLES = [
    dict(rate=1, cls=1, dummy=-99999.0, range=(500000.0, 500030.0), name='X', units='m'),
    dict(rate=1, cls=2, dummy=-99999.0, range=(6000000.0, 6000103.0), name='Y', units='m'),
    dict(rate=1, cls=5, dummy=-99999.0, range=(-12.5, 40.0), name='MAG', units='nT'),
    dict(rate=3, cls=4, dummy=-99999.0, range=(0.0, 2200.0), name='FAST', units='cps'),
]
LINES = [
    dict(number=10, records=4, type=1, direction=1, azimuth=0, name='L10', text='first',
         date=(1994, 7, 12), time=(9, 30, 1250)),
    dict(number=21, records=3, type=2, direction=-1, azimuth=90, name='T21', text='tie',
         date=(1994, 7, 12), time=(11, 5, 0)),
]


def value(line, var, j):
    """Value j (sub-samples counted) of variable var on line index line."""
    if var == 0:
        return 500000.0 + 10 * j
    if var == 1:
        return 6000000.0 + 100 * line + j
    return 1000.0 * line + 100 * var + j


def header_fields(lines, variables, total, longest):
    return dict(lines=lines, variables=variables, azimuth=0, spacing=200, sample_time=100,
                longest=longest, total=total, created=(1995, 3, 4, 15, 45, 3000),
                title='Kestrov test survey', source='struct writer', flown_by='nobody',
                comments=['made by sld_struct.py', '', '', '', ''])


def pack_header(major, h):
    texts = [text(h['title'], 81), text(h['source'], 81), text(h['flown_by'], 81)] + \
            [text(c, 81) for c in h['comments']]
    if major == 1:
        return HEADER1.pack(h['lines'], h['variables'], 20, h['azimuth'], h['spacing'],
                            h['sample_time'], h['longest'], h['total'], *h['created'], *texts)
    return HEADER3.pack(h['lines'], h['variables'], text('proj=utm,ellps=clrk66,zone=20', 500),
                        h['azimuth'], h['spacing'], h['sample_time'], h['longest'], h['total'],
                        *h['created'], *texts, b'\0' * 100)


def pack_variable(major, k, v, slot):
    pens = [255, 0, 0, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0]
    middle = [0, k + 1, 1.5, 0.0] + pens + [1, k, 0.0, 0.0] + pens + [0] * 8
    texts = [text('', 81), text('id' + v['name'], 81), text(v['name'], 81),
             text(v['name'] + ' long', 81), text(v['units'], 81), text('', 81)]
    if major == 1:
        return VAR1.pack(v['cls'], v['dummy'], *v['range'], *middle, *texts)
    return VAR3.pack(v['rate'], v['cls'], v['dummy'], *v['range'], *middle, *texts, slot, b'\0' * 18)


def pack_line(major, l, offset, extent):
    when = list(l['date']) + list(l['time'])
    if major == 1:
        return LINE1.pack(l['records'], l['number'], l['type'], l['direction'], l['azimuth'],
                          *extent, offset, *when, text(l['name'], 9), text(l['text'], 81))
    head = [7, l['records'], 0, 0, 0, l['number'], l['type'], l['direction'], l['azimuth'], *extent,
            offset, *when]
    if major == 2:
        return LINE2.pack(*head, text(l['name'], 9), text(l['text'], 81), b'\0' * 40)
    return LINE3.pack(*head, text(l['name'], 21), text(l['text'], 81), b'\0' * 28)


def survey(major):
    total = sum(l['records'] for l in LINES)
    h = header_fields(len(LINES), len(VARIABLES) - 2, total, max(l['records'] for l in LINES))
    out = struct.pack('<HH', major, 0) + pack_header(major, h) + struct.pack('<h', 0)
    rates = [1] * len(VARIABLES) if major == 1 else [v['rate'] for v in VARIABLES]
    out += b''.join(pack_variable(major, k, v, sum(rates[:k])) for k, v in enumerate(VARIABLES))
    line_size = LINE1.size if major == 1 else LINE3.size
    offset = len(out) + line_size * len(LINES)
    records, blocks = b'', b''
    for i, l in enumerate(LINES):
        n = l['records']
        xs = [value(i, 0, j) for j in range(n)]
        ys = [value(i, 1, j) for j in range(n)]
        extent = (min(xs), max(xs), min(ys), max(ys))
        records += pack_line(major, l, offset + len(blocks), extent)
        for var, rate in enumerate(rates):
            blocks += struct.pack('<%df' % (n * rate), *[value(i, var, j) for j in range(n * rate)])
    return bytearray(out + records + blocks)


def put(data, offset, fmt, *values):
    struct.pack_into(fmt, data, offset, *values)
    return data


HEADER_FIELDS = [('lines', 0), ('variables', 2), ('projection', 4), ('azimuth', 504),
                 ('spacing', 506), ('sample_time', 508), ('longest', 510), ('total', 512),
                 ('created', 516), ('title', 528), ('source', 609), ('flown_by', 690),
                 ('comments', 771), ('reserved', 1176), ('flag', 1276)]
VARS3 = 1282
LINES3 = VARS3 + 634 * len(VARIABLES)


def damaged():
    """Damaged copies of the version-3 survey (and short older ones), by name."""
    good = survey(3)
    out = {}
    for name, offset in HEADER_FIELDS:
        out['cut_header_%s.sld' % name] = good[:4 + offset + 1]
    out['cut_version.sld'] = good[:3]
    out['negative_lines.sld'] = put(survey(3), 4, '<h', -1)
    out['negative_variables.sld'] = put(survey(3), 6, '<h', -3)
    out['negative_total.sld'] = put(survey(3), 4 + 512, '<i', -7)
    out['negative_line_records.sld'] = put(survey(3), LINES3 + 4, '<h', -2)
    out['rate0_x.sld'] = put(survey(3), VARS3, '<h', 0)
    out['rate2_x.sld'] = put(survey(3), VARS3, '<h', 2)
    out['rate0_variable.sld'] = put(survey(3), VARS3 + 2 * 634, '<h', 0)
    out['line_over_longest.sld'] = put(survey(3), LINES3 + 4, '<h', 5)
    out['block_beyond_file.sld'] = put(survey(3), LINES3 + 184 + 38, '<i', len(good) - 8)
    out['block_in_records.sld'] = put(survey(3), LINES3 + 38, '<i', 40)
    out['total_beyond_file.sld'] = put(survey(3), 4 + 512, '<i', 1000)
    out['longest_over_total.sld'] = put(survey(3), 4 + 510, '<h', 8)
    t = survey(3)
    t[4 + 528:4 + 528 + 81] = b'T' * 81
    out['unterminated_title.sld'] = t
    t = survey(3)
    t[LINES3 + 54:LINES3 + 54 + 21] = b'N' * 21
    out['unterminated_line_name.sld'] = t
    out['version_7.sld'] = put(survey(3), 0, '<HH', 7, 0)
    v1 = survey(1)
    out['short_v1.sld'] = v1[:684 + 612 * 3 + 100]
    v2 = survey(2)
    out['short_v2.sld'] = v2[:LINES3 + 184 + 50]
    out['short_values.sld'] = good[:-4]
    return out


def fixtures(folder):
    for major in (1, 2, 3):
        with open(os.path.join(folder, 'good_v%d.sld' % major), 'wb') as f:
            f.write(survey(major))
    for name, data in damaged().items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


def untexts(fields):
    return [untext(b) for b in fields]


def pens(f, at):
    return [dict(colour=f[at + 4 * k], style=f[at + 4 * k + 1], reserved=[f[at + 4 * k + 2],
                 f[at + 4 * k + 3]]) for k in range(3)]


def read_header(data, major):
    if major == 1:
        f = HEADER1.unpack_from(data, 4)
        projection = 'proj=utm,ellps=clrk66,zone=%d' % f[2]
        reserved = bytes(100)
    else:
        f = HEADER3.unpack_from(data, 4)
        projection = untext(f[2])
        f = f[:2] + (None,) + f[3:]
        reserved = f[22]
    return dict(lines=f[0], variables=f[1], projection=projection, azimuth=f[3], spacing=f[4],
                sample_time=f[5], longest=f[6], total=f[7], created=list(f[8:14]),
                title=untext(f[14]), source=untext(f[15]), flown_by=untext(f[16]),
                comments=untexts(f[17:22]), reserved=reserved)


def read_variable(data, major, at):
    """The record at `at` in the current layout (version 1 widened: rate 1, the rest zero)."""
    if major == 1:
        f = (1,) + VAR1.unpack_from(data, at) + (0, bytes(18))
    else:
        f = VAR3.unpack_from(data, at)
    texts = untexts(f[45:51])
    return dict(rate=f[0], cls=f[1], dummy=f[2], range=[f[3], f[4]], drawn=f[5], number=f[6],
                scale=f[7], level=f[8], pen=[f[9], f[10]], pens=pens(f, 9), stacked=f[21],
                order=f[22], stack_range=[f[23], f[24]], stack_pens=pens(f, 25),
                profile_filter=list(f[37:41]), stack_filter=list(f[41:45]), text1=texts[0],
                ident=texts[1], name=texts[2], long_name=texts[3], units=texts[4],
                text6=texts[5], reserved=f[52])


def read_line(data, major, at):
    """The record at `at` in the current layout (older ones moved and widened)."""
    if major == 1:
        f = LINE1.unpack_from(data, at)
        f = (1, f[0], 0, 0, 0) + f[1:16] + (f[16], f[17], bytes(28))
    elif major == 2:
        f = LINE2.unpack_from(data, at)[:22] + (bytes(28),)
    else:
        f = LINE3.unpack_from(data, at)
    return dict(start=f[0], records=f[1], reserved=list(f[2:5]), number=f[5], type=f[6],
                direction=f[7], azimuth=f[8], extent=list(f[9:13]), offset=f[13],
                date=list(f[14:20]), name=untext(f[20]), text=untext(f[21]), reserved2=f[22])


def read(path):
    data = open(path, 'rb').read()
    major, minor = struct.unpack_from('<HH', data, 0)
    if major not in (1, 2, 3):
        raise SystemExit('%s: version %d.%d' % (path, major, minor))
    h = read_header(data, major)
    at = 4 + (HEADER1.size if major == 1 else HEADER3.size)
    flag, = struct.unpack_from('<h', data, at)
    at += 2
    variables, slot = [], 0
    for k in range(h['variables'] + 2):
        v = read_variable(data, major, at)
        v['slot'] = slot  # the stored one is not trusted
        slot += v['rate']
        variables.append(v)
        at += VAR1.size if major == 1 else VAR3.size
    line_size = LINE1.size if major == 1 else LINE3.size
    expected = at + line_size * h['lines'] + 4 * h['total'] * slot
    lines = []
    for i in range(h['lines']):
        l = read_line(data, major, at + i * line_size)
        values = []
        for v in variables:
            n = l['records'] * v['rate']
            o = l['offset'] + 4 * l['records'] * v['slot']
            if n < 0 or o < 0 or o + 4 * n > len(data):
                raise SystemExit('%s: line %d: values beyond the file' % (path, i))
            values.append(list(struct.unpack_from('<%df' % n, data, o)))
        l['values'] = values
        lines.append(l)
    return dict(version=[major, minor], header=h, flag=flag, variables=variables, lines=lines,
                size=len(data), size_expected=expected)


def escaped(s):
    """A text as printable ASCII: other bytes as \\xHH, the backslash doubled."""
    out = []
    for c in s.encode('latin-1'):
        out.append('\\\\' if c == 0x5c else chr(c) if 0x20 <= c < 0x7f else '\\x%02x' % c)
    return ''.join(out)


def flat(item, name):
    if isinstance(item, dict):
        for key, value in item.items():
            flat(value, name + '.' + key if name else key)
    elif isinstance(item, list):
        for i, value in enumerate(item):
            flat(value, '%s.%d' % (name, i))
    elif isinstance(item, float):
        print('%s=%.9g' % (name, item))
    elif isinstance(item, str):
        print('%s=%s' % (name, escaped(item)))
    elif isinstance(item, bytes):
        print('%s=%s' % (name, item.hex()))
    else:
        print('%s=%s' % (name, item))


if __name__ == '__main__':
    if len(sys.argv) >= 2 and sys.argv[1] == 'fixtures':
        fixtures(sys.argv[2] if len(sys.argv) > 2 else here)
    elif len(sys.argv) == 3 and sys.argv[1] == 'read':
        flat(read(sys.argv[2]), '')
    else:
        sys.exit(__doc__ or 'usage: sld_struct.py fixtures [folder] | read file.sld')
