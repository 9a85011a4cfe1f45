#!/usr/bin/env python3
# Writes the expected-value tables of the projection engine tests from PROJ's cs2cs.
# Run once from this folder (python3 make_tables.py); the tests read the committed tables.
#
# Table format, one item a line:
#   # ...                 commentary
#   text <program text>   starts a section; a leading "+" means west-positive longitudes
#   oracle <PROJ string>  what cs2cs was given for the section
#   tolerance <m> <m>     forward and inverse tolerance in metres (the inverse's difference
#                         in degrees is taken on the ground, on a sphere of 6371 km)
#   fwd <lon> <lat> <x> <y>   the program's longitude convention, PROJ's x and y
#   inv <x> <y> <lon> <lat>   PROJ's inverse of (x, y), in the program's convention
#   fwd <lon> <lat> * *       a point PROJ reports outside the projection's domain: the
#   inv <x> <y> * *           engine must report it undefined as well
import math
import subprocess

ELLIPSOIDS = [  # program name, PROJ name, a, b
    ("clrk66", "clrk66", 6378206.4, 6356583.8),
    ("intl", "intl", 6378388.0, 6378388.0 * math.sqrt(0.9932773299776667)),
    ("grs80", "GRS80", 6378137.0, 6378137.0 * math.sqrt(0.9933056199770992)),
    ("wgs84", "WGS84", 6378137.0, 6378137.0 * math.sqrt(0.9933056200098587)),
]


def sphere_radius(name, a, b):
    return 6371204.0 if name == "clrk66" else (a + b) / 2


