#!/usr/bin/env python3
"""Holds the code to its floors.

The table of floors is the build's own: each floor's library and the floors it links, as
CTest passes them (the tovr_floor calls of TOVREngine/CMakeLists.txt and the application's
links). Every include of TOVREngine/ and Tovrin_for_the_Command_Line/, quoted or in angle
brackets, must point at its own floor or one it links itself: never up a floor, never across the
screen areas, never through another floor's links. No library may need a symbol only a floor
above it defines, and each link must carry something the floor uses of that floor itself. A
file in a views/ folder only draws: no platform/ or services/ header but the few it draws from,
no file or process class, no `services` member (the rule is tried on planted lines each run).
"""

import argparse
import os
import re
import subprocess
import sys

ENGINE = "TOVREngine"
ENTRY = "Tovrin_for_the_Command_Line"
SOURCES = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".m", ".mm")
INCLUDE = re.compile(r'^\s*#\s*(?:include|import)\s*([<"])([^>"]+)[>"]')
# The screen areas stand side by side on ui/; only shell/ reaches them.
SIDE_BY_SIDE = ("workflow", "diagnosis")
# Views only draw: their models reach the Mac for them. The platform headers a view may
# include, each something the desktop does as the view draws. The demo's views stand in for the
# desktop over the demo Mac (its settings, its folder panel) and are exempt.
DRAWN_FROM = {
    "platform/ClipboardWriting.h": "a copy puts its text where the window's copies go",
    "platform/URLOpening.h": "a link or an article button opens in the browser",
    "platform/FolderPicking.h": "the desktop's folder panel is drawn over the window",
    "platform/ReleaseOnWorker.h": "a closed log lets go of its lines off the GUI thread",
}
UNDRAWN_NAMES = (r"QProcess|QFile|QFileInfo|QDir|QDirIterator|QDirListing|QSaveFile|"
                 r"QTemporaryFile|QTemporaryDir|QLockFile|QFileSystemWatcher|QStorageInfo|"
                 r"QSettings|QStandardPaths|std::(?:[io]?fstream|filesystem)|fopen|popen|"
                 r"posix_spawnp?")
UNDRAWN_USE = re.compile(rf"\b(?:{UNDRAWN_NAMES})\b")
UNDRAWN_INCLUDE = re.compile(rf"^(?:Qt\w+/)?(?:{UNDRAWN_NAMES})$|"
                             r"^(?:fstream|filesystem|cstdio|stdio\.h|unistd\.h|spawn\.h)$")
SERVICES_USE = re.compile(r"(?:\.|->)\s*services\b")
UNDRAWN_EXEMPT = ("demo/views",)
# Lines the view rule must refuse (True) or let through (False): a loosened rule fails here.
PLANTED = (
    ("ui/views", '#include "platform/RegularFileReader.h"', True),
    ("workflow/views", '#include "platform/SystemProfiler.h"', True),
    ("diagnosis/views", '#include "platform/LoginShellRead.h"', True),
    ("shell/views", '#include "services/ToolLocations.h"', True),
    ("ui/views", "#include <QProcess>", True),
    ("workflow/views", "#include <QtCore/QSaveFile>", True),
    ("ui/views", "#include <fstream>", True),
    ("diagnosis/views", "    QFile file(path);", True),
    ("ui/views", "    if (QFileInfo(path).isDir())", True),
    ("shell/views", "    std::ifstream in(path);", True),
    ("workflow/views", "    context_.services->fs()", True),
    ("ui/views", '#include "platform/URLOpening.h"', False),
    ("ui/views", "#include <QFileDialog>", False),
    ("ui/views", "    // a QFile is never opened here", False),
    ("ui", "#include <QFile>", False),
    ("demo/views", "#include <QSettings>", False),
)


def area(floor):
    return floor.split("/")[0]


def beneath(table, floor):
    """Every floor `floor` may use, itself excepted."""
    seen, todo = set(), list(table.get(floor, []))
    while todo:
        below = todo.pop()
        if below not in seen:
            seen.add(below)
            todo.extend(table.get(below, []))
    return seen


def floor_of(path):
    """The floor of a path relative to the source root; None outside our code."""
    parts = path.split("/")
    if parts[0] == ENTRY:
        return "entry"
    if parts[0] != ENGINE or len(parts) < 3:
        return None
    if len(parts) > 3 and parts[2] == "views":
        return parts[1] + "/views"
    return parts[1]


def why(table, floor, target):
    if floor in beneath(table, target):
        return f"runs up a floor: {floor} stands beneath {target}"
    return f"runs across: {floor} stands on nothing of {target}"


def check_table(table):
    """What the table itself must keep, whatever it lists."""
    faults = []
    for floor in sorted(table):
        under = beneath(table, floor)
        if floor in under:
            faults.append(f"{floor} stands on itself through its links")
        if not floor.endswith("/views") and floor != "entry":
            faults += [f"{floor} is drawn by nothing, yet stands on the widgets of {below}"
                       for below in sorted(under) if below.endswith("/views")]
        for other in SIDE_BY_SIDE:
            if area(floor) in SIDE_BY_SIDE and area(floor) != other:
                faults += [f"{floor} stands on {below}: the screen areas stand side by side"
                           for below in sorted(under) if area(below) == other]
    return faults


