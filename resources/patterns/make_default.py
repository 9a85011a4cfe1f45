#!/usr/bin/env python3
"""Writes default.pat, the program's default fill-pattern table: 52 records of 32 bytes, each
eight little-endian row words (low byte the pixels, a set bit a background pixel) and 16 zero
bytes. Run it from this folder after changing a row."""
import struct

ROWS = """
BB 11 BB FF EE 44 EE FF
FF EF EF 83 EF EF FF FF
5F BF F5 FB 5F BF F5 FB
BF 5F FB F5 BF 5F FB F5
77 AF DF FF EE F5 FB FF
DF AF 77 FF FB F5 EE FF
7D BB D7 EE 7D BB D7 EF
77 AB DD FF BB D5 EE FF
77 BB DD EE DD BB 77 EF
7F B7 DB BD 7B B7 DB FD
7F 3F 1F 0F F7 F3 F1 F0
FE FC F8 F0 EF CF 8F 0F
0F 8F CF EF F0 F8 FC FE
F0 F1 F3 F7 0F 1F 3F 7F
01 83 C7 EF FF FF FF FF
FF FF FF FF EF C7 83 01
EF C7 83 01 83 C7 EF FF
EF C7 AB 6D EF EF FF FF
FF FF EF EF EF AB C7 EF
FF DF BF 03 BF DF FF FF
FF FB FD C0 FD FB FF FF
0F 8F CF EF F7 F3 F1 F0
F0 F1 F3 F7 EF CF 8F 0F
00 E0 E3 E7 C7 CF 8F 0E
00 07 C7 E7 E3 F3 F1 70
8F 07 07 07 8F FF FF FF
8F 77 77 77 8F FF FF FF
0F 0F 0F 0F FF FF FF FF
0F 0F 0F 0F F0 F0 F0 F0
00 F3 F3 F3 00 3F 3F 3F
00 F7 F7 F7 00 7F 7F 7F
77 77 07 07 77 77 70 70
77 77 77 07 77 77 77 70
00 EF EF EF E0 FE FE FE
00 EF EF EF EE FE FE FE
0F 6F 6F 0F F0 F6 F6 F0
EF D7 BB 6D BB D7 EF FF
6E AD CB 00 E7 CB AD 6E
7D BB D7 EF 7D FB DF 7D
55 AA 55 AA 55 AA 55 AA
7F F7 FF BB EF FF BD FF
7F FB FF EF FE FF EF FF
7F FF EF FF FD FF EF FF
BF B1 1F B1 BF F1 1F F1
FF C7 FF F8 DF 8F DF F8
07 75 55 75 07 DF D8 DF
00 BF A0 AE A2 BE 80 FF
41 5D 55 55 45 7D 01 FF
0F EF 60 60 EF 0F FF FF
1C 1C 07 07 1C 1C 07 07
3C 3C 87 87 3C 3C 87 87
1E 0F 87 C3 E1 F0 78 3C
"""

with open("default.pat", "wb") as out:
    for line in ROWS.split("\n"):
        if line.strip():
            rows = [int(b, 16) for b in line.split()]
            assert len(rows) == 8
            out.write(struct.pack("<8H", *rows) + bytes(16))
