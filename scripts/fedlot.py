#!/usr/bin/env python3
"""Writes a FED lot of a chosen size and the translation parameters for it.

The lot is a grid of square parcels (FED surface objects of one face, some with a hole, each
labelled with its number at an angle), one building per parcel (a surface labelled with its own
number), a boundary stone (point symbol with an orientation) at the corner of every fifth parcel,
and a relation from each building to its parcel. Written in the FED writer's line layouts, in the
C locale, without topology files.

With -t the parcels are the faces of one topology instead, as on real cadastral sheets: each side
between two parcels is one arc bounding both (its left and right faces), each courtyard a closed
arc, and each parcel's record is tied to its face by a representation link.

Files written into the output directory, for the base name B:
  B.ASC, B.RLT   the lot
  B1.TOP         with -t: the topology (nodes, arcs, faces and their links)
  B.par          parameters mapping every component (both translation directions)
  Bp.par         parameters mapping the parcels only (a partial mapping of the same exchange)

Usage: fedlot.py [-n PARCELS] [-o DIRECTORY] [-b BASE] [-t]
"""

import argparse
import math
import os
import sys

SIZE = 2000          # parcel side, in FED units (FMULT 100: 20 m)
ORIGIN = (100000, 200000)
DATES = "15-06-2020,08:30:00,16-06-2020,09:45:30;"

PARAMETERS = """\
* Translation parameters of a generated lot: parcels with a numbered label, a nature value and
* sometimes a hole; buildings with a numbered label and a kind value; boundary stones with an
* orientation; each building tied to its parcel.
GENERAL : DEBUT ;
FMULT : 100, ;
DIMCOORD : 2 ;
TCAR : 1, 250, 200, 50, "Normal" ;
ORI_SYMB : ORIENT ;
AUTEUR : "Norva" ;
DESTINA : "Essais" ;
INFO : "Lot genere" ;
NB_SE_TOPO : {topology} ;
SYSCOORD : MAP, "LAMB1", "m", 2, , , ;
C_MIN : 0, 0, ;
C_MAX : {xmax}, {ymax}, ;
GENERAL : FIN ;
TAVO : DEBUT ;
DONNEE : NUM, GRP, 5, 1 ;
DONNEE : NAT, NGR, , ;
{tavo}TAVO : FIN ;
EDIGEO : DEBUT ;
ATTRI : NUM_ATT, NUM_ID, "Numero", G, A, 8, , , , , ;
ATTRI : NAT_ATT, NAT_ID, "Nature", G, A, 4, , , , 1, ;
{edigeo}OBJET : PARCELLE, I_1_1_0, "Parcelle", ARE, {{ NUM_ATT, NAT_ATT }}, ;
EDIGEO : FIN ;
EQUIV : DEBUT ;
EQUIV_CO : PARCEL, PARCELLE, OBJ, {{ NUM, TAG, , , , NUM_ATT, TGP, , , , }}
                               {{ NAT, TAG, , , , NAT_ATT, TNG, , , , }} ;
{equiv}EQUIV : FIN ;
"""

OTHER_TAVO = """\
DONNEE : BNUM, GRP, 5, 1 ;
DONNEE : BTYP, NGR, , ;
COMPO : PARCEL, EDS, NUM, { NUM, NAT } ;
COMPO : BATI, EDS, BNUM, { BNUM, BTYP } ;
COMPO : BORNE, SYM, , ;
RELA : R_BATI, RLS, { BATI, PARCEL } ;
"""

OTHER_EDIGEO = """\
ATTRI : BNUM_ATT, BNUM_ID, "Numero de batiment", G, A, 8, , , , , ;
ATTRI : BTYP_ATT, BTYP_ID, "Type de batiment", G, A, 4, , , , 1, ;
ATTRI : ORIENT, ORIENT_ID, "Orientation", G, R, 12, 6, , , , ;
OBJET : BATIMENT, I_1_2_0, "Batiment", ARE, { BNUM_ATT, BTYP_ATT }, ;
OBJET : BORNE, E_4_1_0, "Borne", PCT, { ORIENT }, ;
RELSE : R_BATPAR, BATPAR_ID, "Sur la parcelle", G, 0, 0, { BATIMENT, 1, PARCELLE, 1 }, , ;
"""

OTHER_EQUIV = """\
EQUIV_CO : BATI, BATIMENT, OBJ, { BNUM, TAG, , , , BNUM_ATT, TGP, , , , }
                            { BTYP, TAG, , , , BTYP_ATT, TNG, , , , } ;
EQUIV_CO : BORNE, BORNE, , ;
EQUIV_RR : R_BATI, , , R_BATPAR, ;
"""