def undrawn(floor, line, target):
    """Why a line of a view does more than draw; None when it only draws. `target` is the
    file an include names, relative to the source root (None: not ours)."""
    if not floor.endswith("/views") or floor in UNDRAWN_EXEMPT:
        return None
    match = INCLUDE.match(line)
    if match:
        included = match.group(2)
        if UNDRAWN_INCLUDE.match(included):
            return f"includes <{included}>: its model reads files and starts processes"
        parts = (target or "").split("/")
        inside = "/".join(parts[1:])
        if parts[0] == ENGINE and parts[1] in ("platform", "services") \
                and inside not in DRAWN_FROM:
            return f"includes {inside}: its model reaches the Mac"
        return None
    code = line.split("//", 1)[0]
    if named := UNDRAWN_USE.search(code):
        return f"names {named.group(0)}: its model reads files and starts processes"
    if SERVICES_USE.search(code):
        return "reaches the services: its model hands it what it shows"
    return None


def check_planted():
    """The view rule still refuses what it was written to refuse."""
    faults = []
    for floor, line, refused in PLANTED:
        match = INCLUDE.match(line)
        target = f"{ENGINE}/{match.group(2)}" if match and "/" in match.group(2) else None
        if (undrawn(floor, line, target) is not None) != refused:
            faults.append(f"the view rule {'lets through' if refused else 'refuses'} "
                          f"{line.strip()!r} in {floor}")
    return faults


def check_includes(root, table, used):
    faults = []
    for top in (ENGINE, ENTRY):
        for folder, _, names in sorted(os.walk(os.path.join(root, top))):
            for name in sorted(names):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                floor = floor_of(path)
                if floor not in table:
                    faults.append(f"{path}: in no floor of the table")
                    continue
                allowed = beneath(table, floor) | {floor}
                with open(os.path.join(root, path), encoding="utf-8") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        target = None
                        if match:
                            quoted, included = match.group(1) == '"', match.group(2)
                            target = resolve(root, path, included, quoted)
                        fault = undrawn(floor, line, target)
                        if fault:
                            faults.append(f"{path}:{number}: a view {fault}")
                        if target is None:
                            continue  # not ours: a generated .moc, a library's header
                        target_floor = floor_of(target)
                        used.setdefault(floor, set()).add(target_floor)
                        shown = f'"{included}"' if quoted else f"<{included}>"
                        if target_floor not in allowed:
                            faults.append(f"{path}:{number}: #include {shown} "
                                          + why(table, floor, target_floor))
                        elif target_floor != floor and target_floor not in table[floor]:
                            faults.append(f"{path}:{number}: #include {shown} reaches "
                                          f"{target_floor}, which {floor} does not link")
    return faults


def resolve(root, path, included, quoted):
    """The file an include names, as the compiler looks: a quoted one beside the file first,
    then both in the engine."""
    for base in ((os.path.dirname(path),) if quoted else ()) + (ENGINE,):
        candidate = os.path.normpath(os.path.join(base, included)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


SYMBOL = re.compile(r"^(?:[0-9a-fA-F]+)?\s+([A-Za-z])\s+(.+)$")


def symbols(nm, archive):
    """(defined, needed): the external symbols an archive defines and those it leaves open."""
    output = subprocess.run([nm, "-g", "-C", archive], check=True, capture_output=True,
                            text=True).stdout
    defined, needed = set(), set()
    for line in output.splitlines():
        match = SYMBOL.match(line)
        if not match:
            continue
        kind, name = match.groups()
        if kind == "U":
            needed.add(name)
        elif kind not in "wv":
            defined.add(name)
    return defined, needed


def check_symbols(nm, archives, table, used):
    faults = []
    tables = {floor: symbols(nm, archive) for floor, archive in archives.items()}
    for floor, (defined, needed) in tables.items():
        allowed = beneath(table, floor) | {floor}
        for name in sorted(needed - defined):
            owners = {other for other, (theirs, _) in tables.items() if name in theirs}
            used.setdefault(floor, set()).update(owners)
            if owners and not owners & allowed:
                owner = sorted(owners)[0]
                faults.append(f"library of {floor} needs {name}, defined in {owner}: "
                              + why(table, floor, owner))
    return faults


def check_links(table, used):
    """A link that carries nothing of its own floor only passes others through."""
    return [f"{floor} links {below} and uses nothing of it: link what it uses directly"
            for floor in sorted(table) for below in table[floor]
            if below not in used.get(floor, set())]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", required=True, help="the source tree's root")
    parser.add_argument("--nm", default="nm", help="the nm that reads the libraries")
    parser.add_argument("--floor", nargs=3, action="append", required=True,
                        metavar=("FLOOR", "ARCHIVE", "LINKS"),
                        help="a floor, its library ('-' for one linked whole) and the tovr_ "
                             "libraries it links, comma-separated ('-' for none)")
    args = parser.parse_args()

    targets = {"tovr_" + floor.replace("/", "_"): floor for floor, _, _ in args.floor}
    table = {floor: [targets.get(link, link) for link in links.split(",") if link != "-"]
             for floor, _, links in args.floor}
    archives = {floor: archive for floor, archive, _ in args.floor if archive != "-"}

    used = {}
    faults = check_planted() + check_table(table)
    faults += check_includes(args.source, table, used)
    faults += check_symbols(args.nm, archives, table, used)
    faults += check_links(table, used)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} arrow(s) outside the table of floors (TOVREngine/CMakeLists.txt)")
        return 1
    print("every include, symbol and link within the table of floors")
    return 0


if __name__ == "__main__":
    sys.exit(main())
