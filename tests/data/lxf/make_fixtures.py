#!/usr/bin/env python3
"""Writes the compiler's fixtures: good.lxf, a small survey of two lines, and one file per
fault, each made from good.lxf by one change. Run from anywhere; writes beside itself."""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))

GOOD = """! A small survey for the compiler's tests
#LXFVersion
1 0
#Title
Test survey
#DataSource
tests
#FlownBy
nobody
#Comment
two lines
#DateCreated
2024 5 17 13 45 30
#Azimuth
180
#LineSpacing
200
#SampleTime
100
#NLine
2
#NVariable
4
#Projection
proj=utm ellps=clrk66 zone=14
#End

; the variables: X, Y, a field, a count sampled twice per record
#var_DataClass
X
Y
M
R
#var_Undefined
-99999.99
-99999.99
-99999.99
-1
#var_Ident
x
y
mag
count
#var_ShortName
Easting
Northing
Field
Count
#var_LongName
Easting (m)
Northing (m)
Total field
Counts
#var_Units
m
m
nT
counts
#var_SampleRate
1
1
1
2
#var_Transform
1 0
1 0
1 0
2 1
#End
#line_Name
007
#line_Npt
3
#line_GridLine
10
#line_Type
1
#line_TimeStart
2024 5 17 14 0 1234
#End
500000 500000 500000
6000000 6000100 6000200
55000.5 -99999.99 55010.25
1 2 3 4 5 6
#offset_GridLine
1000
#line_Name
T20
#line_Npt
3
#line_GridLine
20
#line_Type
2
#line_Azimuth
200
#line_TimeStart
2024 5 17 15 30 0
#End
-99999.99 500300 500300
-99999.99 6000250 6000100
55020 55030 -99999.99
-1 7 8 9 5 6
"""


def drop(keyword, values=1):
    """Removes a keyword line and the value lines after it."""
    def change(text):
        lines = text.split("\n")
        i = lines.index(keyword)
        del lines[i:i + 1 + values]
        return "\n".join(lines)
    return change


def replace(old, new, count=1):
    def change(text):
        assert old in text, old
        return text.replace(old, new, count)
    return change


FAULTS = {
    # header stops, in the order they are checked
    "missing_azimuth": lambda t: drop("#Projection")(drop("#Azimuth")(t)),
    "missing_sample_time": drop("#SampleTime"),
    "missing_line_spacing": drop("#LineSpacing"),
    "missing_nline": drop("#NLine"),
    "missing_nvariable": drop("#NVariable"),
    "missing_projection": drop("#Projection"),
    "invalid_azimuth": replace("#Azimuth\n180", "#Azimuth\n181"),
    "nvariable_1": replace("#NVariable\n4", "#NVariable\n1"),
    "geographic_projection": replace("proj=utm ellps=clrk66 zone=14", "longlat"),
    "nline_32768": replace("#NLine\n2", "#NLine\n32768"),
    "nvariable_32768": replace("#NVariable\n4", "#NVariable\n32768"),
    # variable stops
    "missing_var_undefined": drop("#var_Undefined", 4),
    "missing_var_ident": drop("#var_Ident", 4),
    "missing_var_short_name": drop("#var_ShortName", 4),
    "missing_var_long_name": drop("#var_LongName", 4),
    "missing_var_units": drop("#var_Units", 4),
    "feet": replace("nT\n", "feet\n"),
    "rate_32768": replace("1\n2\n#var_Transform", "1\n32768\n#var_Transform"),
    "rate_0": replace("1\n2\n#var_Transform", "1\n0\n#var_Transform"),
    "rate_2_x": replace("#var_SampleRate\n1", "#var_SampleRate\n2"),
    "variables_cut_short": replace("Field\nCount\n#var_LongName", "Field\n#var_LongName"),
    # line stops
    "missing_line_name": drop("#line_Name"),
    "missing_line_npt": drop("#line_Npt"),
    "missing_line_time": drop("#line_TimeStart"),
    "invalid_line_time": replace("2024 5 17 14 0 1234", "2024 13 17 14 0 1234"),
    "npt_0": replace("#line_Npt\n3", "#line_Npt\n0"),
    "npt_32768": replace("#line_Npt\n3", "#line_Npt\n32768"),
    # values
    "not_a_number": replace("55010.25", "55O10.25"),
    "values_cut_short": lambda t: t[:t.rindex("-1 7 8 9")],
    "long_line": replace("#Comment\ntwo lines", "#Comment\n" + "x" * 400),
}


def main():
    with open(os.path.join(HERE, "good.lxf"), "w", newline="\n") as f:
        f.write(GOOD)
    with open(os.path.join(HERE, "crlf.lxf"), "w", newline="\r\n") as f:
        f.write(GOOD)
    for name, change in FAULTS.items():
        with open(os.path.join(HERE, name + ".lxf"), "w", newline="\n") as f:
            f.write(change(GOOD))


if __name__ == "__main__":
    main()
