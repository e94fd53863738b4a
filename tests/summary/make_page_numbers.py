#!/usr/bin/env python3
"""Writes the table of the page's numbers, tests/summary/fixtures/page_numbers.txt:
floats with their text on the results page, computed here independently of
the program (Python's exact decimals), for the unit test of the C++ rule and
the browser test of the page script's rule, which must both give these texts.

A line: the float as a decimal that reads back as it (or nan, inf, -inf,
-0), the significant digits (0: the shortest decimal that reads back as the
float), and the text. The cases chosen by hand come first, then random floats
of every magnitude (a fixed seed: the same file every time).

usage: make_page_numbers.py > tests/summary/fixtures/page_numbers.txt
"""
import math
import random
import struct
from decimal import ROUND_HALF_UP, Decimal, getcontext

getcontext().prec = 200  # every float exactly


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def float_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def float_of_bits(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def reads_back(d, x):
    """Whether the decimal d > 0 reads back as the float x > 0 (nearest, ties to even)."""
    bits = float_bits(x)
    below = Decimal(float_of_bits(bits - 1)) if bits > 0 else Decimal(0)
    above = Decimal(float_of_bits(bits + 1)) if bits + 1 < 0x7F800000 else Decimal(2) ** 128
    low, high = (below + Decimal(x)) / 2, (above + Decimal(x)) / 2
    if low < d < high:
        return True
    return (d == low or d == high) and bits % 2 == 0


def shortest(x):
    """The shortest decimal that reads back as the float x > 0, the closest of them."""
    exact = Decimal(x)
    for p in range(1, 10):
        exponent = exact.adjusted() - (p - 1)
        step = Decimal(1).scaleb(exponent)
        base = exact.quantize(step, rounding="ROUND_FLOOR")
        candidates = [d for d in (base, base + step) if d > 0 and reads_back(d, x)]
        if candidates:
            return min(candidates, key=lambda d: abs(d - exact)).normalize()
    raise ValueError(x)


def plain(d):
    text = format(d, "f")
    return text.replace(".", ",")


def page_number(x, digits):
    if math.isnan(x):
        return "—"
    if math.isinf(x):
        return "∞" if x > 0 else "-∞"
    if x == 0:
        return "0"
    sign = "-" if x < 0 else ""
    a = Decimal(abs(x))
    if digits == 0:
        return sign + plain(shortest(abs(x)))
    e = a.adjusted()
    keep = max(digits, e + 1)
    r = a.quantize(Decimal(1).scaleb(e + 1 - keep), rounding=ROUND_HALF_UP)
    if r.adjusted() > e:  # carried into one place more
        keep = max(digits, e + 2)
        r = a.quantize(Decimal(1).scaleb(e + 2 - keep), rounding=ROUND_HALF_UP)
    return sign + plain(r)


def written(x):
    if math.isnan(x):
        return "nan"
    if math.isinf(x):
        return "inf" if x > 0 else "-inf"
    if x == 0:
        return "-0" if math.copysign(1, x) < 0 else "0"
    return "%.9g" % x


chosen = [
    (14.25, 3), (0.0703125, 3), (999.5, 3), (1e-5, 3), (0.0, 3), (-0.0, 3), (-14.25, 3), (-0.0703125, 3),
    (float("nan"), 3), (float("inf"), 3), (float("-inf"), 3), (12345.6, 3), (12345.6, 4), (2.0, 3),
    (7.072053, 3), (14.206841, 3), (23.330498, 3), (32.134766, 4), (99.95, 3), (9.995, 3), (0.5, 3),
    (1.085586, 3), (3.4028234663852886e38, 3), (1.401298464324817e-45, 3), (1e-45, 4), (100.0, 3),
    (0.001, 3), (1234.5, 4), (-1234.5, 4), (0.00015, 3), (2.0, 0), (1.96, 0), (95.0, 0), (99.9, 0),
    (0.1, 0), (1e-5, 0), (3e38, 0), (-2.5, 0), (16777216.0, 0), (1e10, 0),
]

rnd = random.Random(26)
lines = []
for x, digits in chosen:
    x = f32(x)
    lines.append((x, digits))
for _ in range(2000):
    bits = rnd.getrandbits(32)
    x = struct.unpack("<f", struct.pack("<I", bits))[0]
    if math.isnan(x):
        continue
    lines.append((x, rnd.choice([3, 3, 4, 0])))
# Floats near the powers of ten and the halves, where carries and ties lie.
for exponent in range(-8, 9):
    for mantissa in (1, 9.995, 9.9995, 4.5, 1.005, 2.5):
        x = f32(mantissa * 10.0 ** exponent)
        for neighbour in (x, f32(x * (1 + 2 ** -23)), f32(x * (1 - 2 ** -24))):
            lines.append((neighbour, 3))
            lines.append((neighbour, 4))

print("# float\tdigits\ttext (written by tests/summary/make_page_numbers.py)")
for x, digits in lines:
    print("%s\t%d\t%s" % (written(x), digits, page_number(x, digits)))
