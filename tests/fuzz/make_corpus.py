#!/usr/bin/python3
# Writes the seed corpora of the fuzz targets (corpus/<target>/): the fixtures of tests/data,
# files written by outside tools (GDAL's ogr2ogr, Pillow) and a few small hand-made inputs in
# each target's framing (see the comment at the top of each <target>_fuzz.cpp).
# Run from anywhere: /usr/bin/python3 tests/fuzz/make_corpus.py
import glob
import io
import os
import shutil
import struct
import subprocess
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(ROOT, 'tests', 'data')
CUT = b'\n=====\n'


def corpus(target):
    path = os.path.join(HERE, 'corpus', target)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def put(folder, name, data):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def dbf():
    out = corpus('dbf')
    for path in sorted(glob.glob(os.path.join(DATA, 'dbf', '*.dbf'))):
        memo = path[:-4] + '.dbt'
        # Memo files cut to their first blocks keep the corpus small.
        data = read(path) + (CUT + read(memo)[:4096] if os.path.exists(memo) else b'')
        put(out, os.path.basename(path), data)
    # Tables as GDAL writes them: every field type it has, a memo-less wide table.
    with tempfile.TemporaryDirectory() as tmp:
        csv = os.path.join(tmp, 'kinds.csv')
        with open(csv, 'w') as f:
            f.write('NAME,COUNT,VALUE,DAY,FLAG\n"Line 10",12,1.5e3,2024/02/29,T\n"",-3,-0.25,1999/12/31,F\n')
        with open(os.path.join(tmp, 'kinds.csvt'), 'w') as f:
            f.write('String(12),Integer(6),Real(14.4),Date,String(1)\n')
        subprocess.run(['ogr2ogr', '-f', 'ESRI Shapefile', os.path.join(tmp, 'kinds.shp'), csv],
                       check=True, capture_output=True)
        put(out, 'ogr_kinds.dbf', read(os.path.join(tmp, 'kinds.dbf')))


def bitmaps():
    out = corpus('bmp')
    dib = corpus('dib')
    files = sorted(glob.glob(os.path.join(DATA, 'bmp', '*.bmp')))
    files += sorted(glob.glob(os.path.join(ROOT, 'resources', 'images', '*.bmp')))[:4]
    for path in files:
        data = read(path)
        if len(data) > 8192:
            continue
        put(out, os.path.basename(path), data)
        if data[:2] == b'BM' and len(data) > 14:
            put(dib, os.path.basename(path)[:-4] + '.dib', data[14:])
    # Pillow's files: each mode it writes as BMP, small and odd-sized.
    for mode, size in (('1', (9, 3)), ('L', (5, 4)), ('P', (7, 2)), ('RGB', (3, 5)), ('RGBA', (2, 2))):
        image = Image.new(mode, size)
        for x in range(size[0]):
            for y in range(size[1]):
                image.putpixel((x, y), (x * 37 + y * 11) % 256 if mode in ('L', 'P') else
                               (x + y) % 2 if mode == '1' else (x * 40, y * 50, 90, 200)[:len(mode)])
        buffer = io.BytesIO()
        image.save(buffer, 'BMP')
        put(out, 'pil_%s.bmp' % mode, buffer.getvalue())
        put(dib, 'pil_%s.dib' % mode, buffer.getvalue()[14:])


