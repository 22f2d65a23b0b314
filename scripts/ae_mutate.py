#!/usr/bin/env python3
"""Mutation run of the FED to EDIGeO direction.

Writes a generated lot (scripts/fedlot.py) with a topology file that represents two of its parcels,
then translates it again and again, each time after a few random changes to its .ASC, .RLT or .TOP:
a byte changed, a line removed, doubled or swapped with the next, a number changed, or a change of
the model's kind: a component or data name replaced, a value given twice (the same or another), a
relation's end replaced, a REPRESPA line given twice. Each run must either exit 0 with an exchange
that GDAL reads as the lot holds it (but for the validity and area of a surface that a ring notice
of the error log names: it is written as it is, told), or exit non-zero with an error log that names
a line or a key. What the lot holds is read from the mutated files as the model maps them: each
parcel, building and stone of a mapped component, with its attribute values (a data name the
component does not map is left out; one given two values cannot be written whole) and its area (its
own rings, or the faces its REPRESPA links list, each once, from the arcs' sides); each
building-to-parcel relation once. Any other outcome is a violation; its lot is kept.

The relations are counted in the vector files of the exchange (GDAL reads no semantic
relation); everything else through ogr2ogr with the SQLite dialect.

Usage: ae_mutate.py [-n RUNS] [-s SEED] [-p PARCELS] [-b BUILD_DIR] [-k KEEP_DIR]
Prints one line per violation and a summary; exits 1 when any run violated the rule.
"""

import argparse
import csv
import io
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DATES = "01-01-2020,00:00:00,02-01-2020,00:00:00"

# What an error log must hold when a run fails: a FED line or a key of the lot.
NAMED = re.compile(rb"ligne \d+|Objet_-?\d+|[Oo]bjet FED -?\d+|<(Arc|Face|Noeud)_-?\d+>")


def section(points, kind=0):
    lines = ["1SEC%12d,%12d,\n" % (1, len(points))]
    lines += ["%12d,%12d,\n" % p for p in points[:-1]]
    lines.append("%12d,%12d,%12d,%12d;\n" % (points[-1] + (kind, 0)))
    return "".join(lines)


