#!/usr/bin/env python3
"""Mutation run of the FED to EDIGeO direction.

Writes a generated lot (scripts/fedlot.py) with a topology file that represents two of its
parcels, then translates it again and again, each time after a few random changes to its .ASC,
.RLT or .TOP: a byte changed, a line removed, doubled or swapped with the next, or a number
changed. Each run must either exit 0 with an exchange that holds, per GDAL, as many parcels,
buildings and stones as the mutated lot has object records of them, and as many
building-to-parcel relations as it has relation records joining such objects; or exit non-zero
with an error log that names a line or a key. Any other outcome is a violation; its lot is kept.

The relations are counted in the spatial subset of the exchange (GDAL reads no semantic
relation); everything else through ogrinfo.

Usage: ae_mutate.py [-n RUNS] [-s SEED] [-p PARCELS] [-b BUILD_DIR] [-k KEEP_DIR]
Prints one line per violation and a summary; exits 1 when any run violated the rule.
"""

import argparse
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


HEADER = re.compile(rb"^;([3569]) *(-?\d+),([^,;]*),")
RELATION = re.compile(rb"^;SPLRELAT,\s*2,\s*(-?\d+),\s*(-?\d+),\s*([^;]*);\s*$")


def expected_counts(asc, rlt):
    """Objects and relations the lot holds, by what its records say."""
    kinds = {}
    keys = set()
    for line in asc.split(b"\n"):
        m = HEADER.match(line)
        if not m:
            continue
        kind, key, component = m.group(1), int(m.group(2)), m.group(3).strip()
        if key in keys:
            continue  # a key used twice: the later record is not the lot's
        keys.add(key)
        kinds[key] = (kind, component)
    layers = {"PARCELLE": 0, "BATIMENT": 0, "BORNE": 0}
    for kind, component in kinds.values():
        if kind == b"9" and component == b"PARCEL":
            layers["PARCELLE"] += 1
        elif kind == b"9" and component == b"BATI":
            layers["BATIMENT"] += 1
        elif kind == b"3" and component == b"BORNE":
            layers["BORNE"] += 1
    relations = 0
    for line in rlt.split(b"\n"):
        m = RELATION.match(line)
        if not m:
            continue
        a, b, name = int(m.group(1)), int(m.group(2)), m.group(3).strip()
        ends = {kinds.get(a, (None, None))[1], kinds.get(b, (None, None))[1]}
        if ends == {b"BATI", b"PARCEL"} and name in (b"", b"R_BATI"):
            relations += 1
    return layers, relations


def gdal_counts(directory):
    out = subprocess.run(["ogrinfo", "-ro", "-so", "-al", "EDIGEOE1.THF"], cwd=directory,
                         capture_output=True).stdout.decode("latin-1")
    layers = {"PARCELLE": 0, "BATIMENT": 0, "BORNE": 0}
    name = None
    for line in out.splitlines():
        if line.startswith("Layer name: "):
            name = line[len("Layer name: "):].strip()
        elif line.startswith("Feature Count: ") and name in layers:
            layers[name] = int(line[len("Feature Count: "):])
    relations = 0
    spatial = os.path.join(directory, "LOT0010S.VEC")
    if os.path.exists(spatial):
        with open(spatial, "rb") as f:
            relations = len(re.findall(rb"RIDSA\d+:Rel_R_BATPAR_", f.read()))
    return layers, relations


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
    complete = named = violations = 0
    for run in range(args.runs):
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        files = dict(originals)
        for _ in range(rng.randint(1, 3)):
            target = rng.choices(names, weights=(6, 2, 2))[0]
            files[target] = mutate(files[target], rng)
        for n, data in files.items():
            with open(os.path.join(work, n), "wb") as f:
                f.write(data)
        shutil.copy(os.path.join(base, "LOT.par"), work)
        status = subprocess.run([nvt, "-s", "AE", "-p", "LOT", "-e", "E1", "-l", "LOT001", "-a",
                                 "LOT"], cwd=work, env=env, capture_output=True).returncode
        problem = None
        if status == 0:
            want = expected_counts(files["LOT.ASC"], files["LOT.RLT"])
            got = gdal_counts(work)
            if got == want:
                complete += 1
            else:
                problem = "exit 0, GDAL %s, lot %s" % (got, want)
        else:
            with open(os.path.join(work, "E1_echange.err"), "rb") as f:
                log = f.read()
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
    print("runs %d: exit 0 and complete per GDAL %d, failed naming a line or key %d, "
          "violations %d" % (args.runs, complete, named, violations))
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
