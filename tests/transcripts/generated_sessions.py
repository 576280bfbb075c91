#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Gives thousands of generated passes to a reference program and to the
program tested, through pipes, and compares their output byte for byte.

The passes load scores that stress the arithmetic of the statistics and the
reading of numbers: ordinary scores; large, small and subnormal ones; mixed
magnitudes; sums that overflow; sums whose exact value lies just off a
midpoint between two doubles, where rounding first to the 64 bits of an x87
register and then to a double differs from rounding once; and numbers
typed in two spellings, one as the maximum and one as a score, whose
readings rounded twice differ, so that one is not above the other.

Passes run many to a process. A pass whose output differs is counted, and
the next one starts a new process for both programs, so that one difference
is never counted again in the passes after it.

usage: generated_sessions.py [--seed N] REFERENCE COMMAND [ARG...]
"""

import math
import random
import subprocess
import sys

import texts as t

PASSES_PER_RUN = 60
TIMEOUT_SECONDS = 120
COLUMNS = 8
LARGEST = sys.float_info.max


def typed(value):
    """The shortest text that reads back as the double."""
    return repr(float(value))


def rounded_twice_differs(num, den):
    """Whether num / den (positive integers) rounded to nearest, ties to
    even, first to 64 bits (an x87 register) and then to 53 (a double) is
    not num / den rounded once to 53 bits."""
    shift = 66 - (num.bit_length() - den.bit_length())
    q, r = divmod(num << shift, den) if shift >= 0 else divmod(num, den << -shift)
    sticky = r != 0  # the quotient's bits past q's
    if q.bit_length() > 66:
        sticky = sticky or q & 1
        q >>= 1
    # q: 53 bits kept, 11 more up to the register's last, and 2 past it.
    odd = (q >> 13) & 1
    tail = q & 0x1FFF
    once = tail > 0x1000 or (tail == 0x1000 and (sticky or odd))
    past, register = tail & 3, tail >> 2
    if past > 2 or (past == 2 and (sticky or register & 1)):
        register += 1
    twice = register == 0x800 or register > 0x400 or (register == 0x400 and odd)
    return once != twice


def ordinary(rng):
    decimals = rng.randint(0, 3)
    scores = ["%.*f" % (decimals, rng.randint(0, 100 * 10**decimals) / 10**decimals)
              for _ in range(rng.randint(1, 30))]
    return "100", scores


def large(rng):
    count = rng.randint(1, 30)
    return typed(LARGEST), [typed(rng.uniform(1, 2) * 2.0**rng.randint(40, 1010))
                            for _ in range(count)]


def small(rng):
    def one():
        kind = rng.randint(0, 2)
        if kind == 0:
            return math.ldexp(rng.randint(0, 1 << 52), -1074)  # subnormal
        if kind == 1:
            return rng.uniform(1, 2) * 2.0**rng.randint(-1022, -900)
        return rng.uniform(0, 1) * 10.0**-rng.randint(0, 12)

    return "1", [typed(one()) for _ in range(rng.randint(1, 30))]


def mixed(rng):
    def one():
        if rng.random() < 0.1:
            return 0.0
        return rng.uniform(1, 2) * 2.0**rng.randint(-40, 90)

    return typed(LARGEST), [typed(one()) for _ in range(rng.randint(2, 30))]


def overflowing(rng):
    def one():
        if rng.random() < 0.15:
            return rng.choice([0.0, 1.0, rng.uniform(0, 2.0**1000)])
        return rng.uniform(0.25, 1) * LARGEST

    scores = [one() for _ in range(rng.randint(2, 30))]
    scores[:2] = [LARGEST, rng.uniform(0.5, 1) * LARGEST]
    rng.shuffle(scores)
    return typed(LARGEST), [typed(s) for s in scores]


def near_midpoint(rng):
    """a + b exactly, just above or below the midpoint of a and the next
    double: rounded to 64 bits first it becomes the midpoint, and the tie
    goes to the even one of the two, the wrong one."""
    e = rng.randint(3, 22)  # a's last place 2**e: the average shows it
    m = rng.randrange(1 << 52, 1 << 53)
    if rng.random() < 0.5:
        m &= ~1  # even: a tie rounds down, the exact sum up
        b = 2.0**(e - 1) + math.ldexp(rng.randrange(1, 1 << 41), e - 53)
    else:
        m |= 1  # odd: a tie rounds up, the exact sum down
        b = 2.0**(e - 1) - math.ldexp(rng.randrange(1, 1 << 42), e - 54)
    pair = [math.ldexp(m, e), b]
    rng.shuffle(pair)
    # The pair first, so that it is what the sum adds; then more scores.
    scores = pair + [math.ldexp(rng.randrange(1 << 52, 1 << 53), e)
                     for _ in range(rng.randint(0, 3))]
    return typed(LARGEST), [typed(s) for s in scores]


def short_decimal_rounded_twice(rng):
    """m / 10**d in at most 15 digits with a point, and as "me-d": the
    quotient rounded twice is not the double nearest it."""
    while True:
        digits = rng.randint(9, 15)
        m = rng.randrange(10**(digits - 1), 10**digits)
        d = rng.randint(8, digits - 1)
        if rounded_twice_differs(m, 10**d):
            text = str(m)
            return text[:-d] + "." + text[-d:], "%de-%d" % (m, d)


def power_of_ten_rounded_twice(rng):
    """w * 10**k as "wek" and with its k zeros written out: the product
    rounded twice is not the double nearest it."""
    while True:
        w = rng.randrange(1 << 40, 1 << 53)
        k = rng.randint(4, 22)
        if rounded_twice_differs(w * 10**k, 1):
            return "%de%d" % (w, k), str(w) + "0" * k


def readings(rng, spellings):
    one, other = spellings(rng)
    if rng.random() < 0.5:
        one, other = other, one
    return one, [other]


def short_decimal_readings(rng):
    return readings(rng, short_decimal_rounded_twice)


def power_of_ten_readings(rng):
    return readings(rng, power_of_ten_rounded_twice)


KINDS = [
    (600, ordinary),
    (500, large),
    (400, small),
    (600, mixed),
    (500, overflowing),
    (500, near_midpoint),
    (100, short_decimal_readings),
    (100, power_of_ten_readings),
]


def sessions(seed):
    """The passes' kinds and typed answers, in a shuffled order."""
    rng = random.Random(seed)
    passes = []
    for count, make in KINDS:
        for _ in range(count):
            maximum, scores = make(rng)
            lines = [maximum] + scores + (["-1"] if len(scores) < t.PHYSICAL_SIZE else [])
            passes.append((make.__name__, "".join(line + "\n" for line in lines)
                           + "%d\n" % rng.randint(1, COLUMNS)))
    rng.shuffle(passes)
    return passes


