#!/usr/bin/env python3
"""A long random session: the driver fed random pointer moves, clicks, drags,
keys, typed text and display loss over every screen, with a fixed seed.

usage: soak.py --drive BIN --game GAME_DIR --work WORK_DIR [--seed N] [--minutes M] [--part-minutes P]

The session runs for M minutes of the game's virtual time, in parts of P
minutes, each part a new game process on the same folder (so settings, saved
games and scores written by one part are read by the next, and the Exit button
pressed at random only ends a part early). Every part must end with status 0
and nothing on stderr (the sanitizers report there). Prints each part's
virtual time and the driver's peak memory.
"""
import argparse
import json
import os
import random
import resource
import shutil
import subprocess
import sys

FRAME_MS = 16

# Where the buttons of the screens are, so that random clicks often act.
HOT_SPOTS = [(400, 240), (400, 276), (400, 312), (400, 348), (400, 384), (400, 492), (400, 528),
             (106, 561), (670, 560), (200, 533), (237, 533), (274, 533), (200, 560), (237, 560), (274, 560),
             (420, 561), (558, 511), (644, 511), (150, 250), (270, 250), (390, 340), (510, 440), (630, 250),
             (300, 287), (300, 322), (300, 392), (450, 357), (600, 427), (400, 223), (400, 299), (400, 451),
             (524, 584), (553, 584), (598, 584), (638, 584), (675, 584), (783, 580)]
KEYS = ["Escape", "Enter", "Backspace", "Tab", "Up", "F1", "F2", "a", "p", "z", "x", "q", "1"]


def random_part(rng, frames_wanted):
    steps, frames, lost, held = [], 0, False, set()
    while frames < frames_wanted:
        roll = rng.random()
        if roll < 0.25:
            x, y = rng.choice(HOT_SPOTS) if rng.random() < 0.6 else (rng.randrange(0, 800), rng.randrange(0, 600))
            steps += [f"move {x} {y}", "frames 2", f"click {x} {y}"]
            frames += 4
        elif roll < 0.45:
            steps.append(f"move {rng.randrange(-20, 820)} {rng.randrange(-20, 620)}")
            steps.append("frames 1")
            frames += 1
        elif roll < 0.55:  # a drag
            x, y = rng.randrange(0, 800), rng.randrange(300, 600)
            steps += [f"move {x} {y}", "frames 2", "down left", "frames 2"]
            for _ in range(rng.randrange(1, 6)):
                steps += [f"move {rng.randrange(0, 800)} {rng.randrange(0, 600)}", "frames 2"]
            steps += ["up", "frames 1"]
            frames += 20
        elif roll < 0.65:
            steps.append(f"key {rng.choice(KEYS)}")
        elif roll < 0.70:
            modifier = rng.choice(["Shift", "Ctrl"])
            if modifier in held:
                steps.append(f"keyup {modifier}")
                held.discard(modifier)
            else:
                steps.append(f"keydown {modifier}")
                held.add(modifier)
        elif roll < 0.74:
            text = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz ABC0123456789.-") for _ in range(rng.randrange(1, 40)))
            steps.append(f"type {text}")
        elif roll < 0.76:
            steps.append("regain" if lost else "lose")
            lost = not lost
        elif roll < 0.78:
            steps.append("down right")
            steps.append("up")
        else:
            n = rng.choice([1, 5, 30, 120, 600])
            steps.append(f"frames {n}")
            frames += n
    if lost:
        steps.append("regain")
    for modifier in held:
        steps.append(f"keyup {modifier}")
    steps.append("frames 10")
    steps.append("dump soak-end.json")
    return steps


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--drive", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--minutes", type=float, default=5)
    parser.add_argument("--part-minutes", type=float, default=5)
    args = parser.parse_args()

    work = os.path.abspath(args.work)
    if os.path.exists(work):
        shutil.rmtree(work)
    shutil.copytree(os.path.abspath(args.game), work)
    rng = random.Random(args.seed)
    total_frames = int(args.minutes * 60000 / FRAME_MS)
    part_frames = max(1, int(args.part_minutes * 60000 / FRAME_MS))
    done, part = 0, 0
    while done < total_frames:
        part += 1
        frames = min(part_frames, total_frames - done)
        script = os.path.join(work, "soak-part.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(random_part(rng, frames)) + "\n")
        result = subprocess.run([os.path.abspath(args.drive), "--seed", str(args.seed + part), work, script],
                                cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        if result.returncode != 0 or result.stderr.strip():
            shutil.copyfile(script, os.path.join(work, f"soak-failed-part{part}.txt"))
            sys.exit(f"soak part {part} (seed {args.seed}) ended with status {result.returncode}; its script is "
                     f"kept as soak-failed-part{part}.txt\n{result.stderr}")
        done += frames
        end = os.path.join(work, "soak-end.json")
        where = "left through Exit"
        if os.path.exists(end):
            with open(end, encoding="utf-8") as f:
                state = json.load(f)
            os.remove(end)
            where = f"screen {state['CurrentScreen']}, game in progress {state['GameInProgress']}"
        print(f"part {part}: {done * FRAME_MS / 60000:.1f} of {args.minutes:g} virtual minutes scripted, ended on "
              f"{where}; peak memory of the driver so far {peak_kib / 1024:.1f} MiB", flush=True)


if __name__ == "__main__":
    main()
