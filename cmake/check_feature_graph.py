#!/usr/bin/env python3
"""Checks the layers' and features' includes against the declared graph.

    check_feature_graph.py SRC_DIR FEATURE_GRAPH_JSON [--include-dir DIR ...] [--stamp FILE]
                           [--table MARKDOWN | --write-table MARKDOWN]

Every `#include "..."` and `#include <...>` of a file under src/ is resolved as the compiler finds
it (a quoted one beside the including file first, then each include directory, SRC_DIR first) to a
real path, so a file is judged by what it reaches, however the include is spelled. Fails (exit 1,
one line per fault) when
- a file of a layer includes a layer above it (core < platform < kit < shell < features);
- a file of a feature includes another feature its app_feature() call does not declare, a header of
  a declared feature that feature's app_feature(... PUBLIC ...) does not name, or the registry that
  names every feature (features/desktop_features.h);
- an include climbs out of its feature with `..` into another feature (peers are named from the top,
  "features/<peer>/...");
- a public header includes a header of its own feature that is not public: what a peer includes
  through it would be private;
- a feature names a public header that is no file of its folder;
- the declared graph has a cycle;
- with --table, the graph table between the lines `<!-- feature-graph:begin -->` and
  `<!-- feature-graph:end -->` of the Markdown file is not the one --write-table writes from the
  declared graph.
With --stamp the file is written once the check passes (the build's proof that it ran), and removed
when it fails.
With --write-table the table is written into the Markdown file and nothing else is checked.
The graph is {feature: {"deps": [feature, ...], "public": [header relative to its folder, ...]}}.
The shared tables at the top of features/ (every other features/*.h) may be included by any feature.
"""

import argparse
import json
import os
import re
import sys

LAYERS = ["core", "platform", "kit", "shell", "features"]
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(?:"([^"\n]+)"|<([^>\n]+)>)', re.M)
REGISTRY = "features/desktop_features.h"
FEATURE_GRAPH_BEGIN = "<!-- feature-graph:begin -->"
FEATURE_GRAPH_END = "<!-- feature-graph:end -->"


def owner_of(rel):
    """(layer, feature) of a path under src/, or (None, None) for the files at the top."""
    parts = rel.split("/")
    if len(parts) < 2 or parts[0] not in LAYERS:
        return None, None
    if parts[0] == "features":
        return "features", parts[1] if len(parts) > 2 else None
    return parts[0], None


def cycles(graph):
    """Each cycle found by a depth-first walk, as the list of its features."""
    found, state, path = [], {}, []

    def walk(node):
        state[node] = "open"
        path.append(node)
        for dep in graph.get(node, []):
            if state.get(dep) == "open":
                found.append(path[path.index(dep):] + [dep])
            elif dep not in state:
                walk(dep)
        path.pop()
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            walk(node)
    return found


def lowest_first(declared):
    """The features in the order declared, each moved after every feature it declares."""
    order, seen = [], set()

    def place(name):
        if name in seen or name not in declared:
            return
        seen.add(name)
        for dep in declared[name]["deps"]:
            place(dep)
        order.append(name)

    for name in declared:
        place(name)
    return order


def graph_table(declared):
    """The Markdown table of the declared graph, lowest first, one line per row."""
    lines = ["| feature | declares | public face (what its peers include) |", "|---|---|---|"]
    for name in lowest_first(declared):
        deps = ", ".join("`%s`" % dep for dep in sorted(declared[name]["deps"])) or "nothing"
        public = ", ".join("`%s`" % header for header in sorted(declared[name]["public"])) or "none"
        lines.append("| `%s` | %s | %s |" % (name, deps, public))
    return lines


def table_span(lines):
    """(first, last) index of the lines between the markers, or None without both."""
    try:
        begin = lines.index(FEATURE_GRAPH_BEGIN)
        end = lines.index(FEATURE_GRAPH_END, begin + 1)
    except ValueError:
        return None
    return begin + 1, end


