#!/usr/bin/env python3
"""Reads DXF files with an independent reader (ezdxf, Debian's python3-ezdxf).

  ezdxf_check.py export FILE.dxf SHAPES.txt [INSUNITS]
      A DXF export must load in ezdxf's strict mode and in its recover mode
      without an error, and hold one POLYLINE per line of SHAPES.txt (the
      vertex count, then "closed" or "open", in file order) on layer 0 with
      finite vertices; with INSUNITS, its header must name that unit.

  ezdxf_check.py extents EXTENTS.txt DIR
      Each line of EXTENTS.txt is a file name in DIR and the extents our
      reader found (x0 y0 x1 y1, drawing units); ezdxf's extents of the
      file's model space must agree within 0.5 % of the drawing's size.

Exit 0 when everything agrees; otherwise the differences are printed and
the exit status is 1.
"""
import math
import os
import sys

import ezdxf
from ezdxf import bbox, recover


def fail(message):
    print(message)
    sys.exit(1)


def check_export(path, shapes_path, insunits=None):
    try:
        doc = ezdxf.readfile(path)
    except ezdxf.DXFError as err:
        fail(f"{path}: ezdxf refuses it in strict mode: {err}")
    try:
        _, auditor = recover.readfile(path)
    except ezdxf.DXFError as err:
        fail(f"{path}: ezdxf refuses it in recover mode: {err}")
    if auditor.has_errors:
        fail(f"{path}: ezdxf's audit finds {len(auditor.errors)} errors: {auditor.errors[0]}")
    if doc.dxfversion != "AC1009":
        fail(f"{path}: read as {doc.dxfversion}, written as AC1009")
    if insunits is not None and doc.header.get("$INSUNITS") != int(insunits):
        fail(f"{path}: $INSUNITS is {doc.header.get('$INSUNITS')}, not {insunits}")
    ours = []
    with open(shapes_path, encoding="utf-8") as f:
        for line in f:
            if line.strip():
                count, closure = line.split()
                ours.append((int(count), closure == "closed"))
    if not ours:
        fail(f"{shapes_path} lists no polylines")
    theirs = list(doc.modelspace())
    if len(theirs) != len(ours):
        fail(f"ezdxf finds {len(theirs)} entities, ours {len(ours)}")
    for i, (e, (count, closed)) in enumerate(zip(theirs, ours), 1):
        at = f"entity {i}"
        if e.dxftype() != "POLYLINE":
            fail(f"{at} is a {e.dxftype()}")
        if e.dxf.layer != "0":
            fail(f"{at} is on layer {e.dxf.layer}")
        points = list(e.points())
        if len(points) != count:
            fail(f"{at} has {len(points)} vertices for ezdxf, ours {count}")
        if e.is_closed != closed:
            fail(f"{at} is {'closed' if e.is_closed else 'open'} for ezdxf only")
        if not all(math.isfinite(c) for p in points for c in p):
            fail(f"{at} has a vertex that is not finite")
    print(f"ezdxf: {path}: {len(theirs)} polylines agree")


def check_extents(extents_path, folder):
    problems = []
    lines = [l.split() for l in open(extents_path, encoding="utf-8") if l.strip()]
    for name, *box in lines:
        ours = [float(v) for v in box]
        doc = ezdxf.readfile(os.path.join(folder, name))
        ext = bbox.extents(doc.modelspace(), fast=False)
        theirs = [ext.extmin.x, ext.extmin.y, ext.extmax.x, ext.extmax.y]
        size = max(theirs[2] - theirs[0], theirs[3] - theirs[1], 1e-9)
        if any(abs(a - b) > 0.005 * size for a, b in zip(ours, theirs)):
            problems.append(f"{name}: extents ours {ours}, ezdxf {[round(v, 6) for v in theirs]}")
    for p in problems:
        print(p)
    if problems:
        sys.exit(1)
    print(f"ezdxf: {len(lines)} drawings agree in extents")


def main(argv):
    if len(argv) >= 3 and argv[0] == "export":
        check_export(*argv[1:4])
    elif len(argv) == 3 and argv[0] == "extents":
        check_extents(argv[1], argv[2])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