def cs2cs(src, dst, points, fmt):
    text = "".join("%.12g %.12g\n" % p for p in points)
    out = subprocess.run(["cs2cs", "-f", fmt] + src.split() + ["+to"] + dst.split(),
                         input=text, capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.splitlines():
        f = line.split()
        rows.append(None if f[0] == "*" else (float(f[0]), float(f[1])))
    return rows


def grid(lons, lats):
    return [(lo, la) for la in lats for lo in lons]


def frange(start, stop, step):
    n = int(round((stop - start) / step))
    return [start + i * step for i in range(n + 1)]


class Table:
    def __init__(self, path, commentary):
        self.out = open(path, "w")
        for line in commentary.strip("\n").splitlines():
            self.out.write("# " + line.strip() + "\n" if line.strip() else "#\n")

    def section(self, text, oracle, geo, points, tol_m, tol_deg, note=None, outside=()):
        """points go forward and their images back; outside holds (x, y) in metres that
        only go back (points off the map, which PROJ may report undefined)."""
        w = self.out.write
        w("\n")
        if note:
            for line in note.strip().splitlines():
                w("# " + line.strip() + "\n")
        w("text %s\noracle %s\ntolerance %g %g\n" % (text, oracle, tol_m, tol_deg))
        sign = -1 if text.startswith("+") else 1
        east = [(sign * lo, la) for lo, la in points]
        xy = cs2cs(geo, oracle, east, "%.6f")
        for (lo, la), p in zip(points, xy):
            if p is None:
                w("fwd %.10g %.10g * *\n" % (lo, la))
            else:
                w("fwd %.10g %.10g %.6f %.6f\n" % (lo, la, p[0], p[1]))
        xy = [p for p in xy if p is not None] + list(outside)
        back = cs2cs(oracle, geo, xy, "%.12f")
        for (x, y), q in zip(xy, back):
            if q is None:
                w("inv %.6f %.6f * *\n" % (x, y))
            else:
                w("inv %.6f %.6f %.12f %.12f\n" % (x, y, sign * q[0], q[1]))


def geo_ell(pname):
    return "+proj=longlat +ellps=%s" % pname


def geo_sphere(r):
    return "+proj=longlat +R=%.6f" % r


# Distances from the central meridian (degrees, both sides), out to 80, and latitudes, for the
# transverse Mercator tables; and the points past 80 degrees, where the projection reaches its
# edge (on the equator about 82 degrees out) but goes on round the poles.
TM_OFFSETS = [0, 1.5, 3, 6, 10, 20, 40, 60, 80]
TM_LATS = [-89.9, -75, -45, -10, 0, 10, 45, 75, 89.9]
TM_EDGE_OFFSETS = [81, 83, 85, 90, 120, 150, 180]
TM_EDGE_LATS = [0, 0.5, 2, 30, 70, -10]
# Map points past the projection's edge (about 2.62 times the rectifying radius east or west).
TM_OFF_MAP = [(17500000, 0), (-17500000, 5000000), (30000000, -3000000)]


def tm_points(centre, sign=1):
    """Longitudes in the program's convention (sign -1: west positive) around centre (east)."""
    lons = sorted({centre + s * d for d in TM_OFFSETS for s in (-1, 1)})
    return grid([sign * lo for lo in lons], TM_LATS)


def tm_edge_points(centre, sign=1):
    lons = [centre + s * d for d in TM_EDGE_OFFSETS for s in (-1, 1)]
    return grid([sign * lo for lo in lons], TM_EDGE_LATS)


def utm():
    t = Table("utm.txt", """
        UTM on the four ellipsoids against PROJ's default (exact) transverse Mercator, the
        same series in the third flattening, out to 80 degrees from the central meridian and
        round the poles beyond. Forward within 0.01 mm (measured: 0.7 micrometres, the tables'
        rounding); inverse within 0.1 mm (measured: 0.05 mm, PROJ's own inverse: it returns
        the forward's point to 0.05 mm, the engine's to 0.01 mm). Points PROJ reports outside
        the projection (the equator from about 82 degrees out, map points beyond its edge)
        must be undefined. Agreement is not accuracy near the singular points on the equator:
        there forward and inverse of both part by tens of metres at 80 degrees out.
        North zones are given with the program's leading "+" (west-positive longitudes),
        south zones east-positive.""")
    for name, pname, a, b in ELLIPSOIDS:
        t.section("+proj=utm,ellps=%s,zone=20" % name,
                  "+proj=utm +zone=20 +ellps=%s" % pname, geo_ell(pname),
                  tm_points(-63, -1) + tm_edge_points(-63, -1), 1e-5, 1e-4,
                  outside=[(x + 500000, y) for x, y in TM_OFF_MAP])
        t.section("proj=utm,ellps=%s,zone=-33" % name,
                  "+proj=utm +zone=33 +south +ellps=%s" % pname, geo_ell(pname),
                  tm_points(15) + tm_edge_points(15), 1e-5, 1e-4,
                  outside=[(x + 500000, y + 10000000) for x, y in TM_OFF_MAP])


def tmerc():
    t = Table("tmerc.txt", """
        Transverse Mercator on the four ellipsoids against PROJ's default (exact) transverse
        Mercator, the same series in the third flattening: out to 80 degrees from the central
        meridian and round the poles beyond, forward within 0.01 mm and inverse within 0.1 mm
        (measured as for UTM). Points PROJ reports outside the projection must be undefined.
        PROJ's spherical transverse Mercator is no oracle for a = b: it misplaces the equator
        by up to 0.3 m; the engine test checks that case against the closed form.""")
    for name, pname, a, b in ELLIPSOIDS:
        t.section("+proj=tmerc,ellps=%s,lon_0=75W,lat_0=30,k=0.9999,x_0=300000,y_0=100" % name,
                  "+proj=tmerc +ellps=%s +lon_0=-75 +lat_0=30 +k_0=0.9999 "
                  "+x_0=300000 +y_0=100" % pname, geo_ell(pname),
                  tm_points(-75, -1) + tm_edge_points(-75, -1), 1e-5, 1e-4,
                  outside=[(x + 300000, y) for x, y in TM_OFF_MAP])
        t.section("proj=tmerc,ellps=%s,lon_0=0,lat_0=45S" % name,
                  "+proj=tmerc +ellps=%s +lon_0=0 +lat_0=-45 +x_0=500000" % pname,
                  geo_ell(pname), tm_points(0), 1e-5, 1e-4,
                  "the default false easting of 500000, a southern origin latitude")
    t.section("proj=tmerc,a=6378137,b=6356752.314245,lon_0=9,lat_0=0",
              "+proj=tmerc +a=6378137 +b=6356752.314245 +lon_0=9 +x_0=500000",
              "+proj=longlat +a=6378137 +b=6356752.314245",
              grid(frange(6, 12, 1), frange(35, 70, 5)), 1e-5, 1e-4, "a and b given")


def stm():
    t = Table("stm.txt", """
        Spherical transverse Mercator against PROJ's +proj=tmerc on a sphere (+R): closed form
        on both sides, within 1 mm. The radius is the ellipsoid's sphere (6371204 m for
        clrk66, (a + b) / 2 for the others) and the program's default scale 0.926 is passed.""")
    for name, pname, a, b in ELLIPSOIDS:
        r = sphere_radius(name, a, b)
        t.section("+proj=stm,ellps=%s,lon_0=100W" % name,
                  "+proj=tmerc +approx +R=%.6f +k_0=0.926 +lon_0=-100" % r, geo_sphere(r),
                  grid(frange(70, 130, 15), frange(-60, 80, 20)), 0.001, 0.001)
    t.section("proj=stm,a=6370997,k=1,lon_0=30,x_0=100,y_0=-200",
              "+proj=tmerc +approx +R=6370997 +k_0=1 +lon_0=30 +x_0=100 +y_0=-200",
              geo_sphere(6370997), grid([20, 30, 50], [-40, 0, 40]), 0.001, 0.001,
              "a alone gives the radius; scale and false origin given")


def lcc():
    t = Table("lcc.txt", """
        Lambert conformal conic on the four ellipsoids against PROJ's lcc: closed form, within
        1 mm. A northern and a southern cone, equal standard parallels (n = sin lat_1), and
        scales k other than 1 (PROJ's +k_0).""")
    for name, pname, a, b in ELLIPSOIDS:
        t.section("+proj=lcc,ellps=%s,lon_0=95W,lat_0=40,lat_1=49,lat_2=77,x_0=1000000,y_0=200"
                  % name, "+proj=lcc +ellps=%s +lon_0=-95 +lat_0=40 +lat_1=49 +lat_2=77 "
                  "+x_0=1000000 +y_0=200" % pname, geo_ell(pname),
                  grid(frange(60, 140, 20), frange(20, 85, 13)), 0.001, 0.001)
        t.section("proj=lcc,ellps=%s,lon_0=135E,lat_0=-30,lat_1=-18,lat_2=-36" % name,
                  "+proj=lcc +ellps=%s +lon_0=135 +lat_0=-30 +lat_1=-18 +lat_2=-36" % pname,
                  geo_ell(pname), grid(frange(110, 160, 10), frange(-50, -5, 15)), 0.001, 0.001)
    t.section("proj=lcc,ellps=clrk66,lon_0=10,lat_0=45,lat_1=45,lat_2=45",
              "+proj=lcc +ellps=clrk66 +lon_0=10 +lat_0=45 +lat_1=45 +lat_2=45",
              geo_ell("clrk66"), grid([0, 10, 25], [30, 45, 60]), 0.001, 0.001)
    # A scale on the standard parallels: PROJ's +k_0 multiplies every radius.
    t.section("proj=lcc,ellps=grs80,lon_0=0,lat_1=0.5,lat_2=2,k=1.0000382",
              "+proj=lcc +ellps=GRS80 +lon_0=0 +lat_1=0.5 +lat_2=2 +k_0=1.0000382",
              geo_ell("GRS80"), [(2, 1)] + grid([-3, 0, 4], [-2, 0.5, 3]), 0.001, 0.001,
              "k scales the map: at (2, 1) degrees 9.5 m from the unscaled cone")
    t.section("+proj=lcc,ellps=clrk66,lon_0=95W,lat_0=40,lat_1=49,lat_2=77,k=0.9996,x_0=10",
              "+proj=lcc +ellps=clrk66 +lon_0=-95 +lat_0=40 +lat_1=49 +lat_2=77 +k_0=0.9996 "
              "+x_0=10", geo_ell("clrk66"), grid(frange(60, 140, 40), [20, 46, 85]), 0.001,
              0.001)


def laea():
    t = Table("laea.txt", """
        Lambert azimuthal equal-area on a sphere of radius a against PROJ's laea with +R; the
        program's centre latitude lat_1 is PROJ's lat_0. Oblique, polar and equatorial
        aspects; exact on both sides, within 1 mm.""")
    for name, pname, a, b in ELLIPSOIDS:
        t.section("+proj=laea,a=%.4f,lon_0=100W,lat_1=45,x_0=2000,y_0=-3000" % a,
                  "+proj=laea +R=%.4f +lat_0=45 +lon_0=-100 +x_0=2000 +y_0=-3000" % a,
                  geo_sphere(a), grid(frange(40, 160, 30), frange(-20, 85, 15)), 0.001, 0.001)
    t.section("proj=laea,a=6370997,lon_0=0,lat_1=90", "+proj=laea +R=6370997 +lat_0=90",
              geo_sphere(6370997), grid([-135, -45, 0, 90, 180], [10, 45, 80]), 0.001, 0.001)
    t.section("proj=laea,a=6370997,lon_0=0,lat_1=-90", "+proj=laea +R=6370997 +lat_0=-90",
              geo_sphere(6370997), grid([-135, 0, 90], [-10, -45, -80]), 0.001, 0.001)
    t.section("proj=laea,a=6370997,lon_0=20,lat_1=0", "+proj=laea +R=6370997 +lat_0=0 +lon_0=20",
              geo_sphere(6370997), grid([-40, 20, 80], [-60, 0, 60]), 0.001, 0.001)


def vandg():
    t = Table("vandg.txt", """
        Van der Grinten on the sphere against PROJ's vandg with +R: the same forward formulas
        and algebraic inverse, within 1 mm, on the equator and the central meridian too.""")
    for name, pname, a, b in ELLIPSOIDS:
        r = sphere_radius(name, a, b)
        t.section("+proj=vandg,ellps=%s,lon_0=90W" % name, "+proj=vandg +R=%.6f +lon_0=-90" % r,
                  geo_sphere(r), grid(frange(-30, 210, 40), frange(-80, 80, 20)), 0.001, 0.001)


def aeqd():
    t = Table("aeqd.txt", """
        Polar azimuthal equidistant on the four ellipsoids against PROJ's aeqd. The program
        takes the meridian distance from the series truncated at e to the sixth power, PROJ
        from a longer one: they differ by well under 1 mm.""")
    for name, pname, a, b in ELLIPSOIDS:
        t.section("+proj=aeqd,ellps=%s,lon_0=100W,lat_0=90" % name,
                  "+proj=aeqd +ellps=%s +lat_0=90 +lon_0=-100" % pname, geo_ell(pname),
                  grid(frange(-80, 280, 60), frange(0, 85, 17)), 0.001, 0.001)
        t.section("proj=aeqd,ellps=%s,lon_0=140E,lat_0=90S" % name,
                  "+proj=aeqd +ellps=%s +lat_0=-90 +lon_0=140" % pname, geo_ell(pname),
                  grid(frange(-160, 140, 60), frange(-85, -5, 20)), 0.001, 0.001)


def aea():
    t = Table("aea.txt", """
        Albers equal-area conic on the four ellipsoids against PROJ's aea: the same forward
        formulas within 1 mm. The program's inverse uses the authalic-latitude series (to e
        to the sixth power) where PROJ iterates: they differ by up to 1.6 mm, so the inverse
        is held to 2 mm.""")
    for name, pname, a, b in ELLIPSOIDS:
        t.section("+proj=aea,ellps=%s,lon_0=96W,lat_0=23,lat_1=29.5,lat_2=45.5,x_0=10,y_0=20"
                  % name, "+proj=aea +ellps=%s +lon_0=-96 +lat_0=23 +lat_1=29.5 +lat_2=45.5 "
                  "+x_0=10 +y_0=20" % pname, geo_ell(pname),
                  grid(frange(60, 130, 14), frange(10, 70, 15)), 0.001, 0.002)
        t.section("proj=aea,ellps=%s,lon_0=25E,lat_0=-25,lat_1=-20,lat_2=-35" % name,
                  "+proj=aea +ellps=%s +lon_0=25 +lat_0=-25 +lat_1=-20 +lat_2=-35" % pname,
                  geo_ell(pname), grid(frange(5, 45, 10), frange(-45, -5, 10)), 0.001, 0.002)


if __name__ == "__main__":
    for make in (utm, tmerc, stm, lcc, laea, vandg, aeqd, aea):
        make()
