#!/usr/bin/env python3
"""Checks that each framework area includes only what it may use.

The areas are the folders listed in VELMOR_AREAS of the top CMakeLists.txt; each must have a
CMakeLists.txt whose velmor_add_library call names its dependencies (DEPS, PRIVATE_DEPS). A
file of an area may include a header of another area when that area is among its dependencies,
direct or reached through their public DEPS (what the build puts on its include path), or when the
header is a pure interface (I*.h). A header belongs to the area whose folder holds it most
closely; a folder under Source/ outside every area may hold only interfaces, and those may
include only interfaces of areas.

It also keeps the thread vocabulary of the README's Threads table in the comments of Source/: a
bracketed tag names only threads of the table, alone or joined by "or" ([audio or loop thread]),
or is one of the marks [any thread] and [not audio]; the words "GUI thread" are refused, since
that thread is the main thread. Prints each offence and exits non-zero if there is any.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SOURCE = "Source"
INCLUDE_ROOTS = [os.path.join(SOURCE, "Common"), SOURCE]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
# The README's Threads table: the threads a tag may name, and the two marks.
THREADS = ("main", "audio", "loop", "loader", "worker", "skin timer")
MARKS = ("[any thread]", "[not audio]")
THREAD_TAG = re.compile(r"\[[^\[\]\n]*?\bthread\]|\[not audio\]", re.IGNORECASE)
OLD_WORDS = re.compile(r"\bGUI[ -]thread", re.IGNORECASE)
# Comments, skipping string and character literals (raw strings included) on the way.
TOKENS = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.DOTALL)


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def strip_cmake_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def listed_areas():
    text = strip_cmake_comments(read("CMakeLists.txt"))
    match = re.search(r"set\(\s*VELMOR_AREAS\s+([^)]*)\)", text)
    if not match:
        sys.exit("check-includes: no VELMOR_AREAS list in CMakeLists.txt")
    return match.group(1).split()


def target_area(target):
    """Velmor::AppEngine::Formula -> Source/Common/Velmor/AppEngine/Formula; None for other libraries.
    Platform layers, wrappers and products live beside the framework: Velmor::Ext::VST3Plugin ->
    Source/Ext/VST3Plugin, Velmor::Plugins::Kordrax -> Source/Plugins/Kordrax."""
    if not target.startswith("Velmor::"):
        return None
    parts = target.split("::")[1:]
    if parts[0] in ("Platform", "Ext", "Plugins"):
        return "/".join([SOURCE] + parts)
    return "/".join([SOURCE, "Common", "Velmor"] + parts)


def declared_deps(area, errors):
    """(public, private) dependency areas named by the area's velmor_add_library call."""
    lists = os.path.join(area, "CMakeLists.txt")
    if not os.path.isfile(os.path.join(ROOT, lists)):
        errors.append(f"{area}: listed in VELMOR_AREAS but has no CMakeLists.txt")
        return [], []
    text = strip_cmake_comments(read(lists))
    call = re.search(r"velmor_add_library\(([^)]*)\)", text)
    if not call:
        errors.append(f"{lists}: no velmor_add_library call")
        return [], []
    deps = {"DEPS": [], "PRIVATE_DEPS": []}
    current = None
    for word in call.group(1).split()[1:]:
        if word in ("DEPS", "PRIVATE_DEPS", "SOURCES", "SUBDIRS", "RECURSE"):
            current = word
        elif current in deps:
            dep = target_area(word)
            if dep is not None:
                deps[current].append(dep)
    return deps["DEPS"], deps["PRIVATE_DEPS"]


def owner(path, areas):
    """The area whose folder holds path most closely, or None."""
    best = None
    for area in areas:
        if path.startswith(area + "/") and (best is None or len(area) > len(best)):
            best = area
    return best


def resolve(include, including_file):
    """The repository path of an included header, or None when it is not one of ours."""
    candidates = [os.path.join(os.path.dirname(including_file), include)]
    candidates += [os.path.join(root, include) for root in INCLUDE_ROOTS]
    for candidate in candidates:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(ROOT, candidate)):
            return candidate
    return None


def is_interface(path):
    name = os.path.basename(path)
    return len(name) > 1 and name[0] == "I" and (name[1].isupper() or name[1].isdigit()) and name.endswith(".h")


def comments(text):
    """(line, comment text) of each comment of a C or C++ source."""
    for match in TOKENS.finditer(text):
        if match.group(0).startswith("/"):
            yield text.count("\n", 0, match.start()) + 1, match.group(0)


def is_known_tag(tag):
    if tag in MARKS:
        return True
    inner = tag[1:-len(" thread]")] if tag.endswith(" thread]") else None
    return inner is not None and all(name in THREADS for name in inner.split(" or "))


def thread_words(path, text):
    """The offences against the Threads table in one file's comments."""
    found = []
    for line, comment in comments(text):
        for offset, part in enumerate(comment.split("\n")):
            for tag in THREAD_TAG.findall(part):
                if not is_known_tag(tag):
                    found.append(f"{path}:{line + offset}: thread tag {tag} is not in the README's Threads table")
            if OLD_WORDS.search(part):
                found.append(f'{path}:{line + offset}: "GUI thread" is the [main thread] (README, Threads)')
    return found


def main():
    errors = []
    areas = listed_areas()
    public, private = {}, {}
    for area in areas:
        public[area], private[area] = declared_deps(area, errors)
        for dep in public[area] + private[area]:
            if dep not in areas:
                errors.append(f"{area}: depends on {dep}, which is not in VELMOR_AREAS")

    def exported(area, seen):
        # What an area puts on the include path of those that link it: itself and its public deps.
        if area in seen:
            return seen
        seen.add(area)
        for dep in public.get(area, []):
            exported(dep, seen)
        return seen

    reachable = {}
    for area in areas:
        allowed = {area}
        for dep in public[area] + private[area]:
            exported(dep, allowed)
        reachable[area] = allowed

    for folder, _, files in os.walk(os.path.join(ROOT, SOURCE)):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.relpath(os.path.join(folder, name), ROOT)
            area = owner(path, areas)
            if area is None and not is_interface(path):
                errors.append(f"{path}: outside every area of VELMOR_AREAS; only interfaces (I*.h) may wait there")
            allowed = reachable[area] if area else set()
            text = read(path)
            errors += thread_words(path, text)
            for include in INCLUDE.findall(text):
                header = resolve(include, path)
                if header is None:
                    continue
                header_area = owner(header, areas)
                if header_area in allowed or (area is None and header_area is None):
                    continue
                if is_interface(header):
                    continue
                where = header_area or os.path.dirname(header)
                errors.append(f'{path}: includes "{include}" of {where}, not among its dependencies')

    for error in errors:
        print(error)
    if errors:
        print(f"check-includes: {len(errors)} problem(s); declare the dependency in the area's CMakeLists.txt, "
              "include an interface instead, or move the header; name threads with the README's tags")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
