#!/usr/bin/env python3
"""Checks the layers' and features' includes against the declared graph.

    check_feature_graph.py SRC_DIR FEATURE_GRAPH_JSON

Fails (exit 1, one line per fault) when
- a file of a layer includes a layer above it (core < platform < kit < shell < features);
- a file of a feature includes another feature its app_feature() call does not declare, a header of
  a declared feature that feature's app_feature(... PUBLIC ...) does not name, or the registry that
  names every feature (features/desktop_features.h);
- a feature names a public header that is no file of its folder;
- the declared graph has a cycle.
The graph is {feature: {"deps": [feature, ...], "public": [header relative to its folder, ...]}}.
The shared tables at the top of features/ (every other features/*.h) may be included by any feature.
"""

import json
import os
import re
import sys

LAYERS = ["core", "platform", "kit", "shell", "features"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
REGISTRY = "features/desktop_features.h"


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


def main():
    src, graph_file = sys.argv[1], sys.argv[2]
    with open(graph_file) as handle:
        declared = json.load(handle)
    graph = {name: entry["deps"] for name, entry in declared.items()}
    public = {name: set(entry["public"]) for name, entry in declared.items()}
    faults = []
    for cycle in cycles(graph):
        faults.append("cycle in the declared feature graph: " + " -> ".join(cycle))
    for name in sorted(public):
        for header in sorted(public[name]):
            if not os.path.isfile(os.path.join(src, "features", name, header)):
                faults.append("app_feature(%s) makes public %s, which is no file of features/%s" % (
                    name, header, name))

    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            layer, feature = owner_of(rel)
            if layer is None:
                continue
            with open(path, encoding="utf-8") as handle:
                text = handle.read()
            for included in INCLUDE.findall(text):
                target_layer, target_feature = owner_of(included)
                if target_layer is None:
                    continue
                if LAYERS.index(target_layer) > LAYERS.index(layer):
                    faults.append("%s: includes %s, a layer above %s" % (rel, included, layer))
                    continue
                if layer != "features" or target_layer != "features" or feature is None:
                    continue
                if included == REGISTRY:
                    faults.append("%s: includes the feature registry %s" % (rel, included))
                elif target_feature is None or target_feature == feature:
                    continue
                elif target_feature not in graph.get(feature, []):
                    faults.append("%s: includes %s, but app_feature(%s) does not declare %s" % (
                        rel, included, feature, target_feature))
                elif included.split("/", 2)[2] not in public.get(target_feature, ()):
                    faults.append("%s: includes %s, which app_feature(%s) does not make public" % (
                        rel, included, target_feature))
    for fault in faults:
        print(fault)
    if faults:
        print("%d fault(s); declare dependencies and public headers with app_feature(<name> DEPS ... "
              "PUBLIC ...) in src/CMakeLists.txt" % len(faults))
        return 1
    print("feature graph: %d features, %d public headers, no undeclared or private include, no cycle" % (
        len(graph), sum(len(headers) for headers in public.values())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
