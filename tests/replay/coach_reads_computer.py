#!/usr/bin/env python3
"""The coach reads each of the computer's decisions off the board the moment it is taken: over
whole games against the computer, every decision the computer's own trace reports is the one
the coach judged (the dice left on the table are those not sent back, the category scored is
the one chosen), on the same faces and roll; and no judged action is worth more than the best.

usage: coach_reads_computer.py DM_REPLAY DIST SCRIPT SEED..."""
import json
import subprocess
import sys


def main():
    replay, dist, script, *seeds = sys.argv[1:]
    problems = []
    for seed in seeds:
        out = subprocess.run([replay, "--seed", seed, "--coach", "--computer-trace", script],
                             cwd=dist, capture_output=True, text=True, check=True).stdout
        traced, judged = [], []
        for line in out.splitlines():
            if line.startswith('{"computer"'):
                traced.append(json.loads(line)["computer"])
            elif line.startswith('{"coach"'):
                c = json.loads(line)["coach"]
                if c["value_chosen"] > c["value_best"] + 1e-9:
                    problems.append(f"seed {seed}: a decision worth more than the best: {c}")
                if c["seat"] == 0:
                    judged.append(c)
        if not traced or len(traced) != len(judged):
            problems.append(f"seed {seed}: {len(traced)} decisions traced, {len(judged)} judged")
            continue
        for t, c in zip(traced, judged):
            if "returned" in t:
                want = {"keep": sorted(set(range(1, 6)) - set(t["returned"]))}
            else:
                want = {"score": t["scored"]["category"]}
            if c["chosen"] != want or c["faces"] != t["dice"] or c["roll"] != t["roll"]:
                problems.append(f"seed {seed}: traced {t}, judged {c}")
    for p in problems:
        print(p)
    if problems:
        sys.exit(1)
    print(f"{len(seeds)} games: every decision of the computer judged as it took it")


if __name__ == "__main__":
    main()