def write_table(markdown, declared):
    with open(markdown, encoding="utf-8") as handle:
        lines = handle.read().split("\n")
    span = table_span(lines)
    if span is None:
        print("%s: no lines %s and %s around the graph table" % (markdown, FEATURE_GRAPH_BEGIN,
                                                                 FEATURE_GRAPH_END))
        return 1
    lines[span[0]:span[1]] = graph_table(declared)
    with open(markdown, "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines))
    print("%s: graph table written, %d features" % (markdown, len(declared)))
    return 0


def table_faults(markdown, declared):
    with open(markdown, encoding="utf-8") as handle:
        lines = handle.read().split("\n")
    span = table_span(lines)
    if span is None:
        return ["%s: no lines %s and %s around the graph table" % (markdown, FEATURE_GRAPH_BEGIN,
                                                                   FEATURE_GRAPH_END)]
    if lines[span[0]:span[1]] != graph_table(declared):
        return ["%s: the graph table is not the declared graph; write it again with "
                "cmake --build build --target feature_graph_table" % markdown]
    return []


class Resolver:
    """Where an include lands under src/, as the compiler looks for it."""

    def __init__(self, src, include_dirs):
        self.src = os.path.realpath(src)
        self.dirs = [self.src] + [os.path.realpath(path) for path in include_dirs]
        self.known = {}
        # Every file under src/, so that most lookups ask no file system.
        self.files = set()
        for root, _, files in os.walk(self.src):
            self.files.update(os.path.join(root, name) for name in files)

    def found(self, folder, written):
        """The real path of `written` in `folder`, or None where it is no file."""
        key = (folder, written)
        if key not in self.known:
            path = os.path.normpath(os.path.join(folder, written))
            if path.startswith(self.src + os.sep):
                self.known[key] = path if path in self.files else None
            else:
                self.known[key] = path if os.path.isfile(path) else None
        return self.known[key]

    def resolve(self, including_dir, written, quoted):
        """The path under src/ (relative, '/'-separated) an include reaches, or None elsewhere."""
        for folder in ([including_dir] if quoted else []) + self.dirs:
            path = self.found(folder, written)
            if path is not None:
                if path.startswith(self.src + os.sep):
                    return path[len(self.src) + 1:].replace(os.sep, "/")
                return None
        return None


def spelled(included, written, quoted):
    """The target, with the include as written when it is spelled otherwise."""
    shown = '"%s"' % written if quoted else "<%s>" % written
    return included if shown == '"%s"' % included else "%s (written %s)" % (included, shown)


def include_faults(src, declared, resolver):
    graph = {name: entry["deps"] for name, entry in declared.items()}
    public = {name: set(entry["public"]) for name, entry in declared.items()}
    faults = []
    for root, dirs, files in os.walk(resolver.src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, resolver.src).replace(os.sep, "/")
            layer, feature = owner_of(rel)
            if layer is None:
                continue
            own_public = feature is not None and rel.split("/", 2)[2] in public.get(feature, ())
            with open(path, encoding="utf-8") as handle:
                text = handle.read()
            for quoted_text, angled_text in INCLUDE.findall(text):
                quoted = bool(quoted_text)
                written = quoted_text or angled_text
                included = resolver.resolve(root, written, quoted)
                if included is None:
                    continue
                target_layer, target_feature = owner_of(included)
                if target_layer is None:
                    continue
                shown = spelled(included, written, quoted)
                if LAYERS.index(target_layer) > LAYERS.index(layer):
                    faults.append("%s: includes %s, a layer above %s" % (rel, shown, layer))
                    continue
                if layer != "features" or target_layer != "features" or feature is None:
                    continue
                if included == REGISTRY:
                    faults.append("%s: includes the feature registry %s" % (rel, shown))
                    continue
                if target_feature is None:
                    continue
                if target_feature != feature and ".." in written.replace("\\", "/").split("/"):
                    faults.append("%s: includes %s, climbing out of features/%s with '..'; name a "
                                  "peer from the top, \"features/%s/...\"" % (
                                      rel, shown, feature, target_feature))
                    continue
                target_header = included.split("/", 2)[2]
                if target_feature == feature:
                    if own_public and target_header not in public.get(feature, ()):
                        faults.append("%s: a public header of app_feature(%s), includes %s, which "
                                      "it does not make public" % (rel, feature, shown))
                elif target_feature not in graph.get(feature, []):
                    faults.append("%s: includes %s, but app_feature(%s) does not declare %s" % (
                        rel, shown, feature, target_feature))
                elif target_header not in public.get(target_feature, ()):
                    faults.append("%s: includes %s, which app_feature(%s) does not make public" % (
                        rel, shown, target_feature))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("src")
    parser.add_argument("graph")
    parser.add_argument("--include-dir", action="append", default=[])
    parser.add_argument("--stamp")
    modes = parser.add_mutually_exclusive_group()
    modes.add_argument("--table")
    modes.add_argument("--write-table")
    args = parser.parse_args()
    with open(args.graph) as handle:
        declared = json.load(handle)
    if args.write_table:
        return write_table(args.write_table, declared)

    graph = {name: entry["deps"] for name, entry in declared.items()}
    public = {name: set(entry["public"]) for name, entry in declared.items()}
    faults = []
    for cycle in cycles(graph):
        faults.append("cycle in the declared feature graph: " + " -> ".join(cycle))
    for name in sorted(public):
        for header in sorted(public[name]):
            if not os.path.isfile(os.path.join(args.src, "features", name, header)):
                faults.append("app_feature(%s) makes public %s, which is no file of features/%s" % (
                    name, header, name))
    faults += include_faults(args.src, declared, Resolver(args.src, args.include_dir))
    if args.table:
        faults += table_faults(args.table, declared)
    for fault in faults:
        print(fault)
    if faults:
        # The build is to check again next time, whatever changes.
        if args.stamp and os.path.exists(args.stamp):
            os.remove(args.stamp)
        print("%d fault(s); declare dependencies and public headers with app_feature(<name> DEPS ... "
              "PUBLIC ...) in src/CMakeLists.txt" % len(faults))
        return 1
    if args.stamp:
        with open(args.stamp, "w") as handle:
            handle.write("")
    print("feature graph: %d features, %d public headers, no undeclared or private include, no cycle" % (
        len(graph), sum(len(headers) for headers in public.values())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