def run(command, passes):
    typed_input = ("%d\n" % COLUMNS + "".join(passes)).encode()
    result = subprocess.run(command, input=typed_input, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
    if result.returncode != 0 or result.stderr:
        raise SystemExit("%s: exit status %d, standard error %r"
                         % (command[-1], result.returncode, result.stderr[:300]))
    return result.stdout.split(t.SEPARATOR.encode())


def main(argv):
    args = argv[1:]
    seed = 1
    if len(args) > 1 and args[0] == "--seed":
        seed = int(args[1])
        args = args[2:]
    if len(args) < 2:
        print(__doc__)
        return 2
    reference, command = [args[0]], args[1:]

    kinds, passes = zip(*sessions(seed))
    differing = []
    at = 0
    while at < len(passes):
        batch = passes[at:at + PASSES_PER_RUN]
        expected, actual = run(reference, batch), run(command, batch)
        if expected == actual:
            at += len(batch)
            continue
        same = 0
        while expected[same:same + 1] == actual[same:same + 1]:
            same += 1
        # Past the last pass: what the run wrote at its end.
        same = min(same, len(batch) - 1)
        differing.append(at + same)
        if len(differing) <= 3:
            print("pass %d (%s) differs; its input:\n%s  expected: %r\n  actual:   %r"
                  % (at + same, kinds[at + same], batch[same],
                     b"".join(expected[same:same + 1])[-400:],
                     b"".join(actual[same:same + 1])[-400:]))
        at += same + 1

    print("%d of %d generated passes differ" % (len(differing), len(passes)))
    for count, make in KINDS:
        print("  %-22s %4d of %4d" % (make.__name__, sum(kinds[i] == make.__name__
                                                       for i in differing), count))
    print("%d passed, %d failed" % (len(passes) - len(differing), len(differing)))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
