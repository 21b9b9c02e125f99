#!/usr/bin/env python3
"""Reads udev rules files the way udev does, line by line, without udevadm.

Every rule line must be comma-separated pairs KEY[{attr}] OP "value" with a
key udev knows, an operator that key takes (matches: == and !=; assignments:
=, +=, -= and :=), a double-quoted value, at least one match and at least one
assignment. Comments and blank lines pass. Prints each problem as
FILE:LINE: text and exits 1 when there is any.

  check.py FILE...      check rules files
  check.py --self-test  check the checker against lines it must accept or refuse
"""
import re
import sys

MATCH_ONLY = {"ACTION", "DEVPATH", "KERNEL", "KERNELS", "SUBSYSTEM", "SUBSYSTEMS", "DRIVER", "DRIVERS",
              "ATTRS", "TAGS", "TEST", "PROGRAM", "RESULT", "CONST"}
ASSIGN_ONLY = {"OWNER", "GROUP", "MODE", "SECLABEL", "RUN", "LABEL", "GOTO", "IMPORT", "OPTIONS"}
BOTH = {"NAME", "SYMLINK", "ATTR", "SYSCTL", "ENV", "TAG"}
WITH_ATTR = {"ATTR", "ATTRS", "SYSCTL", "ENV", "CONST", "TEST", "RUN", "IMPORT", "SECLABEL"}
NEEDS_ATTR = {"ATTR", "ATTRS", "SYSCTL", "ENV", "CONST", "SECLABEL"}

PAIR = re.compile(r'\s*([A-Z]+)(?:\{([^{}"]+)\})?\s*(==|!=|\+=|-=|:=|=)\s*"((?:[^"\\]|\\.)*)"\s*')


def problems_of(line):
    """The problems of one rule line (no comment, not blank)."""
    found, pos, matches, assigns = [], 0, 0, 0
    while pos < len(line):
        m = PAIR.match(line, pos)
        if not m:
            return found + [f"cannot read a KEY OP \"value\" pair at column {pos + 1}: {line[pos:pos + 30]!r}"]
        key, attr, op, _ = m.groups()
        if key not in MATCH_ONLY | ASSIGN_ONLY | BOTH:
            found.append(f"unknown key {key}")
        elif attr is None and key in NEEDS_ATTR:
            found.append(f"{key} needs an attribute in braces")
        elif attr is not None and key not in WITH_ATTR:
            found.append(f"{key} takes no attribute")
        elif op in ("==", "!="):
            if key in ASSIGN_ONLY:
                found.append(f"{key} cannot be matched")
            matches += 1
        else:
            if key in MATCH_ONLY:
                found.append(f"{key} cannot be assigned")
            assigns += 1
        pos = m.end()
        if pos < len(line):
            if line[pos] != ",":
                found.append(f"a comma must follow the pair ending at column {pos}")
                return found
            pos += 1
            if not line[pos:].strip():
                found.append("a comma ends the line")
                return found
    if not matches:
        found.append("no match key: the rule would apply to every device")
    if not assigns:
        found.append("no assignment: the rule does nothing")
    return found


def check_text(text, name):
    out = []
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        if raw.endswith("\\"):
            out.append(f"{name}:{number}: continued lines are not used here")
            continue
        out += [f"{name}:{number}: {p}" for p in problems_of(line)]
    return out


SELF_TEST = [
    ('SUBSYSTEM=="usb", ENV{DEVTYPE}=="usb_device", ATTR{idVendor}=="0483", TAG+="uaccess"', True),
    ('SUBSYSTEM=="usbmisc", KERNEL=="lp[0-9]*", ATTRS{idProduct}=="5750", TAG+="uaccess"', True),
    ('KERNEL=="ttyUSB*", GROUP="dialout", MODE="0660"', True),
    ('SUBSYSTEMS=="usb", ATRS{idVendor}=="0483", TAG+="uaccess"', False),   # misspelt key
    ('SUBSYSTEM=="usb", TAG=="uaccess"', False),                           # a match where an assignment was meant
    ('SUBSYSTEM="usb", TAG+="uaccess"', False),                            # SUBSYSTEM cannot be assigned
    ('SUBSYSTEM=="usb" TAG+="uaccess"', False),                            # missing comma
    ('SUBSYSTEM=="usb", TAG+=uaccess', False),                             # unquoted value
    ('SUBSYSTEM=="usb", TAG+="uaccess",', False),                          # trailing comma
    ('TAG+="uaccess"', False),                                             # no match: every device
    ('ATTR=="x", TAG+="uaccess"', False),                                  # ATTR without its attribute
    ('SUBSYSTEM=="usb", MODE=="0666"', False),                             # MODE cannot be matched
]


def self_test():
    failed = 0
    for line, good in SELF_TEST:
        got = not problems_of(line)
        if got != good:
            failed += 1
            print(f"self-test: {'refused' if good else 'accepted'}: {line} {problems_of(line)}")
    print(f"self-test: {len(SELF_TEST) - failed} of {len(SELF_TEST)} lines judged as expected")
    return 1 if failed else 0


def main(argv):
    if argv == ["--self-test"]:
        return self_test()
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = []
    for name in argv:
        with open(name, encoding="utf-8") as f:
            out += check_text(f.read(), name)
    for line in out:
        print(line)
    return 1 if out else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
