#!/usr/bin/env python3
"""Plants one slip at a time in a scratch copy of the tree and runs the native tests on it.

A slip the tests let through (a survivor) is a fault a player could meet with every test green:
each survivor wants a test, or a reason why the slip changes nothing anyone can observe.

    scripts/mutants.py                 # every slip; prints survivors and the kill rate
    scripts/mutants.py --list          # the slips, without building
    scripts/mutants.py --only NAME...  # just those slips (names as --list prints them)
    scripts/mutants.py --rev REV       # the tree of a commit instead of the working tree
    scripts/mutants.py --scratch DIR   # keep the copy and its build there, to run again faster

The copy and its build live outside the repository (a temporary folder by default). The build is
the sanitizer build ./test.sh makes; the first run builds it whole, then each slip rebuilds only
what it touches. The tests of the web page, the desktop integration, the real window, the fuzz
smoke run and the layout checks are left out: they are slow and no slip here is about them.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass


@dataclass
class Slip:
    name: str
    file: str
    original: str  # exact text, found exactly once in the file
    replacement: str
    why: str


SLIPS = [
    # ---- core/: clicks, turn flow, scoring rules --------------------------------------------
    Slip("row-one-taller", "core/turn.cpp",
         "y <= RowTop(c) + RowHeight - 1", "y <= RowTop(c) + RowHeight",
         "a score row takes a click one pixel below itself"),
    Slip("sheet-left-edge", "core/turn.cpp",
         "x >= ScoreColumnLeft && x <= ScoreColumnRight",
         "x > ScoreColumnLeft && x <= ScoreColumnRight",
         "the sheet's first column takes no click"),
    Slip("sheet-right-edge", "core/turn.cpp",
         "x >= ScoreColumnLeft && x <= ScoreColumnRight",
         "x >= ScoreColumnLeft && x < ScoreColumnRight",
         "the sheet's last column takes no click"),
    Slip("die-right-edge", "core/turn.cpp",
         "x > p.X + DieSize", "x >= p.X + DieSize",
         "a die's right edge takes no click"),
    Slip("die-top-edge", "core/turn.cpp",
         "y < p.Y ||", "y <= p.Y ||",
         "a die's top edge takes no click"),
    Slip("handover-rolls-for-computer", "core/turn.cpp",
         "if (GameMode != 0 || CurrentPlayer == 1) RollDice();", "RollDice();",
         "the click that hands over to the computer rolls again after its turn"),
    Slip("empty-cup-rolls", "core/turn.cpp",
         "if (CupCount <= 0) {", "if (CupCount < 0) {",
         "an empty cup is thrown"),
    Slip("two-dice-many-sound", "core/turn.cpp",
         "CupCount <= 2 ? SoundOneDice", "CupCount <= 1 ? SoundOneDice",
         "two dice land with the sound of three"),
    Slip("place-not-taken", "core/turn.cpp",
         "    TablePlaces[p].Occupied = 1;\n    int f = Random.Range(6);",
         "    int f = Random.Range(6);",
         "two dice may land on one place"),
    Slip("roll-not-counted", "core/turn.cpp",
         "  ++RollCount;\n  DrawRollsLeft();", "  DrawRollsLeft();",
         "rolls are never counted, so there is no limit"),
    Slip("wrong-category-forgets-rolls", "core/turn.cpp",
         "PreviousRollCount = RollCount;", "PreviousRollCount = 0;",
         "taking a score back gives the turn all its rolls again"),
    Slip("give-back-before-roll", "core/turn.cpp",
         "LastCategory == 0 && RollCount > 0", "LastCategory == 0 && RollCount >= 0",
         "Give Back Dice works before the first roll"),
    Slip("wrong-category-after-game", "core/turn.cpp",
         "LastCategory == 0 || GameInProgress == 0) return;", "LastCategory == 0) return;",
         "Wrong Category takes the last score of a finished game back"),
    Slip("wrong-category-keeps-total", "core/turn.cpp",
         "sheet.Total = static_cast<int16_t>(sheet.Total - sheet.Scores[LastCategory]);", "",
         "a score taken back stays in the total"),
    Slip("seat-wraps-late", "core/turn.cpp",
         "if (++CurrentPlayer > GameMode) CurrentPlayer = 1;",
         "if (++CurrentPlayer > GameMode + 1) CurrentPlayer = 1;",
         "the turn goes to a seat nobody sits in"),
    Slip("new-game-keeps-total", "core/turn.cpp",
         "    sheet.Total = 0;\n", "",
         "a new game starts with the old totals"),
    Slip("filled-scored-again", "core/scoring.cpp",
         "if (sheet.Scores[c] != -1 || MayScore == 0) return;", "if (MayScore == 0) return;",
         "a second click on a filled row scores it again"),
    Slip("score-before-roll", "core/scoring.cpp",
         "if (sheet.Scores[c] != -1 || MayScore == 0) return;",
         "if (sheet.Scores[c] != -1) return;",
         "a row takes a score before the dice are thrown"),
    Slip("full-house-either", "core/category_value.cpp",
         "counts.LowestWithCount(3) != 0 && counts.LowestWithCount(2) != 0",
         "counts.LowestWithCount(3) != 0 || counts.LowestWithCount(2) != 0",
         "a pair alone counts as a full house"),
    Slip("large-straight-high-only", "core/category_value.cpp",
         "counts.ShowsAll(2, 6) || counts.ShowsAll(1, 5) ? 30", "counts.ShowsAll(2, 6) ? 30",
         "1-2-3-4-5 is no large straight"),
    Slip("small-straight-no-top", "core/category_value.cpp",
         " || counts.ShowsAll(3, 6) ? 15", " ? 15",
         "3-4-5-6 is no small straight"),
    Slip("four-kind-exactly", "core/category_value.cpp",
         "counts.LowestWithAtLeast(4) != 0 ? sum", "counts.LowestWithCount(4) != 0 ? sum",
         "five equal dice score nothing as four of a kind"),
    Slip("game-ends-without-computer", "core/scoring.cpp",
         "int first = GameMode == 0 ? 0 : 1;", "int first = 1;",
         "against the computer the game ends before its last turn"),
    Slip("no-previous-total", "core/scoring.cpp",
         "  PreviousTotals[CurrentPlayer] = sheet.Total;\n", "",
         "the old total is not rubbed out when the new one is written"),
    Slip("pause-without-sound", "core/scoring.cpp",
         "if (SoundOn) PauseMs(1000);", "PauseMs(1000);",
         "the pen's second passes with the sound off too"),
    # ---- shell/: drawing, animations, keys, menus --------------------------------------------
    Slip("flight-pause-late", "shell/dice_drawing.cpp",
         "return step == 2 || step == 5 || step == 8;", "return step == 3 || step == 5 || step == 8;",
         "the flights into the cup and onto the table pause a frame late"),
    Slip("landing-pause-late", "shell/dice_drawing.cpp",
         "if (!IsPauseStep(s)) continue;", "if (!IsPauseStep(s - 1)) continue;",
         "the landing alone pauses a frame late"),
    Slip("flight-path", "shell/dice_drawing.cpp",
         "int dx = std::abs(CupMouthX - x) / 10", "int dx = std::abs(CupMouthX - x) / 9",
         "the flight takes another path (it ends restored, so only its frames show it)"),
    Slip("shake-frame", "shell/dice_drawing.cpp",
         "ShakeX[4] = {40, 30, 10, 30}", "ShakeX[4] = {40, 30, 20, 30}",
         "the shake's third frame stands elsewhere"),
    Slip("pip-centre", "shell/dice_drawing.cpp",
         "PipC[2] = {24, 16}", "PipC[2] = {24, 17}",
         "the centre pip one pixel low"),
    Slip("rolls-left-dots", "shell/dice_drawing.cpp",
         "if (left > 0) dots(", "if (left > 1) dots(",
         "the last roll left shows no dot"),
    Slip("score-position", "shell/dice_drawing.cpp",
         "sheetDc.Write(575 - width", "sheetDc.Write(576 - width",
         "a new score one pixel right of where a repaint puts it"),
    Slip("hidden-word-remembered", "shell/window.cpp",
         "    std::memset(TypedKeys, ' ', sizeof TypedKeys);\n", "",
         "the typed word is not forgotten after its box: two more keys show it again"),
    Slip("typed-window", "shell/window.cpp",
         "if (TypedCount > 5) TypedCount = 4;", "if (TypedCount > 4) TypedCount = 3;",
         "only four keys are kept, so the word never matches"),
    Slip("repaint-no-handover", "shell/paint.cpp",
         "    if (HandOverPending) {\n      DrawHandOverPicture();",
         "    if (false) {\n      DrawHandOverPicture();",
         "a repaint during a hand-over forgets the card over the cup"),
    Slip("total-line-previous", "shell/paint.cpp",
         "s.Write(375 + L - w1, 375, previous, ParchmentColour);", "",
         "the previous total is not rubbed out"),
    # ---- computer/ ---------------------------------------------------------------------------
    Slip("computer-chooses-early", "computer/turn.cpp",
         "if (RollCount > 2)", "if (RollCount > 1)",
         "the computer stops after two rolls"),
    Slip("computer-two-passes", "computer/turn.cpp",
         "for (int pass = 0; pass < 3; ++pass)", "for (int pass = 0; pass < 2; ++pass)",
         "the computer's turn may end without a score"),
    Slip("computer-returns-kept", "computer/strategy.cpp",
         "if (Dice[i].Keep != 0) continue;", "if (Dice[i].Keep == 0) continue;",
         "the computer throws the dice it meant to keep"),
    Slip("keep-high-faces", "computer/rules/keeping.cpp",
         "d.Keep[i] = d.Face[i] >= 4;", "d.Keep[i] = d.Face[i] > 4;",
         "with no pattern, fours are thrown again"),
    Slip("first-open-inverted", "computer/rules/choice.cpp",
         "if (open.IsOpen(c)) return c;", "if (!open.IsOpen(c)) return c;",
         "the computer chooses a filled category"),
    Slip("four-kind-pattern", "computer/rules/patterns.cpp",
         "int f = CountFaces(d).LowestWithCount(4);", "int f = CountFaces(d).LowestWithAtLeast(4);",
         "five equal dice are taken for four of a kind before a yacht"),
    # ---- records/ ----------------------------------------------------------------------------
    Slip("tie-enters-top-ten", "records/topten.cpp",
         "if (total <= table[10].Score) return 0;", "if (total < table[10].Score) return 0;",
         "a total equal to the tenth pushes it out"),
    Slip("tie-goes-above", "records/topten.cpp",
         "while (table[n].Score >= total)", "while (table[n].Score > total)",
         "a new total goes above an equal older one"),
    Slip("standing-ties", "records/topten.cpp",
         "if (totals[s] > places[c].Score && !placed[s])",
         "if (totals[s] >= places[c].Score && !placed[s])",
         "players with equal totals are placed in the other order"),
    Slip("computer-wins-ties", "records/topten.cpp",
         "return totals[1] >= totals[0] ?", "return totals[1] > totals[0] ?",
         "a tie with the computer puts the computer first"),
    Slip("zero-scores-listed", "records/topten.cpp",
         "table[i].Score <= 0) continue;", "table[i].Score < 0) continue;",
         "empty top-ten places are listed with 0"),
    Slip("long-path-kept", "records/topscores.cpp",
         "if (path.size() >= sizeof ScoreFilePath)", "if (path.size() > sizeof ScoreFilePath)",
         "a path of exactly the buffer's size loses its terminating zero"),
    # ---- platform/win/ -----------------------------------------------------------------------
    Slip("double-click-at-limit", "platform/win/input.cpp",
         "time - s.PressTime >= s.DoubleClickMs", "time - s.PressTime > s.DoubleClickMs",
         "a second press exactly 500 ms later is a double click"),
    Slip("double-click-rectangle", "platform/win/input.cpp",
         "std::abs(PointX(lParam) - s.PressX) <= DoubleClickWidth / 2",
         "std::abs(PointX(lParam) - s.PressX) < DoubleClickWidth / 2",
         "the double-click rectangle one pixel narrower each way"),
    Slip("triple-click", "platform/win/input.cpp",
         "      s.PressWindow = nullptr; // a third press starts again\n", "",
         "a third press is a second double click"),
    Slip("menu-keeps-press", "platform/win/input.cpp",
         "  case WM_COMMAND:\n  case WM_SYSCOMMAND:\n  case WM_CLOSE:\n"
         "    // Chosen in a menu or the frame: the mouse went elsewhere in between.\n"
         "    ForgetPress();\n    break;\n", "",
         "a click after a menu command makes a double click with the one before"),
    Slip("dialog-cancel-transfers", "platform/win/dialog.cpp",
         "if (run.Result == IDOK && TransferBuffer)", "if (TransferBuffer)",
         "a cancelled dialog still hands its controls' values back"),
    Slip("dialog-enables-disabled", "platform/win/dialog.cpp",
         "if (owner && wasEnabled && !owner->Destroyed)", "if (owner && !owner->Destroyed)",
         "a dialog ends by enabling an owner that was disabled before it"),
    Slip("input-during-modal", "platform/win/messages.cpp",
         "if (!allowInput && IsInput(it->message)) continue;", "",
         "the owner of a box gets input while the box is open"),
]

# The tests left out (ctest -E): slow, or about the page, the desktop integration, the real
# window and the layout of the files, which no slip here touches.
EXCLUDED_TESTS = ("^(web_|desktop_|realwindow_|fuzz_smoke$|code_follows_clang_format$"
                  "|folders_include_only_below$|game_calls_only_the_platform$)")

TEST_ENV = {
    "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=1",
    "LSAN_OPTIONS": "print_suppressions=0",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
    "QT_QPA_PLATFORM": "offscreen",
    "DICEMERE_AUDIO_OUTPUT": "null",
    "DBUS_SESSION_BUS_ADDRESS": "unix:path=/dev/null",
}


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def copy_tree(repo, src, rev):
    """The tree to plant slips in: a commit's files, or the working tree's tracked files."""
    if os.path.isdir(src):
        shutil.rmtree(src)
    os.makedirs(src)
    if rev:
        archive = subprocess.Popen(["git", "-C", repo, "archive", rev], stdout=subprocess.PIPE)
        subprocess.run(["tar", "-x", "-C", src], stdin=archive.stdout, check=True)
        if archive.wait() != 0:
            sys.exit(f"git archive {rev} failed")
        return
    files = run(["git", "-C", repo, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                check=True).stdout.split("\0")
    for f in files:
        if not f or not os.path.lexists(os.path.join(repo, f)):
            continue
        dest = os.path.join(src, f)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        shutil.copy2(os.path.join(repo, f), dest, follow_symlinks=False)


def sync_tree(repo, src, rev):
    """Brings a kept copy up to date file by file, so that only what changed is rebuilt."""
    fresh = src + ".fresh"
    copy_tree(repo, fresh, rev)
    for root, _, names in os.walk(fresh):
        for n in names:
            new = os.path.join(root, n)
            old = os.path.join(src, os.path.relpath(new, fresh))
            if not os.path.exists(old) or open(new, "rb").read() != open(old, "rb").read():
                os.makedirs(os.path.dirname(old), exist_ok=True)
                shutil.copyfile(new, old)  # a new time stamp: the build sees the change
    shutil.rmtree(fresh)


def check_slips(src):
    """Every slip's text is found exactly once; returns the problems."""
    problems = []
    names = set()
    for s in SLIPS:
        if s.name in names:
            problems.append(f"{s.name}: the name is used twice")
        names.add(s.name)
        path = os.path.join(src, s.file)
        if not os.path.exists(path):
            problems.append(f"{s.name}: {s.file} is not in the tree")
            continue
        n = open(path).read().count(s.original)
        if n != 1:
            problems.append(f"{s.name}: its text is found {n} times in {s.file}")
    return problems


