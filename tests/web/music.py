#!/usr/bin/env python3
"""The page's music: the piece the game plays is held back until the player's first click, then
sounds through Web Audio; its end reaches the game as the sequencer's notice, and the game's
own handler plays it again; "Music off" stops it. The piece is ended early through the page's
hook, as its last note would end it, so the test takes seconds, not the piece's 90.

usage: music.py SITE"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from browser import Browser, PageError  # noqa: E402
import play_game  # noqa: E402

CM_MUSICOFF = 5


def main():
    page = Browser(sys.argv[1], extra_flags=["--autoplay-policy=no-user-gesture-required"])
    problems = []
    try:
        page.open("?seed=1")
        if page.eval("dicemere.music()[0]") != 0:
            problems.append("the piece started before the first click")
        page.mouse(*page.board_point(5, 5))
        page.wait_for("dicemere.music()[0] === 1 && dicemere.music()[1]", timeout=30,
                      what="the piece to start after the first click")
        # The end the game is told of is the piece's last beat, 90 s in, not the end of the
        # rendering's samples, which go on while the last notes die away.
        end = page.eval("dicemere.pieceEnd('zelvo')")
        if end is None or not 89.9 <= end <= 90.1:
            problems.append(f"the page takes the piece to end at {end} s, not at its last beat")
        for round_ in (2, 3):
            page.eval("dicemere.endPiece()")
            page.wait_for(f"dicemere.music()[0] === {round_} && dicemere.music()[1]", timeout=30,
                          what=f"the game to play the piece again after its end ({round_})")
        # A click on the board before a game says where to start one; the music plays on under
        # the box.
        page.wait_for("dicemere.boxText() !== null", what="the box a click before a game shows")
        page.click_element('.box button[data-answer="1"]')
        page.settle()
        play_game.choose_menu(page, CM_MUSICOFF)
        page.wait_for("!dicemere.music()[1]", timeout=30, what="Music off to stop the piece")
        page.settle()
        if page.eval("dicemere.music()[0]") != 3:
            problems.append("the piece started again after Music off")
        problems += page.messages
    except PageError as e:
        problems.append(str(e))
    finally:
        page.close()
    for p in problems:
        print(p)
    if not problems:
        print("the piece starts with the first click, its end restarts it through the game, Music off stops it")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
