#!/usr/bin/env python3
"""Spearman's rho and its two-sided p, computed apart from the program for
the data sets of sites_test.cpp: ranks with ties at their mean rank, rho as
the correlation of the ranks, p exact by going through every ordering where
n <= 10 and there are no ties, else from Student's t with n - 2 degrees of
freedom (its tail by Simpson's rule on the density). Prints the table that
the test holds."""
import itertools
import math

DATA = [
    ("increasing with noise", [1, 2, 3, 4, 5, 6, 7, 8], [1.2, 1.9, 3.5, 3.1, 5.6, 6.2, 6.0, 8.8]),
    ("five, reversed pair", [10, 20, 30, 40, 50], [5, 4, 3, 1, 2]),
    ("ten, weak", [3, 1, 4, 1.5, 5, 9, 2, 6, 5.3, 8.9], [2, 7, 1, 8, 2.8, 1.8, 2.84, 5.9, 0.45, 2.35]),
    ("seven with ties", [1, 2, 2, 3, 4, 4, 5], [2, 1, 3, 3, 5, 4, 4]),
    ("twelve", [12, 7, 3, 9, 1, 5, 8, 11, 2, 6, 10, 4], [10, 8, 2, 11, 3, 4, 9, 12, 1, 7, 5, 6]),
    ("four, independent", [1, 2, 3, 4], [2, 4, 1, 3]),
    ("three, exact", [1, 2, 3], [1, 3, 2]),
    ("thirty, ties", [i % 7 for i in range(30)], [(i * 5) % 11 + (i % 7) for i in range(30)]),
]


def ranks(v):
    order = sorted(range(len(v)), key=lambda i: v[i])
    r = [0.0] * len(v)
    i = 0
    while i < len(v):
        j = i
        while j + 1 < len(v) and v[order[j + 1]] == v[order[i]]:
            j += 1
        for t in range(i, j + 1):
            r[order[t]] = (i + j) / 2 + 1
        i = j + 1
    return r


def pearson(a, b):
    ma, mb = sum(a) / len(a), sum(b) / len(b)
    sab = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    saa = sum((x - ma) ** 2 for x in a)
    sbb = sum((y - mb) ** 2 for y in b)
    return sab / math.sqrt(saa * sbb)


def t_tail(t, nu):
    """P(T > t) for t >= 0: 1/2 less the integral of the density from 0 to t."""
    c = math.gamma((nu + 1) / 2) / (math.sqrt(nu * math.pi) * math.gamma(nu / 2))
    f = lambda x: c * (1 + x * x / nu) ** (-(nu + 1) / 2)
    steps = 20000
    h = t / steps
    s = f(0) + f(t) + sum((4 if k % 2 else 2) * f(k * h) for k in range(1, steps))
    return 0.5 - s * h / 3


def spearman(x, y):
    rx, ry = ranks(x), ranks(y)
    n = len(x)
    rho = pearson(rx, ry)
    ties = len(set(x)) < n or len(set(y)) < n
    if n <= 10 and not ties:
        d = sum((a - b) ** 2 for a, b in zip(rx, ry))
        dmax = n * (n * n - 1) / 3
        hits = 0
        total = 0
        for p in itertools.permutations(range(n)):
            s = sum((p[i] - i) ** 2 for i in range(n))
            total += 1
            if abs(2 * s - dmax) >= abs(2 * d - dmax) - 1e-9:
                hits += 1
        return rho, hits / total, True
    t = rho * math.sqrt((n - 2) / (1 - rho * rho))
    return rho, min(1.0, 2 * t_tail(abs(t), n - 2)), False


for name, x, y in DATA:
    rho, p, exact = spearman(x, y)
    print(f'{{"{name}", {{{", ".join(repr(float(v)) for v in x)}}},\n {{{", ".join(repr(float(v)) for v in y)}}}, '
          f'{rho!r}, {p!r}, {"true" if exact else "false"}}},')