def build(bld, jobs):
    r = run(["cmake", "--build", bld, "-j", str(jobs)])
    return r.returncode == 0, r.stdout


def ctest(bld, jobs, timeout, args):
    env = dict(os.environ, **TEST_ENV)
    r = run(["ctest", "--test-dir", bld, "-j", str(jobs), "--timeout", str(timeout)] + args, env=env)
    failed = [name for name, why in re.findall(r"^\s*\d+ - (.+?) \(([^()]*)\)\s*$", r.stdout, re.M)
              if why not in ("Not Run", "Disabled", "Skipped")]
    return r.returncode == 0, failed, r.stdout


def test(bld, jobs, timeout):
    """Runs the tests until one fails. A failure that the same tests do not repeat is taken for
    the machine's (a test of timing on a busy machine), and the run goes on without them."""
    excluded = EXCLUDED_TESTS
    for _ in range(3):
        ok, failed, out = ctest(bld, jobs, timeout, ["-E", excluded, "--stop-on-failure"])
        if ok or not failed:
            return ok, failed, out
        # A parameterised test's name goes on after two spaces ("  # GetParam() = ...").
        names = "|".join(re.escape(f.split("  # ")[0]) for f in failed)
        again, _, rerun = ctest(bld, jobs, timeout, ["-R", f"^({names})( |$)"])
        if not again or "No tests were found" in rerun:
            return False, failed, out
        print(f"    (not repeated, so not counted: {', '.join(failed)})", flush=True)
        excluded += f"|^({names})( |$)"
    return ok, failed, out