def square_outline(x0, y0, size=2000):
    return [(x0, y0), (x0 + size, y0), (x0 + size, y0 + size), (x0 + size // 2, y0 + size),
            (x0, y0 + size), (x0, y0)]


def topology():
    """Faces 21 (parcel 1, with its courtyard) and 22 (parcel 4), as fedlot.py draws them."""
    h = (101200, 201200)
    hole = [h, (h[0], h[1] + 500), (h[0] + 500, h[1] + 500), (h[0] + 500, h[1]), h]
    out = []
    for n, (x, y) in ((1, (100000, 200000)), (2, h), (3, (102000, 200000))):
        out.append(";40%12d,N%d,%12d,%12d;%s;\n" % (n, n, x, y, DATES))
    for n, points in ((11, square_outline(100000, 200000)), (12, hole),
                      (13, square_outline(102000, 200000))):
        out.append(";41%12d,A%d;%s;\n" % (n, n, DATES) + section(points))
    for n in (21, 22):
        out.append(";42%12d,F%d;%s;\n" % (n, n, DATES))
    for arc, node, face in ((11, 1, 21), (12, 2, 21), (13, 3, 22)):
        out.append(";NOEUDINI,%d,%d;\n;NOEUDFIN,%d,%d;\n;FACGAUCH,%d,%d;\n;FACDROIT,%d,0;\n"
                   % (arc, node, arc, node, arc, face, arc))
    out.append(";REPRESPA,1,21;\n;REPRESPA,4,22;\nFIN\n")
    return "".join(out)


def write_base(directory, parcels):
    subprocess.run([sys.executable, os.path.join(HERE, "fedlot.py"), "-n", str(parcels), "-o",
                    directory, "-b", "LOT"], check=True)
    par = os.path.join(directory, "LOT.par")
    with open(par, encoding="latin-1") as f:
        text = f.read().replace("NB_SE_TOPO : 0 ;", "NB_SE_TOPO : 1 ;")
    with open(par, "w", encoding="latin-1", newline="\n") as f:
        f.write(text)
    with open(os.path.join(directory, "LOT1.TOP"), "w", encoding="latin-1", newline="\n") as f:
        f.write(topology())


NUMBER = re.compile(rb"-?\d+")


def mutate(data, rng):
    """One random change to the bytes of a file."""
    lines = data.split(b"\n")
    choice = rng.random()
    if choice < 0.25 and data:
        i = rng.randrange(len(data))
        return data[:i] + bytes([rng.choice(b"0123456789,;- ABZ\t*\xe9\xff" + bytes([rng.randrange(256)]))]) + data[i + 1:]
    if choice < 0.55 and len(lines) > 1:
        i = rng.randrange(len(lines) - 1)
        how = rng.randrange(3)
        if how == 0:
            del lines[i]
        elif how == 1:
            lines.insert(i, lines[i])
        else:
            lines[i], lines[i + 1] = lines[i + 1], lines[i]
        return b"\n".join(lines)
    numbers = list(NUMBER.finditer(data))
    if not numbers:
        return data
    m = rng.choice(numbers)
    value = int(m.group())
    new = rng.choice([value + 1, value - 1, value + rng.randrange(2, 50), 0, -value,
                      rng.randrange(1, 30), value * 10, 2**31 + value])
    return data[:m.start()] + str(new).encode() + data[m.end():]


COMPONENTS = [b"PARCEL", b"BATI", b"BORNE", b"PARCEX", b"ROUTE"]
DATA_NAMES = [b"NUM", b"NAT", b"BNUM", b"BTYP", b"NAX", b"2147483648NAT"]
REPR_LINE = re.compile(rb"^2(\w+),")
RELATION_LINE = re.compile(rb"^;SPLRELAT,\s*2,\s*(-?\d+)(\s*[,;]\s*)(-?\d+)")


def mutate_model(name, data, rng):
    """One change that keeps the file well formed and its references whole but may not fit the
    model: a component or data name, a value given twice, a relation's end, a REPRESPA line
    given twice."""
    lines = data.split(b"\n")
    picks = []
    if name == "LOT.ASC":
        picks = [i for i, line in enumerate(lines) if HEADER.match(line) or REPR_LINE.match(line)]
    elif name == "LOT.RLT":
        picks = [i for i, line in enumerate(lines) if RELATION_LINE.match(line)]
    else:
        picks = [i for i, line in enumerate(lines) if line.startswith(b";REPRESPA,")]
    if not picks:
        return data
    i = rng.choice(picks)
    line = lines[i]
    if name == "LOT1.TOP":
        lines.insert(i + rng.randrange(2), line)
    elif name == "LOT.RLT":
        m = RELATION_LINE.match(line)
        how = rng.randrange(3)
        if how == 0:
            lines.insert(i + 1, line)
        else:
            # Another object of the relations: a parcel, a building, or an end of its own.
            ends = [int(e.group(k)) for e in map(RELATION_LINE.match, lines) if e for k in (1, 3)]
            other = rng.choice(ends)
            at = m.span(1) if how == 1 else m.span(3)
            lines[i] = line[:at[0]] + str(other).encode() + line[at[1]:]
    elif HEADER.match(line):
        m = HEADER.match(line)
        lines[i] = line[:m.start(3)] + rng.choice(COMPONENTS) + line[m.end(3):]
    else:
        m = REPR_LINE.match(line)
        how = rng.randrange(3)
        if how == 0:
            lines[i] = line[:m.start(1)] + rng.choice(DATA_NAMES) + line[m.end(1):]
        elif how == 1:
            lines.insert(i + 1, line)
        else:
            # The same data name once more, with another text.
            cut = line.rfind(b",")
            lines.insert(i + 1, line[:cut + 1] + rng.choice([b"AB", b"BT", b"P000099", b"DUR"]) + b";")
    return b"\n".join(lines)


HEADER = re.compile(rb"^;([3569])[ \t]*(-?\d+),([^,;]*),")
# A relation record: its numbers end with "," or ";" alike, blanks and one newline may stand
# between them.
RELATION = re.compile(rb"^;SPLRELAT,\s*2,\s*(-?\d+)\s*[,;]\s*(-?\d+)\s*[,;]\s*([^;,]*?)\s*;\s*$")

# What the model maps: component -> (layer, {data name: column}).
MODEL = {
    (b"9", b"PARCEL"): ("PARCELLE", {b"NUM": "NUM_ID", b"NAT": "NAT_ID"}),
    (b"9", b"BATI"): ("BATIMENT", {b"BNUM": "BNUM_ID", b"BTYP": "BTYP_ID"}),
    (b"3", b"BORNE"): ("BORNE", {}),
}
CONFLICT = "<two values>"


def records(data):
    """The records of a FED file as lists of lines, cut at each ";" that opens a line, up to
    the FIN line."""
    out = []
    for line in data.split(b"\n"):
        if line.rstrip(b"\r") == b"FIN":
            break
        if line.startswith(b";") or not out:
            out.append([line])
        else:
            out[-1].append(line)
    return out


def ring_area2(points):
    return sum(p[0] * q[1] - q[0] * p[1] for p, q in zip(points, points[1:]))


def inside(point, ring):
    x, y = point
    result = False
    for (x1, y1), (x2, y2) in zip(ring, ring[1:]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            result = not result
    return result


def own_area(lines):
    """The area of an object's own rings, in FED units squared: rings found by containment in
    the largest, as GDAL assembles them. None when its sections cannot be read here."""
    sections = []
    for line in lines[1:]:
        if line.startswith(b"1SEC"):
            sections.append([[], 0])
        elif line.startswith(b"2"):
            break
        elif sections:
            numbers = [int(n) for n in NUMBER.findall(line)]
            if len(numbers) < 2:
                return None
            sections[-1][0].append((numbers[0], numbers[1]))
            if line.rstrip().endswith(b";") and len(numbers) >= 3:
                sections[-1][1] = numbers[2]
    rings, current = [], []
    for points, kind in sections:
        if kind == 500:
            continue
        current += points if not current or points[:1] != current[-1:] else points[1:]
        if len(current) > 1 and current[0] == current[-1]:
            rings.append(current)
            current = []
    if current or not rings:
        return None
    rings.sort(key=lambda r: -abs(ring_area2(r)))
    outer = rings[0]
    area = abs(ring_area2(outer))
    for ring in rings[1:]:
        area += -abs(ring_area2(ring)) if inside(ring[0], outer) else abs(ring_area2(ring))
    return area / 2


def topology_areas(top):
    """Each object's area from the faces its REPRESPA links list, each face once: twice a face's
    area is the sum of the shoelace terms of the arcs with the face on their left less those
    with the face on their right."""
    arcs, left, right, represented = {}, {}, {}, {}
    for record in records(top):
        head = record[0]
        numbers = [int(n) for n in NUMBER.findall(b" ".join(record))]
        if head.startswith(b";41"):
            points = [tuple(int(n) for n in NUMBER.findall(l)[:2]) for l in record[2:]]
            arcs[numbers[1]] = ring_area2(points)
        elif head.startswith(b";FACGAUCH") and len(numbers) >= 2:
            left.setdefault(numbers[1], []).append(numbers[0])
        elif head.startswith(b";FACDROIT") and len(numbers) >= 2:
            right.setdefault(numbers[1], []).append(numbers[0])
        elif head.startswith(b";REPRESPA") and len(numbers) >= 2:
            represented.setdefault(numbers[0], set()).update(numbers[1:])
    areas = {}
    for key, faces in represented.items():
        total = 0
        for face in faces:
            total += sum(arcs.get(a, 0) for a in left.get(face, []))
            total -= sum(arcs.get(a, 0) for a in right.get(face, []))
        areas[key] = abs(total) / 2
    return areas


def expected(asc, rlt, top):
    """What the lot holds as the model maps it: objects by identifier, each with its layer,
    its values by column and its area (m2, None for a stone), and the relation elements."""
    by_face = topology_areas(top)
    objects, kinds, keys = {}, {}, set()
    for record in records(asc):
        m = HEADER.match(record[0])
        if not m:
            continue
        kind, key, component = m.group(1), int(m.group(2)), m.group(3).strip()
        if key in keys:
            continue  # a key used twice: the later record is not the lot's
        keys.add(key)
        kinds[key] = component
        if (kind, component) not in MODEL:
            continue
        layer, columns = MODEL[(kind, component)]
        values = {}
        for line in record[1:]:
            r = re.match(rb"^2(\w+),(\w+?)\d*,(.*);\s*$", line)
            if not r or r.group(1) not in columns:
                continue
            column = columns[r.group(1)]
            text = r.group(3).split(b",")[-1].decode("latin-1")
            values[column] = text if values.get(column, text) == text else CONFLICT
        if layer == "BORNE":
            area = None
        elif key in by_face:
            area = by_face[key] / 10000
        else:
            own = own_area(record)
            area = None if own is None else own / 10000
        objects["Objet_%d" % key] = (layer, values, area)
    relations = set()
    for record in records(rlt):
        m = RELATION.match(b" ".join(l.strip() for l in record))
        if not m:
            continue
        a, b, name = int(m.group(1)), int(m.group(2)), m.group(3).strip()
        if a != b and {kinds.get(a), kinds.get(b)} == {b"BATI", b"PARCEL"} and \
                name in (b"", b"R_BATI"):
            relations.add((a, b))
    return objects, len(relations)


LAYERS = {"PARCELLE": ("NUM_ID", "NAT_ID"), "BATIMENT": ("BNUM_ID", "BTYP_ID"), "BORNE": ()}


def gdal_reading(directory):
    """The exchange as GDAL reads it, in the shape of expected()."""
    objects = {}
    for layer, columns in LAYERS.items():
        geometry = ", ST_Area(GEOMETRY), ST_IsValid(GEOMETRY)" if columns else ""
        sql = "SELECT OBJECT_RID%s%s FROM %s" % ("".join(", " + c for c in columns), geometry,
                                                  layer)
        out = subprocess.run(["ogr2ogr", "-f", "CSV", "/vsistdout/", "EDIGEOE1.THF", "-dialect",
                              "SQLite", "-sql", sql], cwd=directory,
                             capture_output=True).stdout.decode("latin-1")
        for row in list(csv.reader(io.StringIO(out)))[1:]:
            values = {c: v for c, v in zip(columns, row[1:]) if v != ""}
            area = float(row[len(columns) + 1]) if columns and row[len(columns) + 1] else None
            valid = not columns or row[len(columns) + 2] == "1"
            objects[row[0]] = (layer, values, area, valid)
    relations = 0
    for name in os.listdir(directory):
        if name.endswith(".VEC"):
            with open(os.path.join(directory, name), "rb") as f:
                relations += len(re.findall(rb"RIDSA\d+:Rel_R_BATPAR_", f.read()))
    return objects, relations


def differences(want, got):
    """What GDAL reads otherwise than the lot holds, as text; empty when nothing."""
    (objects, relations), (read, read_relations) = want, got
    out = []
    for rid in sorted(set(objects) | set(read)):
        if rid not in read:
            out.append("%s missing" % rid)
            continue
        if rid not in objects:
            out.append("%s not in the lot" % rid)
            continue
        layer, values, area = objects[rid]
        got_layer, got_values, got_area, valid = read[rid]
        if layer != got_layer:
            out.append("%s in %s, not %s" % (rid, got_layer, layer))
        if values != got_values:
            out.append("%s values %s, lot %s" % (rid, got_values, values))
        if not valid:
            out.append("%s invalid" % rid)
        if area is not None and (got_area is None or abs(got_area - area) > 1e-6 * max(1, area)):
            out.append("%s area %s, lot %s" % (rid, got_area, area))
    if relations != read_relations:
        out.append("relations %d, lot %d" % (read_relations, relations))
    return out


# A ring notice: the object is written though its rings are invalid, or with a ring that the
# geometry places otherwise than the lot's sides say; GDAL may then read it invalid or with
# another area than those sides give.
TOLD = re.compile(rb"^Objet <(Objet_-?\d+)>[^\n]*: (contour invalide|l'anneau |le c\xf4t\xe9 d\xe9clar\xe9)",
                  re.M)


def untold(found, log):
    """The differences of validity or area that no ring notice of the error log names."""
    told = {m.group(1).decode() for m in TOLD.finditer(log)}
    return [p for p in found
            if not (p.split(" ")[0] in told and (p.endswith(" invalid") or " area " in p))]


class Parser(argparse.ArgumentParser):
    """Says what is wrong with the arguments in one line and exits 2."""

    def error(self, message):
        self.exit(2, "%s: %s\n" % (self.prog, message))


def main(argv):
    parser = Parser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", "--runs", type=int, default=100)
    parser.add_argument("-s", "--seed", type=int, default=1)
    parser.add_argument("-p", "--parcels", type=int, default=6)
    parser.add_argument("-b", "--build", default=os.path.join(ROOT, "build-asan"))
    parser.add_argument("-k", "--keep", default="ae_mutate_violations")
    args = parser.parse_args(argv)
    if args.runs < 0:
        parser.error("the number of runs must not be negative, not %d" % args.runs)
    if args.parcels < 1:
        parser.error("the number of parcels must be at least 1, not %d" % args.parcels)
    nvt = os.path.abspath(os.path.join(args.build, "translator", "nvt_edigeo"))
    if not os.access(nvt, os.X_OK):
        parser.error("no translator to run in the build folder %s (%s is missing)"
                     % (args.build, nvt))
    made_keep = not os.path.isdir(args.keep)
    try:
        os.makedirs(args.keep, exist_ok=True)
    except OSError as error:
        parser.error("cannot create the folder %s: %s" % (args.keep, error.strerror or error))
    env = dict(os.environ, TAVO_ADM=os.path.join(ROOT, "adm"),
               ASAN_OPTIONS="detect_leaks=1:abort_on_error=1")
    rng = random.Random(args.seed)
    base = tempfile.mkdtemp(prefix="ae_mutate_")
    work = os.path.join(base, "run")
    write_base(base, args.parcels)
    names = ["LOT.ASC", "LOT.RLT", "LOT1.TOP"]
    originals = {n: open(os.path.join(base, n), "rb").read() for n in names}
    complete = told = named = violations = geometric = 0
    for run in range(args.runs):
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        files = dict(originals)
        for _ in range(rng.randint(1, 3)):
            target = rng.choices(names, weights=(6, 2, 2))[0]
            change = mutate_model if rng.random() < 0.4 else (lambda n, d, r: mutate(d, r))
            files[target] = change(target, files[target], rng)
        for n, data in files.items():
            with open(os.path.join(work, n), "wb") as f:
                f.write(data)
        shutil.copy(os.path.join(base, "LOT.par"), work)
        status = subprocess.run([nvt, "-s", "AE", "-p", "LOT", "-e", "E1", "-l", "LOT001", "-a",
                                 "LOT"], cwd=work, env=env, capture_output=True).returncode
        problem = None
        with open(os.path.join(work, "E1_echange.err"), "rb") as f:
            log = f.read()
        if status == 0:
            found = differences(expected(files["LOT.ASC"], files["LOT.RLT"], files["LOT1.TOP"]),
                                gdal_reading(work))
            left = untold(found, log)
            if not found:
                complete += 1
            elif not left:
                told += 1
            else:
                problem = "exit 0, GDAL reads otherwise than the lot: " + "; ".join(left)
                if all(p.endswith(" invalid") or " area " in p for p in left):
                    geometric += 1
        else:
            if status == 255 and NAMED.search(log):
                named += 1
            else:
                problem = "exit %d, error log naming no line or key" % status
        if problem:
            violations += 1
            kept = os.path.join(args.keep, "run%d" % run)
            shutil.rmtree(kept, ignore_errors=True)
            shutil.copytree(work, kept)
            print("run %d: %s (kept in %s)" % (run, problem, kept))
    shutil.rmtree(base, ignore_errors=True)
    if made_keep and not violations:
        os.rmdir(args.keep)
    print("runs %d: exit 0 and complete per GDAL %d, exit 0 with a ring notice for each surface "
          "GDAL reads otherwise %d, failed naming a line or key %d, violations %d (%d only in "
          "areas or validity)" % (args.runs, complete, told, named, violations, geometric))
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
