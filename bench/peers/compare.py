#!/usr/bin/python3
"""Ours beside other programs on the same generated files, each run a separate process.

Usage: compare.py BIN_DIR CACHE_FOLDER [--runs N] [--only WORK ...]
BIN_DIR holds run_once and pairsheet-server (a Release build with -DPAIRSHEET_BUILD_BENCH=ON);
CACHE_FOLDER holds the tables of make_inputs.py and DuckDB's node package (setup-peers.sh).
For every work, each round runs ours and then every peer, so that a machine whose speed drifts
slows both sides of a ratio alike. Reported per work: the median over the rounds of the
processor time (user + system, children included) and of the peak memory of each process
(ours: the program and the pairsheet-server separately), and the median of the per-round ratios
ours / peer. The load average is printed at the start and the end.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
SAVE_ROWS = 1000000


def run(command):
    """Runs command; returns (its processor seconds, its peak memory in MB, what it printed)."""
    with tempfile.TemporaryFile() as out:
        process = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        out.seek(0)
        printed = out.read().decode("utf-8", "replace")
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed:\n%s" % (" ".join(command), printed))
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024, printed


class Ours:
    def __init__(self, bin_dir, arguments):
        self.command = [os.path.join(bin_dir, "run_once")] + arguments

    def measure(self):
        _, _, printed = run(self.command)
        figures = json.loads(printed.strip().splitlines()[-1])
        # run_once's own account, which leaves out a save's filling of the grid beforehand.
        cpu = figures["program_cpu_s"] + figures["server_cpu_s"]
        return {"cpu": cpu, "server_cpu": figures["server_cpu_s"],
                "program_mb": figures["program_peak_mb"], "server_mb": figures["server_peak_mb"]}


class Peer:
    def __init__(self, name, command):
        self.name = name
        self.command = command

    def measure(self):
        cpu, peak, _ = run(self.command)
        return {"cpu": cpu, "peak_mb": peak}


def works(bin_dir, cache, scratch):
    def table(name):
        return os.path.join(cache, name)

    node = os.path.join(cache, "node", "node_modules")
    csv_file = table("load-1000000x10.csv")
    ssconvert_out = os.path.join(scratch, "ssconvert.csv")
    return {
        "csv": ("load 1,000,000 x 10 .csv", csv_file, Ours(bin_dir, ["load", csv_file]), [
            Peer("DuckDB read_csv (2 threads)",
                 ["env", "NODE_PATH=" + node, "node", os.path.join(HERE, "duckdb_load.mjs"),
                  csv_file]),
            Peer("Python's csv module",
                 [PYTHON, os.path.join(HERE, "python_csv_load.py"), csv_file])]),
        "xls": ("load 65,000 x 10 .xls", table("load-65000x10.xls"),
                Ours(bin_dir, ["load", table("load-65000x10.xls")]), [
                    Peer("python3-xlrd", [PYTHON, os.path.join(HERE, "xlrd_load.py"),
                                          table("load-65000x10.xls")])]),
        "xlsx": ("load 200,000 x 10 .xlsx", table("load-200000x10.xlsx"),
                 Ours(bin_dir, ["load", table("load-200000x10.xlsx")]), [
                     Peer("xlsx2csv", ["sh", "-c", 'exec xlsx2csv "$1" > /dev/null', "xlsx2csv",
                                       table("load-200000x10.xlsx")]),
                     Peer("ssconvert", ["ssconvert", table("load-200000x10.xlsx"),
                                        ssconvert_out])]),
        "ods": ("load 200,000 x 10 .ods", table("load-200000x10.ods"),
                Ours(bin_dir, ["load", table("load-200000x10.ods")]), [
                    Peer("ssconvert", ["ssconvert", table("load-200000x10.ods"),
                                       ssconvert_out])]),
        "xlsx-1m": ("load 1,000,000 x 10 .xlsx", table("load-1000000x10.xlsx"),
                    Ours(bin_dir, ["load", table("load-1000000x10.xlsx")]), []),
        "match": ("`pairsheet-match`, 100,000 x 100,000 CSV, ids in free text, no RESULT", None,
                  Peer("pairsheet-match", [os.path.join(bin_dir, "pairsheet-match"),
                                           table("match-ids-100000.csv"), "1",
                                           table("match-texts-100000.csv"), "2"]), [
                      Peer("plain Aho-Corasick program writing the pairs",
                           [os.path.join(bin_dir, "match_peer_aho_corasick"),
                            table("match-ids-100000.csv"), "1", table("match-texts-100000.csv"),
                            "2", os.path.join(scratch, "pairs.txt")])]),
        "save-csv": ("save 1,000,000 x 12 as .csv (without the load)", None,
                     Ours(bin_dir, ["save-csv", str(SAVE_ROWS),
                                    os.path.join(scratch, "ours.csv")]), [
                         Peer("Python's csv writer",
                              [PYTHON, os.path.join(HERE, "..", "save", "csv_peer_python.py"),
                               os.path.join(scratch, "peer.csv")])]),
    }


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("cache")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", nargs="*")
    arguments = parser.parse_args()

    print("load average at the start:", load_average(), flush=True)
    print("| Work | Ours | Peer | Ratio ours / peer |")
    print("|---|---|---|---|")
    with tempfile.TemporaryDirectory() as scratch:
        for key, (title, source, ours, peers) in works(arguments.bin_dir, arguments.cache,
                                                       scratch).items():
            if arguments.only and key not in arguments.only:
                continue
            rounds = []
            for _ in range(arguments.runs):
                rounds.append((ours.measure(), [peer.measure() for peer in peers]))
            median = statistics.median
            if "server_cpu" in rounds[0][0]:
                ours_text = "%.2f s CPU (server %.2f s), peak %.0f MB program / %.0f MB server" % (
                    median(o["cpu"] for o, _ in rounds),
                    median(o["server_cpu"] for o, _ in rounds),
                    median(o["program_mb"] for o, _ in rounds),
                    median(o["server_mb"] for o, _ in rounds))
            else:
                ours_text = "%.2f s CPU, peak %.0f MB (largest process)" % (
                    median(o["cpu"] for o, _ in rounds), median(o["peak_mb"] for o, _ in rounds))
            if source:
                ours_text += " (file %.0f MB)" % (os.path.getsize(source) / 1e6)
            if not peers:
                print("| %s | %s | — | — |" % (title, ours_text), flush=True)
            for i, peer in enumerate(peers):
                peer_text = "%s %.2f s CPU, peak %.0f MB" % (
                    peer.name, median(p[i]["cpu"] for _, p in rounds),
                    median(p[i]["peak_mb"] for _, p in rounds))
                ratio = median(o["cpu"] / p[i]["cpu"] for o, p in rounds)
                print("| %s | %s | %s | %.2f |" % (title, ours_text, peer_text, ratio),
                      flush=True)
    print("load average at the end:", load_average())


if __name__ == "__main__":
    main()