def palettes():
    out = corpus('palette')
    # First byte: even for ".RGB", odd for ".CMY".
    put(out, 'plain.rgb', b'\x00' + b'0 0 0\n255 255 255\n12,34,56\n')
    put(out, 'comments.cmy', b'\x01' + b'! a comment\n; another\n\n0 0 255\n  255 , 0 , 0  \n')
    put(out, 'many.rgb', b'\x00' + b''.join(b'%d %d %d\r\n' % (i, 255 - i, i // 2) for i in range(260)))
    put(out, 'bad.rgb', b'\x00' + b'1 2 3\n0 256 0\n')
    put(out, 'empty.cmy', b'\x01' + b'! only comments\n')


def patterns():
    out = corpus('patterns')
    default = read(os.path.join(ROOT, 'resources', 'patterns', 'default.pat'))
    # First byte odd: binary records, the second byte the count asked for; even: text, the
    # second byte's bits choosing a start ("#patterns") and a stop ("#end") marker.
    put(out, 'default_binary', b'\x01' + bytes([len(default) // 32]) + default)
    put(out, 'default_short', b'\x01' + bytes([len(default) // 32 + 1]) + default[:100])
    text = (b'#BeginPattern cross\nX......X\n.X....X.\n..X..X..\n...XX...\n...XX...\n'
            b'..X..X..\n.X....X.\nX......X\n#EndPattern\n! unnamed\n00000000\n'
            b'11111111\n0.0.0.0.\n.0.0.0.0\n++++++++\n--------\n\n; gap\n\n12345678\nabcdefgh\n')
    put(out, 'text', b'\x00\x00' + text)
    put(out, 'text_markers', b'\x00\x03' + b'header\n#patterns\n' + text + b'#end\nafter\n')
    put(out, 'text_cut', b'\x00\x00' + b'#BeginPattern a\nXX\n#BeginPattern b\n' + text[:60])


def ini():
    out = corpus('ini')
    # a.ini, then b.ini and c.ini after "=====" lines, which "@" entries may name.
    put(out, 'chain', b'[grid]\nfile=@b.ini\nscale=2\n@=c.ini\n' + CUT +
        b'[grid]\nfile=mag.grx\n' + CUT + b'[grid]\nabsent=from c\n')
    put(out, 'loop', b'[s]\nk=@b.ini\n' + CUT + b'[s]\nk=@a.ini\n')
    put(out, 'global', b'[@]\n@=b.ini\n[s]\nx = "quoted" \n' + CUT + b'[S]\nABSENT=found\n')
    put(out, 'missing', b'[s]\nk=@nowhere.ini\nn=  -12abc\n')
    put(out, 'messy', b'\xef\xbb\xbf; comment\r\n[ spaced ]\r\nKey=Value\r\n[dup]\na=1\n[DUP]\na=2\n=nokey\nnoequals\n[\n')
    put(out, 'weekdays.txt', read(os.path.join(DATA, 'ini', 'weekdays.txt'))[:600])


def config():
    out = corpus('config')
    for path in sorted(glob.glob(os.path.join(DATA, 'config', '*.cfg'))):
        put(out, os.path.basename(path), read(path))
    data = bytearray(read(os.path.join(DATA, 'config', 'defaults.cfg')))
    data[0:4] = struct.pack('<f', float('nan'))
    put(out, 'nan_scale.cfg', bytes(data))
    put(out, 'short.cfg', bytes(data[:100]))


def projections():
    out = corpus('proj')
    texts = set()
    for path in glob.glob(os.path.join(DATA, 'proj', '*.txt')):
        for line in open(path):
            if line.startswith('text '):
                texts.add(line[5:].strip())
    texts = sorted(texts)[::3]  # one ellipsoid or two of each projection is enough
    texts += ['UTM', 'long/lat', 'geographic', 'proj = utm , zone = 61', 'proj=tmerc,a=1,b=2,k=0',
              'proj=lcc,lat_1=10,lat_2=-10', 'proj=stm,lon_0=181W', 'proj=utm,zone=20,ellps=unknown']
    for i, text in enumerate(texts):
        put(out, 'text%02d' % i, text.encode())


def options():
    out = corpus('options')
    # First byte even: the command line; odd: lines of a list file.
    lines = [b'-title=Survey 12', b'-title2=Second', b'-view=100:200:300:400', b'-view=1:1:2:2',
             b'-aws=10:20:800:600', b'-ws=80 H', b'-wa=0.75', b'-bg=red', b'-bg=dark grey',
             b'-projection=proj=utm,ellps=clrk66,zone=20', b'-textmode=ansitooem', b'-ptf=2.5',
             b'-eda=+', b'-id=0123456789abc', b'-v=t', b'-rmb=polygon', b'-fa=auto:cq',
             b'-fw=-300,200,,400,x', b'-lts=1,2,3,4,5', b'-ltm=99999,-99999', b'-nz', b'-unveil',
             b'-menu=menus.txt', b'-qv', b'plain.grx']
    for i in range(0, len(lines), 5):
        put(out, 'cmd%d' % i, b'\x00' + b'\n'.join(lines[i:i + 5]))
        put(out, 'list%d' % i, b'\x01' + b'\n'.join(lines[i:i + 5]))


def copies(window):
    out = corpus('copies')
    # First byte even: request frames this copy serves; odd: answers it reads.
    def frame(payload):
        return struct.pack('<I', len(payload)) + payload

    def request(number, body):
        return frame(struct.pack('<I', number) + body)

    def text(s):
        return struct.pack('<I', len(s)) + s

    wm_close, wm_command, wm_copydata = 0x0010, 0x0111, 0x004A
    put(out, 'list', b'\x00' + request(1, b'\x01'))
    put(out, 'setpos', b'\x00' + request(2, b'\x02' + struct.pack('<QqiiiiI', window, 0, 5, 6, 300, 200, 0x14)))
    put(out, 'show', b'\x00' + request(3, b'\x03' + struct.pack('<Qi', window, 5)))
    put(out, 'send_copydata', b'\x00' + request(4, b'\x04' + struct.pack('<QIQQ', window, wm_copydata, 0x30004, 7) +
                                               text(b'hello')))
    put(out, 'post_command', b'\x00' + request(5, b'\x05' + struct.pack('<QIQ', window, wm_command, 700)) +
        request(6, b'\x04' + struct.pack('<QIQ', window, wm_close, 0)))
    put(out, 'bad_length', b'\x00' + struct.pack('<I', 0xFFFFFFF0) + b'\x01\x02')
    info = struct.pack('<Q', 0x20008) + text(b'KestrovMap') + text(b'Kestrov 1.75') + \
        struct.pack('<iiiiII', 10, 20, 810, 620, 1, 0x10CF0000)
    put(out, 'answer_list', b'\x01' + frame(struct.pack('<I', 2) + info + info))
    put(out, 'answer_change', b'\x01' + frame(b'\x01' + struct.pack('<q', 1) + info))
    put(out, 'answer_short', b'\x01' + frame(struct.pack('<I', 3) + info[:20]))


def rc():
    out = corpus('rc')
    # A script, then "=====" and b.h, which the script may #include.
    for path in sorted(glob.glob(os.path.join(ROOT, 'resources', '*.rc'))):
        data = read(path)
        if len(data) <= 2500:
            put(out, os.path.basename(path), data)
    put(out, 'include', b'#include "b.h"\n#ifdef ID_A\nSTRINGTABLE\nBEGIN\n ID_A, "a\\tb"\n ID_A+1, "x""y"\nEND\n#endif\n'
        + CUT + b'#define ID_A 100\n#define ID_B (ID_A | 0x10L)\n')
    put(out, 'menu', b'M MENU\nBEGIN\n POPUP "&File"\n BEGIN\n  MENUITEM "&Open\\tCtrl+O", 101\n'
        b'  MENUITEM SEPARATOR\n  MENUITEM "E&xit", 102, GRAYED\n END\nEND\n'
        b'K ACCELERATORS\nBEGIN\n "^O", 101\n VK_F1, 103, VIRTKEY, SHIFT\nEND\n')
    put(out, 'dialog', b'D DIALOG 10, 20, 200, 100\nSTYLE WS_POPUP | WS_CAPTION\nCAPTION "Box"\n'
        b'FONT 8, "Helv"\nBEGIN\n DEFPUSHBUTTON "OK", 1, 5, 5, 40, 14\n EDITTEXT 200, 5, 25, 80, 12, ES_AUTOHSCROLL\n'
        b' CONTROL "", 201, "listbox", LBS_SORT | WS_VSCROLL, 5, 40, 80, 40\nEND\n'
        b'7 RCDATA\nBEGIN\n 1, 2L, "raw\\0"\nEND\n')


def sld():
    # The survey-line-data fixtures as they are: good files of each version and damaged copies.
    out = corpus('sld')
    for path in sorted(glob.glob(os.path.join(DATA, 'sld', '*.sld'))):
        put(out, os.path.basename(path), read(path))


def asx():
    # Shape layers: each description of tests/data/asx with a shape file of two squares, their
    # attribute table and a theme table, written here with struct (see asx_fuzz.cpp's framing).
    out = corpus('asx')

    def shp(records, kind=5):
        body = b''
        for n, ring in enumerate(records, 1):
            if not ring:
                content = struct.pack('<i', 0)
            else:
                xs, ys = [p[0] for p in ring], [p[1] for p in ring]
                content = struct.pack('<i4d2ii', kind, min(xs), min(ys), max(xs), max(ys), 1,
                                      len(ring), 0)
                content += b''.join(struct.pack('<2d', *p) for p in ring)
            body += struct.pack('>2i', n, len(content) // 2) + content
        head = struct.pack('>7i', 9994, 0, 0, 0, 0, 0, (100 + len(body)) // 2)
        head += struct.pack('<2i8d', 1000, kind, 0, 0, 30, 10, 0, 0, 0, 0)
        return head + body

    def dbf(fields, rows):
        head = struct.pack('<4BIHH20x', 3, 124, 1, 1, len(rows), 32 + 32 * len(fields) + 1,
                           1 + sum(w for _, w in fields))
        for name, width in fields:
            head += struct.pack('<11sc4xB15x', name.encode(), b'C', width)
        head += b'\r'
        for row in rows:
            head += b' ' + b''.join(v.encode().ljust(w)[:w] for v, (_, w) in zip(row, fields))
        return head + b'\x1a'

    square = lambda x: [(x, 0), (x, 10), (x + 10, 10), (x + 10, 0), (x, 0)]
    shape = shp([square(0), [], square(20)])
    table = dbf([('UNIT', 8), ('LINK', 12)], [('Qa', 'a.txt'), ('Qx', ''), ('Qb', '')])
    themes = dbf([('KEY', 10), ('ITEM', 10), ('DESC', 10), ('COLOUR', 12), ('STYLE', 6)],
                 [('UNIT', 'Type', 'Fill', '', ''), ('UNIT', 'Title', 'Units', 'black', ''),
                  ('UNIT', 'Qa', 'Sand', 'red', ''), ('UNIT', 'Qb', 'Till', '2', '')])
    for path in sorted(glob.glob(os.path.join(DATA, 'asx', '*.asx'))):
        text = read(path).replace(b'units.shp', b'a.shp').replace(b'arcs.shp', b'a.shp')
        text = text.replace(b'units.dbf', b'a.dbf').replace(b'arcs.dbf', b'a.dbf')
        text = text.replace(b'themes.dbf', b't.dbf')
        put(out, os.path.basename(path), text + CUT + shape + CUT + table + CUT + themes)


def shape_themes():
    # Shape files: the first byte picks the storage by the fixture's extension. Theme tables:
    # each fixture with the colour and pattern tables they name.
    storage = {'.shp': 0, '.sh4': 1, '.shs': 1, '.sh2': 2, '.sh1': 3}
    out = corpus('shp')
    for path in sorted(glob.glob(os.path.join(DATA, 'shape', '*.sh?'))):
        ext = os.path.splitext(path)[1].lower()
        if ext in storage:
            put(out, os.path.basename(path), bytes([storage[ext]]) + read(path))
    out = corpus('theme')
    tables = os.path.join(DATA, 'theme')
    extra = CUT + read(os.path.join(tables, 'four.rgb')) + CUT + read(os.path.join(tables, 'three.pat'))
    for path in sorted(glob.glob(os.path.join(tables, '*.dbf'))):
        put(out, os.path.basename(path), read(path) + extra)


def stp():
    # The crossing-table fixtures of the stacked profiles: the good table and each damaged one.
    out = corpus('stp')
    for path in sorted(glob.glob(os.path.join(DATA, 'stp', '*.bob'))):
        put(out, os.path.basename(path), read(path))




def aob():
    # Object texts: one of each record kind, a geographic file, a symbol library's grammar in
    # an object file, and a text that includes the part after the cut.
    out = corpus('aob')
    styles = (b'#BeginStyleTable\n#PolyStyle unit 1 solid black red\n#PolyStyle f 1 dash blue none\n'
              b'#TextStyle t blue 2.5 0\n#PointStyle p Circle 0 red none 1 4 0 0 1\n'
              b'#PointStyle x lib.bsy:drill 0 red none 1 4 0 10 0.5\n#EndStyleTable\n')
    utm = b'#Projection proj=utm,ellps=clrk66,zone=15\n'
    put(out, 'records', styles + utm +
        b'#Title "all kinds"\n#Interpolate 10\n#BeginPolygon unit "[i]A1"\n0 0\n10 0\n10 10\n#Break\n'
        b'2 2\n3 2\n3 3\n#EndPolygon\n#Text t 1 2 4 "a b"\n#Text2 t 1 2 0 3 45 ~x\n'
        b'#Ellipse unit 5 5 4 2 0 180 0 e\n#Rectangle f 6 6 -10 -5 15\n#Point p 1 1 3 id\n'
        b'#RotPoint p 2 2 4 -90\n#BeginRotPoint x\n3 3 2 45\n#EndRotPoint\n#BeginPoint p\n4,4,5\n#EndPoint\n')
    put(out, 'geographic', styles +
        b'#Projection #LatLongDMS\n#Transform -1 1 0 0\n#Point p 47 15 30 93 30 15 1\n'
        b'#Projection #LongLat\n#BeginPolygon f\n93 0 0 47 0 0\n93 1 0 47 1 0\n#EndPolygon\n')
    put(out, 'include', b'#CaseSpecificStylenames\n#Include part.inc\n#Point p 1 2 3\n' + CUT +
        styles + utm)
    put(out, 'patterns', b'#BeginStyleTable\n#PolyStyle a 1 solid black red\n#BeginPatternTable\n'
        b'#BeginPattern dots\n10000000\n00000000\n00001000\n00000000\n10000000\n00000000\n'
        b'00001000\n00000000\n#EndPattern\n#EndPatternTable\n#EndStyleTable\n' + utm +
        b'#BeginPolygon a\n0 0\n1 0\n1 1\n#EndPolygon\n')
    put(out, 'errors', styles + utm + b'#BeginPolygon unit\n1 2\n#EndPolygon\n#Point nope 1 2 3\n\x00\n')
def bob():
    # The object-file fixtures as they are: every record kind, version 1, old layouts, damage.
    out = corpus('bob')
    for pattern in ('*.bob', '*.bsy'):
        for path in sorted(glob.glob(os.path.join(DATA, 'bob', pattern))):
            put(out, os.path.basename(path), read(path))


def grid_colours():
    # First byte: odd for ".CMY"; it also picks 2 + byte % 255 colours for the levels.
    out = corpus('grid_colours')
    put(out, 'palette16.rgb', b'\x0e' + b''.join(b'%d 0 %d\n' % (i * 16, 255 - i * 16) for i in range(16)))
    put(out, 'levels.lvl', b'\x0e' + b'!15 data levels for 16 colours for g.flt\n\n'
        + b''.join(b'%g\n' % (i * 2.5) for i in range(1, 16)))
    put(out, 'cmy.cmy', b'\x03' + b'; comment\n0 0 0\n255,255,255\n')
    put(out, 'unordered.lvl', b'\x02' + b'1 5 3\n')
    put(out, 'huge.lvl', b'\x02' + b'1e39 nan\n')


def grx():
    # The grid fixtures framed as one input: the description naming band.bin, then the band.
    out = corpus('grx')
    for path in sorted(glob.glob(os.path.join(DATA, 'grx', '*.grx'))):
        text = read(path).decode()
        band = text.split('FileName=')[1].split('\n')[0].strip()
        text = text.replace('FileName=' + band, 'FileName=band.bin')
        text = text.replace('Palette=sixteen.rgb', 'Palette=sixteen.rgb\nLegend=none')
        put(out, os.path.basename(path), text.encode() + CUT +
            read(os.path.join(DATA, 'grx', band)))
    put(out, 'no_range', b'[GridFile]\nFileName=band.bin\nGridStore=UR, col, 1, U, 2\n'
        b'GridSize=3, 2\nOrigin=100, 200\nCellSize=10, 10\nUndefined=0\nUTMZone=-20\n'
        b'[Display]\nPalette=sixteen.rgb\nLegend=none\n' + CUT + b'HH\x01\x02\x00\x03\x01\x02')


def stpspec():
    # The stacked-profile spec-file fixtures: the tool's form and each refused file.
    out = corpus('stpspec')
    for path in sorted(glob.glob(os.path.join(DATA, 'stpspec', '*.stp'))):
        put(out, os.path.basename(path), read(path))


def wav():
    # Sounds written by Python's wave module (8 and 16 bits, mono and stereo), a float one, one
    # with a chunk before its samples, and one cut short.
    import wave
    out = corpus('wav')
    for name, channels, width, rate in (('mono16.wav', 1, 2, 8000), ('stereo8.wav', 2, 1, 11025)):
        buf = io.BytesIO()
        with wave.open(buf, 'wb') as w:
            w.setnchannels(channels)
            w.setsampwidth(width)
            w.setframerate(rate)
            w.writeframes(bytes(range(64)))
        put(out, name, buf.getvalue())
    fmt = struct.pack('<4sIHHIIHH', b'fmt ', 16, 3, 1, 8000, 32000, 4, 32)
    samples = struct.pack('<8f', *[0.1 * i for i in range(8)])
    data = struct.pack('<4sI', b'data', len(samples)) + samples
    riff = lambda body: struct.pack('<4sI4s', b'RIFF', 4 + len(body), b'WAVE') + body
    put(out, 'float.wav', riff(fmt + data))
    put(out, 'list_chunk.wav', riff(fmt + struct.pack('<4sI3sx', b'LIST', 3, b'abc') + data))
    put(out, 'cut_short.wav', riff(fmt + data)[:40])


def pick_actions():
    # Action texts of the parser's cases, each with an information file: the aoi fixtures.
    out = corpus('pick_actions')
    texts = [b'A12', b'A12[i]A12', b'[I]a12@layer', b'[i]"B 7"', b'[p]photo[s]ding@x',
             b'[d]#5@sites', b'[d]Name smith', b'[e]mailto:a@b.org[r]ls -l[*]+roads.asx',
             b'abc[q]def[i', b'[i][H]@', b'[i]L1[i]FALSE']
    fixtures = sorted(glob.glob(os.path.join(DATA, 'aoi', '*.aoi')))
    for i, text in enumerate(texts):
        aoi = read(fixtures[i % len(fixtures)]) if fixtures else b''
        put(out, 'case%02d' % i, text + CUT + aoi)


if __name__ == '__main__':
    import sys
    dbf()
    bitmaps()
    palettes()
    patterns()
    ini()
    config()
    projections()
    options()
    copies(int(sys.argv[1], 0) if len(sys.argv) > 1 else 0x20000)  # the first window's handle
    rc()
    sld()
    asx()
    shape_themes()
    stp()
    aob()
    bob()
    grid_colours()
    grx()
    stpspec()
    wav()
    pick_actions()