NATURES = ("AB", "BT", "J", "T")
KINDS = ("DUR", "LEG")


def section(out, ordinal, points, kind):
    out.append("1SEC%12d,%12d,\n" % (ordinal, len(points)))
    for x, y in points[:-1]:
        out.append("%12d,%12d,\n" % (x, y))
    x, y = points[-1]
    out.append("%12d,%12d,%12d,%12d;\n" % (x, y, kind, 0))


def rings(out, ring_list):
    """Rings of one face: each a section of type 510, the next joined by a 500 section."""
    ordinal = 0
    for i, ring in enumerate(ring_list):
        if i > 0:
            ordinal += 1
            section(out, ordinal, [ring_list[i - 1][-1], ring[0]], 500)
        ordinal += 1
        section(out, ordinal, ring, 510)


def label(out, name, text, x, y, angle):
    out.append("2%s,TL%d,%d,%d,%d,RC1,TC5,%s;\n" % (name, len(text), x, y, angle, text))


def value(out, name, text):
    out.append("2%s,NG%d,%s;\n" % (name, len(text), text))


def header(out, kind, number, component, name):
    out.append(";%s%12d,%s,%s;%s  ;\n" % (kind, number, component, name, DATES))


def grid(parcels):
    columns = max(1, int(math.isqrt(parcels)))
    rows = (parcels + columns - 1) // columns
    return columns, rows


def courtyard(x0, y0):
    """A courtyard, turning against the outline."""
    h = (x0 + 1200, y0 + 1200)
    return [h, (h[0], h[1] + 500), (h[0] + 500, h[1] + 500), (h[0] + 500, h[1]), h]


