"""Writes or checks the expected files of golden cases from an independent reader's result."""
import os


def write_or_check(root, input_name, expected_files, by_hand, args):
    """For every folder below root that holds input_name and is not a key of by_hand (case name:
    why its expected files are written by hand), expected_files(case, path) gives the sheet dump
    and the sheet list. expected.txt is written, expected-sheets.txt only where the case has one.
    With "--check" in args nothing is written and every differing file is listed. Returns the
    exit status."""
    check = "--check" in args
    differing = []
    for case in sorted(os.listdir(root)):
        folder = os.path.join(root, case)
        if case in by_hand or not os.path.isfile(os.path.join(folder, input_name)):
            continue
        dump, sheets = expected_files(case, os.path.join(folder, input_name))
        wanted = {"expected.txt": dump}
        if os.path.exists(os.path.join(folder, "expected-sheets.txt")):
            wanted["expected-sheets.txt"] = sheets
        for name, text in wanted.items():
            path = os.path.join(folder, name)
            if check:
                with open(path, encoding="utf-8", newline="") as f:
                    if f.read() != text:
                        differing.append(os.path.join(case, name))
            else:
                with open(path, "w", encoding="utf-8", newline="\n") as f:
                    f.write(text)
    for name in differing:
        print("differs from the independent reader:", name)
    return 1 if differing else 0


def write_case(folder, file_name, data, text_name, text):
    """Writes one hand-made case: the input file's bytes, and beside it the expected text
    (expected.txt, or expected-error.txt for a fail case) with "\\n" line ends."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, file_name), "wb") as f:
        f.write(data)
    with open(os.path.join(folder, text_name), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
