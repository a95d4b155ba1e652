#!/usr/bin/env python3
"""Prints which folder, and which stage of regex/ and crawl/, includes which.

Reads the #include "..." lines of the project's own sources. Each folder and
each stage of regex/ and crawl/ has a layer; an include from a lower layer to
a higher one is printed with "UP" and makes the exit status 1, and so does a
Qt header included outside app/ and its tests. CTest runs it as
"include_graph".

Usage: python3 tools/include_graph.py [project root]
"""
import os
import re
import sys
from collections import Counter

# Top-level folders, lowest first; equal numbers are peers that must not
# include each other.
FOLDER_LAYERS = {
    "utf8": 0,
    "text": 1, "regex": 1, "file_layout": 1,
    "crawl": 2, "areadb": 2,
    "area_refresh": 3,
    "app": 4, "cli": 4,
    "tools": 5,
    "tests": 6, "bench": 6,
}

# Stages of regex/, lowest first (see regex/README.md). A file belongs to the
# first stage whose pattern matches its path below regex/.
REGEX_STAGES = [
    ("base", r"(options|repeat_count|wide_text|messages|errors|callout|escape_values|unit_scan|unit_scan_avx2)\."),
    ("unicode", r"unicode/"),
    ("lexer", r"lexer\."),
    ("code tree", r"(code|code_tree|leaf_codes|\w+_codes|char_map|groups|match_state|quick_search)\."),
    ("parser", r"(parser|recursion_check)\."),
    ("program", r"(program|straight_program|straight_runner|nfa_state|loop_state|optimize_data)\."),
    ("nfa builder", r"(nfa|behind_reach)\."),
    ("optimiser", r"(optimize|search_plan|lead_map|literal_trie|offset_literals|attempt_prefix)\."),
    ("match engine", r"(match_engine|search_starts|memo_table|compiled_form)\."),
    ("api", r"mx_regexp"),
    ("testing", r"testing/"),
]

# Layers of crawl/, lowest first (see crawl/README.md), matched as the regex
# stages are: the run's files and account, the page readers, the fetcher,
# the run's shared types, the crawler, and the worker on top.
CRAWL_LAYERS = [
    ("base", r"(stop_signal|write_all|output_encoding|facility_record|site_config|private_page_file"
             r"|output_lock|run_progress|postal_code|page_lines)\."),
    ("files", r"(csv_writer|facility_table|facility_changes|changes_file|csv_compare|run_journal"
              r"|output_file_guard)\."),
    ("account", r"(run_account|run_summary)\."),
    ("page readers", r"(search_page|facility_page)\."),
    ("fetcher", r"(page_downloader|page_fetcher|host_lane|crawl_fetches)\."),
    ("run", r"run_state\."),
    ("crawler", r"crawler\."),
    ("worker", r"worker\."),
]
STAGED_FOLDERS = {"regex": REGEX_STAGES, "crawl": CRAWL_LAYERS}
QT_FOLDERS = ("app", os.path.join("tests", "app"))
QT_INCLUDE = re.compile(r"^\s*#\s*include\s+<Q")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SKIP_DIRS = {".git", ".cache"}


def stage_of(stages, path_in_folder):
    for name, pattern in stages:
        if re.match(pattern, path_in_folder):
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
    stages = {folder: Counter() for folder in STAGED_FOLDERS}
    problems = []
    for path in sources(root):
        folder = path.split(os.sep)[0]
        with open(os.path.join(root, path), encoding="utf-8") as text:
            lines = text.readlines()
        if not path.startswith(QT_FOLDERS) and any(map(QT_INCLUDE.match, lines)):
            problems.append(f"Qt included outside app/: {path}")
        included = [m.group(1) for m in map(INCLUDE.match, lines) if m]
        for target in included:
            target_folder = target.split("/")[0]
            if target_folder not in FOLDER_LAYERS:
                continue
            if target_folder != folder:
                folders[(folder, target_folder)] += 1
            elif folder in STAGED_FOLDERS:
                table = STAGED_FOLDERS[folder]
                prefix = len(folder) + 1
                source_stage = stage_of(table, path[prefix:])
                target_stage = stage_of(table, target[prefix:])
                if source_stage is None or target_stage is None:
                    problems.append(f"no stage known for {path} -> {target}")
                elif source_stage != target_stage:
                    stages[folder][(source_stage, target_stage)] += 1
    upward = report("Folders (includes between top-level folders):", folders, lambda f: FOLDER_LAYERS[f])
    for folder, table in STAGED_FOLDERS.items():
        order = {name: rank for rank, (name, _) in enumerate(table)}
        upward += report(f"Stages of {folder}/ (includes between stages):", stages[folder], order.__getitem__)
    for line in problems:
        print(f"  {line}")
    print(f"upward arrows: {upward}")
    return 1 if upward or problems else 0


if __name__ == "__main__":
    sys.exit(main())