def main():
    repo = run(["git", "rev-parse", "--show-toplevel"], cwd=os.path.dirname(os.path.abspath(__file__)),
               check=True).stdout.strip()
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--list", action="store_true", help="print the slips and stop")
    ap.add_argument("--only", nargs="+", metavar="NAME", help="run just these slips")
    ap.add_argument("--rev", help="plant the slips in this commit's tree (default: the working tree)")
    ap.add_argument("--scratch", help="folder for the copy and its build, kept (outside the repository)")
    ap.add_argument("--jobs", type=int, default=4, help="build and test jobs (default 4)")
    ap.add_argument("--timeout", type=int, default=120, help="seconds a test may take (default 120)")
    args = ap.parse_args()

    if args.list:
        for s in SLIPS:
            print(f"{s.name:30} {s.file:28} {s.why}")
        print(f"{len(SLIPS)} slips")
        return 0
    slips = SLIPS
    if args.only:
        unknown = set(args.only) - {s.name for s in SLIPS}
        if unknown:
            sys.exit("no such slip: " + ", ".join(sorted(unknown)))
        slips = [s for s in SLIPS if s.name in args.only]

    scratch = os.path.abspath(args.scratch) if args.scratch else tempfile.mkdtemp(prefix="dm-mutants-")
    if os.path.commonpath([scratch, repo]) == repo:
        sys.exit("the scratch folder must lie outside the repository")
    src, bld = os.path.join(scratch, "src"), os.path.join(scratch, "build")
    os.makedirs(scratch, exist_ok=True)
    if os.path.isdir(src):
        sync_tree(repo, src, args.rev)
    else:
        copy_tree(repo, src, args.rev)
    problems = check_slips(src)
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 2

    print(f"scratch copy in {scratch}", flush=True)
    r = run(["cmake", "-S", src, "-B", bld, "-G", "Ninja", "-DDICEMERE_SANITIZE=ON",
             "-DCMAKE_BUILD_TYPE=RelWithDebInfo"])
    if r.returncode != 0:
        print(r.stdout, file=sys.stderr)
        return 2
    start = time.time()
    ok, out = build(bld, args.jobs)
    if not ok:
        print(out[-4000:], file=sys.stderr)
        sys.exit("the unchanged tree does not build")
    ok, failed, out = test(bld, args.jobs, args.timeout)
    if not ok:
        print(out[-4000:], file=sys.stderr)
        sys.exit("the unchanged tree fails its tests: " + ", ".join(failed))
    print(f"unchanged tree: built and passed in {time.time() - start:.0f} s", flush=True)

    killed, survived, stillborn = [], [], []
    for i, s in enumerate(slips, 1):
        path = os.path.join(src, s.file)
        original = open(path).read()
        open(path, "w").write(original.replace(s.original, s.replacement, 1))
        t0 = time.time()
        try:
            ok, out = build(bld, args.jobs)
            if not ok:
                # A build step that checks the game (the help's figures against its scoring)
                # catches the slip; a compile error of the file itself means the slip is no C++.
                steps = re.findall(r"^FAILED: (.*)$", out, re.M)
                obj = os.path.basename(s.file) + ".o"
                if not steps or any(obj in step for step in steps):
                    stillborn.append(s)
                    verdict = "does not compile"
                else:
                    killed.append(s)
                    verdict = "killed by the build: " + steps[0][:100]
            else:
                passed, failed, out = test(bld, args.jobs, args.timeout)
                if passed:
                    survived.append(s)
                    verdict = "SURVIVED"
                else:
                    killed.append(s)
                    verdict = "killed by " + (", ".join(f.split("  # ")[0] for f in failed[:3])
                                              or "the test run")
        finally:
            open(path, "w").write(original)
        print(f"[{i}/{len(slips)}] {s.name}: {verdict} ({time.time() - t0:.0f} s)", flush=True)

    # Put the build back in step with the unchanged tree, so the next run starts clean.
    build(bld, args.jobs)
    tried = len(killed) + len(survived)
    print()
    print(f"slips: {len(slips)}, killed: {len(killed)}, survived: {len(survived)}, "
          f"not compiling: {len(stillborn)}")
    for s in survived:
        print(f"  survivor {s.name} ({s.file}): {s.why}")
    for s in stillborn:
        print(f"  does not compile: {s.name} ({s.file})")
    if tried:
        print(f"kill rate: {len(killed)}/{tried} = {100.0 * len(killed) / tried:.0f}%")
    if not args.scratch:
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if survived else 0


if __name__ == "__main__":
    sys.exit(main())
