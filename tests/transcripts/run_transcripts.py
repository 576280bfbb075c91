#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the program on each transcript's typed input, with standard output
going to a pipe, and compares the whole output byte for byte.

A transcript is a pair of files in cases/: NAME.in, the bytes typed, and
NAME.out, the exact output expected. Larger transcripts are generated here.

usage: run_transcripts.py [--crlf] [-k WORD] COMMAND [ARG...]
  --crlf   the program writes CRLF line ends (Windows): turn them into LF
  -k WORD  run only the transcripts whose name contains WORD
"""

import os
import subprocess
import sys

import texts as t

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT_SECONDS = 300


def committed_cases():
    folder = os.path.join(HERE, "cases")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".in"):
            stem = name[:-3]
            with open(os.path.join(folder, name), "rb") as f:
                typed = f.read()
            with open(os.path.join(folder, stem + ".out"), "rb") as f:
                expected = f.read()
            yield stem, typed, expected


def start():
    return t.BANNER + t.COLUMNS_QUESTION


def megabyte_of_letters():
    # Every try after a failed reading discards at most 80 characters.
    line = "z" * (1 << 20) + "\n"
    tries = (len(line) + 79) // 80
    typed = line + "8\n"
    expected = start() + t.INVALID_INPUT * tries + t.MAXIMUM_QUESTION + t.END_OF_INPUT
    return typed, expected


def megabyte_numbers():
    # A megabyte of digits is out of range; a megabyte of zeros before a 5 is 5.
    typed = "1" * (1 << 20) + "\n" + "0" * (1 << 20) + "5\n"
    expected = start() + t.INVALID_INPUT + t.MAXIMUM_QUESTION + t.END_OF_INPUT
    return typed, expected


def thousands_of_passes():
    passes = 5000

    def one_pass(maximum):
        return (t.MAXIMUM_QUESTION + t.LOADING + t.prompt(1) + t.prompt(2) + t.prompt(3)
                + t.done_loading(2) + t.ABOUT_TO_PRINT + t.scores_heading(maximum)
                + t.per_line_question(3) + t.table([90, 80], 2) + t.STATISTICS_HEADING
                + t.statistics(90, 80, 85) + t.SEPARATOR)

    typed = "3\n" + "100\n90\n80\n-1\n2\n" * passes
    expected = (start() + one_pass("100") + one_pass("100.00") * (passes - 1)
                + t.MAXIMUM_QUESTION + t.END_OF_INPUT)
    return typed, expected


def generated_cases():
    for name, make in [("megabyte_of_letters", megabyte_of_letters),
                       ("megabyte_numbers", megabyte_numbers),
                       ("thousands_of_passes", thousands_of_passes)]:
        typed, expected = make()
        yield name, typed.encode(), expected.encode()


def first_difference(actual, expected):
    for i, (a, b) in enumerate(zip(actual, expected)):
        if a != b:
            return i
    return min(len(actual), len(expected))


def run_case(command, typed, expected, crlf):
    result = subprocess.run(command, input=typed, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=TIMEOUT_SECONDS)
    actual = result.stdout
    if crlf:
        actual = actual.replace(b"\r\n", b"\n")
    problems = []
    if actual != expected:
        at = first_difference(actual, expected)
        problems.append("output differs at byte %d of %d (expected %d bytes)\n"
                        "  expected: %r\n  actual:   %r"
                        % (at, len(actual), len(expected), expected[max(0, at - 60):at + 60],
                           actual[max(0, at - 60):at + 60]))
    if result.stderr:
        problems.append("standard error: %r" % result.stderr[:300])
    if result.returncode != 0:
        problems.append("exit status %d" % result.returncode)
    return problems


def main(argv):
    crlf = False
    only = ""
    args = argv[1:]
    while args and args[0].startswith("-"):
        if args[0] == "--crlf":
            crlf = True
            args = args[1:]
        elif args[0] == "-k" and len(args) > 1:
            only = args[1]
            args = args[2:]
        else:
            break
    if not args:
        print(__doc__)
        return 2

    passed = failed = 0
    for name, typed, expected in list(committed_cases()) + list(generated_cases()):
        if only not in name:
            continue
        problems = run_case(args, typed, expected, crlf)
        if problems:
            failed += 1
            print("FAIL %s\n  %s" % (name, "\n  ".join(problems)))
        else:
            passed += 1
            print("ok   %s" % name)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
