#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The sources' includes go one way: taking a file's header and its .cpp as
one unit, the units' includes form no cycle, so that no file includes a
header whose file calls back into it.

usage: include_layers_test.py SOURCE_DIR
"""

import os
import re
import sys
import unittest

INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def unit(path):
    """A file's unit: its path under src without the extension."""
    return os.path.splitext(path)[0]


def include_graph(source_dir):
    graph = {}
    for folder, _, names in os.walk(source_dir):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            own = unit(os.path.relpath(path, source_dir))
            with open(path, encoding="utf-8") as source:
                included = {unit(header) for header in INCLUDE.findall(source.read())}
            graph.setdefault(own, set()).update(included - {own})
    return graph


def find_cycle(graph):
    """A cycle of units as a list, or None."""
    state = {}
    path = []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for target in sorted(graph.get(node, ())):
            if state.get(target) == "open":
                return path[path.index(target):] + [target]
            if target not in state:
                found = visit(target)
                if found:
                    return found
        path.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


class IncludeLayers(unittest.TestCase):
    def test_no_cycle_among_the_units(self):
        graph = include_graph(SOURCE_DIR)
        self.assertIn("console/terminal/posix/terminal-posix", graph)
        self.assertIsNone(find_cycle(graph))

    def test_the_terminal_core_is_portable(self):
        # The core includes only itself: no platform part, no program part.
        graph = include_graph(SOURCE_DIR)
        core = [node for node in graph if node.startswith("console/terminal/core/")]
        self.assertTrue(core)
        for node in core:
            outside = {t for t in graph[node] if not t.startswith("console/terminal/core/")}
            self.assertEqual(outside, set(), node)

    def test_a_cycle_is_found(self):
        # The check itself: a part that includes the entry above it.
        graph = {"a": {"b"}, "b": {"c"}, "c": {"a"}, "d": {"a"}}
        self.assertEqual(find_cycle(graph), ["a", "b", "c", "a"])


if __name__ == "__main__":
    SOURCE_DIR = sys.argv.pop(1)
    unittest.main()
