#!/usr/bin/env python3
"""Prints which folder, and which regex engine stage, includes which.

Reads the #include "..." lines of the project's own sources. Each folder and
each stage of regex/ has a layer; an include from a lower layer to a higher
one is printed with "UP" and makes the exit status 1.

Usage: python3 tools/include_graph.py [project root]
"""
import os
import re
import sys
from collections import Counter

# Top-level folders, lowest first; equal numbers are peers that must not
# include each other.
FOLDER_LAYERS = {
    "text": 0, "regex": 0,
    "crawl": 1,
    "areadb": 2,
    "app": 3, "cli": 3,
    "tools": 4,
    "tests": 5, "bench": 5,
}

# Stages of regex/, lowest first (see regex/README.md). A file belongs to the
# first stage whose pattern matches its path below regex/.
REGEX_STAGES = [
    ("base", r"(options|repeat_count|wide_text|messages|errors|callout|escape_values|unit_scan)\."),
    ("unicode", r"unicode/"),
    ("lexer", r"lexer\."),
    ("code tree", r"(code|code_tree|leaf_codes|\w+_codes|char_map|groups|match_state|quick_search)\."),
    ("parser", r"(parser|recursion_check)\."),
    ("program", r"(program|straight_program|nfa_state|loop_state|optimize_data)\."),
    ("nfa builder", r"(nfa|behind_reach)\."),
    ("optimiser", r"(optimize|search_plan|lead_map)\."),
    ("match engine", r"(match_engine|search_starts|memo_table|compiled_form)\."),
    ("api", r"mx_regexp"),
    ("testing", r"testing/"),
]
STAGE_ORDER = {name: rank for rank, (name, _) in enumerate(REGEX_STAGES)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SKIP_DIRS = {".git", ".cache"}


def regex_stage(path_in_regex):
    for name, pattern in REGEX_STAGES:
        if re.match(pattern, path_in_regex):
            return name
    return None


def sources(root):
    for folder in FOLDER_LAYERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith("build")]
            for name in files:
                if name.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(base, name), root)


def report(title, arrows, rank):
    print(title)
    upward = 0
    for (source, target), count in sorted(arrows.items(), key=lambda item: (rank(item[0][0]), item[0][1])):
        mark = ""
        if rank(source) < rank(target):
            mark = "  UP"
            upward += 1
        print(f"  {source:>13} -> {target:<13} {count:4}{mark}")
    print()
    return upward


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folders = Counter()
    stages = Counter()
    unknown = []
    for path in sources(root):
        folder = path.split(os.sep)[0]
        with open(os.path.join(root, path), encoding="utf-8") as text:
            included = [m.group(1) for m in map(INCLUDE.match, text) if m]
        for target in included:
            target_folder = target.split("/")[0]
            if target_folder not in FOLDER_LAYERS:
                continue
            if target_folder != folder:
                folders[(folder, target_folder)] += 1
            if folder == "regex" and target_folder == "regex":
                source_stage = regex_stage(path[len("regex/"):])
                target_stage = regex_stage(target[len("regex/"):])
                if source_stage is None or target_stage is None:
                    unknown.append(f"{path} -> {target}")
                elif source_stage != target_stage:
                    stages[(source_stage, target_stage)] += 1
    upward = report("Folders (includes between top-level folders):", folders, lambda f: FOLDER_LAYERS[f])
    upward += report("Stages of regex/ (includes between stages):", stages, lambda s: STAGE_ORDER[s])
    for line in unknown:
        print(f"  no stage known for {line}")
    print(f"upward arrows: {upward}")
    return 1 if upward or unknown else 0


if __name__ == "__main__":
    sys.exit(main())