def write_topology(parcels, directory, base):
    """Parcels as faces 1 to n of one topology: the grid's sides are arcs shared by the parcels on
    either side (a horizontal arc runs west to east with the parcel above on its left, a vertical
    one south to north with the parcel to its west on its left); a parcel's courtyard is a closed
    arc with the parcel on its left. Returns nothing; the parcel of number p has face p + 1."""
    columns, rows = grid(parcels)

    def face(c, r):
        return r * columns + c + 1 if 0 <= c < columns and r >= 0 and r * columns + c < parcels else 0

    def corner(c, r):
        return (ORIGIN[0] + c * SIZE, ORIGIN[1] + r * SIZE)

    with open(os.path.join(directory, base + "1.TOP"), "w", encoding="latin-1", newline="\n") as top:
        top.write("*****\n")
        nodes = {}

        def node(point):
            if point not in nodes:
                nodes[point] = len(nodes) + 1
                top.write(";40%12d,N%d,%12d,%12d;%s\n" % (nodes[point], nodes[point], point[0],
                                                           point[1], DATES))
            return nodes[point]

        arcs = [0]

        def arc(points, left, right):
            arcs[0] += 1
            n = arcs[0]
            out = [";41%12d,A%d;%s\n" % (n, n, DATES)]
            section(out, 1, points, 0)
            out.append(";NOEUDINI,%12d,%12d;\n" % (n, node(points[0])))
            out.append(";NOEUDFIN,%12d,%12d;\n" % (n, node(points[-1])))
            if left:
                out.append(";FACGAUCH,%12d,%12d;\n" % (n, left))
            if right:
                out.append(";FACDROIT,%12d,%12d;\n" % (n, right))
            top.write("".join(out))

        for f in range(1, parcels + 1):
            top.write(";42%12d,F%d;%s\n" % (f, f, DATES))
        for r in range(rows + 1):
            # Row by row: the sides along the row's bottom, then the sides up from its corners.
            for c in range(columns):
                above, below = face(c, r), face(c, r - 1)
                if above or below:
                    a, b = corner(c, r), corner(c + 1, r)
                    # The middle vertex of the parcel's top side, as in the lot without topology.
                    arc([a, ((a[0] + b[0]) // 2, a[1]), b], above, below)
            for c in range(columns + 1):
                west, east = face(c - 1, r), face(c, r)
                if west or east:
                    arc([corner(c, r), corner(c, r + 1)], west, east)
        for p in range(0, parcels, 3):
            x0 = ORIGIN[0] + (p % columns) * SIZE
            y0 = ORIGIN[1] + (p // columns) * SIZE
            arc(courtyard(x0, y0), p + 1, 0)


def write_lot(parcels, directory, base, topology):
    columns, _ = grid(parcels)
    def create(extension):
        return open(os.path.join(directory, base + extension), "w", encoding="latin-1", newline="\n")

    with create(".ASC") as asc_file, create(".RLT") as rlt_file:
        asc_file.write("*****\n")
        number = 0
        represented = []
        for p in range(parcels):
            # One parcel at a time, so that a large lot never sits whole in memory.
            asc = []
            x0 = ORIGIN[0] + (p % columns) * SIZE
            y0 = ORIGIN[1] + (p // columns) * SIZE
            # Counter-clockwise outline with a vertex in the middle of its top side; in a topology
            # the bottom side is the top side of the parcel below, and has it too.
            outline = [(x0, y0), (x0 + SIZE, y0), (x0 + SIZE, y0 + SIZE), (x0 + SIZE // 2, y0 + SIZE),
                       (x0, y0 + SIZE), (x0, y0)]
            if topology:
                outline.insert(1, (x0 + SIZE // 2, y0))
            faces = [outline]
            if p % 3 == 0:
                faces.append(courtyard(x0, y0))
            number += 1
            parcel = number
            text = "P%06d" % (p + 1)
            header(asc, "9", parcel, "PARCEL", text)
            rings(asc, faces)
            if topology:
                represented.append(";REPRESPA,%12d,%12d;\n" % (parcel, p + 1))
            # Angles from -179.9 to 180.0 degrees, in tenths.
            label(asc, "NUM", text, x0 + 1000, y0 + 1000, (p * 137) % 3600 - 1799)
            value(asc, "NAT", NATURES[p % len(NATURES)])

            number += 1
            building = number
            btext = "B%06d" % (p + 1)
            bx, by = x0 + 200, y0 + 200
            header(asc, "9", building, "BATI", btext)
            rings(asc, [[(bx, by), (bx + 700, by), (bx + 700, by + 600), (bx, by + 600), (bx, by)]])
            label(asc, "BNUM", btext, bx + 350, by + 300, (p * 53) % 1800)
            value(asc, "BTYP", KINDS[p % len(KINDS)])
            rlt_file.write(";SPLRELAT,%16d,%16d,%16d,%-8s;\n" % (2, building, parcel, "R_BATI"))

            if p % 5 == 0:
                number += 1
                # No name: a symbol's name is its designated value, and stones have none.
                asc.append(";3%12d,BORNE, ,%12d,%12d,%12d;%s  ;\n"
                           % (number, x0, y0, (p * 71) % 3600 - 1799, DATES))
            asc_file.write("".join(asc))
        asc_file.write("FIN\n")
        rlt_file.write("FIN\n")
    if topology:
        with open(os.path.join(directory, base + "1.TOP"), "a", encoding="latin-1",
                  newline="\n") as top:
            top.write("".join(represented) + "FIN\n")


def write_parameters(parcels, directory, base, topology):
    columns, rows = grid(parcels)
    xmax = (ORIGIN[0] + columns * SIZE) // 100 + 1
    ymax = (ORIGIN[1] + rows * SIZE) // 100 + 1
    count = 1 if topology else 0
    full = PARAMETERS.format(xmax=xmax, ymax=ymax, tavo=OTHER_TAVO, edigeo=OTHER_EDIGEO,
                             equiv=OTHER_EQUIV, topology=count)
    only = PARAMETERS.format(xmax=xmax, ymax=ymax, tavo="COMPO : PARCEL, EDS, NUM, { NUM, NAT } ;\n",
                             edigeo="", equiv="", topology=count)
    for name, text in ((base + ".par", full), (base + "p.par", only)):
        with open(os.path.join(directory, name), "w", encoding="latin-1", newline="\n") as f:
            f.write(text)


class Parser(argparse.ArgumentParser):
    """Says what is wrong with the arguments in one line and exits 2."""

    def error(self, message):
        self.exit(2, "%s: %s\n" % (self.prog, message))


def main(argv):
    parser = Parser(description="Writes a generated FED lot and its parameters.")
    parser.add_argument("-n", "--parcels", type=int, default=100)
    parser.add_argument("-o", "--directory", default=".")
    parser.add_argument("-b", "--base", default="lot")
    parser.add_argument("-t", "--topology", action="store_true",
                        help="the parcels are the faces of one topology, sharing their sides")
    args = parser.parse_args(argv)
    if args.parcels < 1 or args.parcels > 10_000_000:
        parser.error("the number of parcels must lie between 1 and 10000000, not %d"
                     % args.parcels)
    if not args.base or os.sep in args.base:
        parser.error("the base name %r must be a plain file name" % args.base)
    try:
        os.makedirs(args.directory, exist_ok=True)
        if args.topology:
            write_topology(args.parcels, args.directory, args.base)
        write_lot(args.parcels, args.directory, args.base, args.topology)
        write_parameters(args.parcels, args.directory, args.base, args.topology)
    except OSError as error:
        parser.exit(1, "%s: cannot write into %s: %s\n"
                    % (parser.prog, args.directory, error.strerror or error))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
