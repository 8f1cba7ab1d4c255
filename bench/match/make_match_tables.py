#!/usr/bin/env python3
"""Writes the three table shapes of the end-to-end match figures into FOLDER/SHAPE/table1.csv and
table2.csv: 100,000 rows each, ";" between fields, no quoting. Table 1 holds a key and a number,
table 2 a number and a free text; column 1 of table 1 is matched against column 2 of table 2.

  short_keys  keys of 2 to 4 lowercase letters against texts of 24 letters and blanks
  tiny_alphabet  keys of 11 to 13 letters over "ab" against texts of 14 letters over "ab"
  umlauts     keys of three German syllables, most with umlauts, against twelve such words

Each shape gives about ten million pairs. Usage: make_match_tables.py FOLDER [ROWS]
"""
import os
import random
import sys

SYLLABLES = ["mü", "lä", "rö", "ßen", "stra", "be", "gär", "ten", "hö", "fe", "kü", "che",
             "bä", "cker", "grü", "ne", "wö", "lfe", "sä", "ge", "zö", "ll", "fü", "ße"]


def short_keys(rng):
    length = rng.choices([2, 3, 4], weights=[2, 58, 40])[0]
    key = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(length))
    text = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz  ") for _ in range(24))
    return key, text


def tiny_alphabet(rng):
    key = "".join(rng.choice("ab") for _ in range(rng.randint(11, 13)))
    text = "".join(rng.choice("ab") for _ in range(14))
    return key, text


def umlauts(rng):
    key = "".join(rng.choice(SYLLABLES) for _ in range(3))
    text = " ".join("".join(rng.choice(SYLLABLES) for _ in range(3)) for _ in range(12))
    return key, text


SHAPES = {"short_keys": short_keys, "tiny_alphabet": tiny_alphabet, "umlauts": umlauts}


def main():
    folder = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    for name, make in SHAPES.items():
        rng = random.Random(name)
        os.makedirs(os.path.join(folder, name), exist_ok=True)
        pairs = [make(rng) for _ in range(rows)]
        with open(os.path.join(folder, name, "table1.csv"), "w", encoding="utf-8") as out:
            for n, (key, _) in enumerate(pairs):
                out.write(f"{key};{n}\n")
        with open(os.path.join(folder, name, "table2.csv"), "w", encoding="utf-8") as out:
            for n, (_, text) in enumerate(pairs):
                out.write(f"{n};{text}\n")


if __name__ == "__main__":
    main()
