#!/usr/bin/env python3
"""A long random session: the driver fed random pointer moves, clicks, drags,
keys, typed text and display loss over every screen, with a fixed seed.

usage: soak.py --drive BIN --game GAME_DIR --work WORK_DIR [--seed N] [--minutes M] [--part-minutes P]

The session runs for M minutes of the game's virtual time, in parts of P
minutes, each part a new game process on the same folder (so settings, saved
games and scores written by one part are read by the next, and the Exit button
pressed at random only ends a part early). Every part must end with status 0
and nothing on stderr (the sanitizers report there). Prints each part's
virtual time, scripted and played (a part left through Exit played only up to
the last of the marks it dumps each virtual minute), and the driver's peak
memory.

Memory must not grow with time. Each part is a fresh process doing the same
kind of work for the same time, so its peak should stay near the first
parts'; within a part, the resident size is sampled while it runs and the
last quarter of the samples must stay near the first half's. Both allow a
generous margin (half as much again plus 64 MiB): the screens differ in what
they hold. AddressSanitizer's store of freed blocks is kept to 16 MiB here
(see child_environment), or its filling would read as growth.
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

FRAME_MS = 16
MARK_FRAMES = 60000 // FRAME_MS   # a mark of how far a part got, each virtual minute
GROWTH_FACTOR = 1.5
GROWTH_SLACK_KIB = 64 * 1024

# Where the buttons of the screens are, so that random clicks often act.
HOT_SPOTS = [(400, 240), (400, 276), (400, 312), (400, 348), (400, 384), (400, 492), (400, 528),
             (106, 561), (670, 560), (200, 533), (237, 533), (274, 533), (200, 560), (237, 560), (274, 560),
             (420, 561), (558, 511), (644, 511), (150, 250), (270, 250), (390, 340), (510, 440), (630, 250),
             (300, 287), (300, 322), (300, 392), (450, 357), (600, 427), (400, 223), (400, 299), (400, 451),
             (524, 584), (553, 584), (598, 584), (638, 584), (675, 584), (783, 580)]
KEYS = ["Escape", "Enter", "Backspace", "Tab", "Up", "F1", "F2", "a", "p", "z", "x", "q", "1"]


def random_part(rng, frames_wanted):
    steps, frames, lost, held, next_mark = [], 0, False, set(), MARK_FRAMES
    while frames < frames_wanted:
        if frames >= next_mark:   # the Exit button may end the part early: marks tell how far it got
            steps.append(f"dump soak-at-{frames}.json")
            next_mark += MARK_FRAMES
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


def grown(later_kib, earlier_kib):
    return later_kib > earlier_kib * GROWTH_FACTOR + GROWTH_SLACK_KIB


def resident_kib(pid):
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return None


def child_environment():
    """AddressSanitizer holds freed blocks back (256 MiB by default) to catch
    late uses; filling that would look like growth, so the soak keeps it small
    unless the caller chose a size."""
    env = os.environ.copy()
    options = env.get("ASAN_OPTIONS", "")
    if "quarantine_size_mb" not in options:
        env["ASAN_OPTIONS"] = f"{options}:quarantine_size_mb=16" if options else "quarantine_size_mb=16"
    return env


def run_part(command, cwd):
    """Runs one game process; answers its status, its stderr, its own peak
    memory (KiB) and the resident sizes sampled while it ran."""
    with tempfile.TemporaryFile() as err:
        proc = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=err, env=child_environment())
        samples = []
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                break
            rss = resident_kib(proc.pid)
            if rss:
                samples.append(rss)
            time.sleep(0.05)
        proc.returncode = os.waitstatus_to_exitcode(status)   # reaped here, not by Popen
        err.seek(0)
        return proc.returncode, err.read().decode("utf-8", "replace"), usage.ru_maxrss, samples


def growth_within(samples):
    """A message when the last quarter of a part's samples rises above its first half."""
    if len(samples) < 20:
        return None
    early, late = max(samples[: len(samples) // 2]), max(samples[len(samples) * 3 // 4:])
    if grown(late, early):
        return f"resident memory rose from {early / 1024:.1f} MiB in the first half to {late / 1024:.1f} MiB at the end"
    return None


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
    done, part, peaks, played = 0, 0, [], 0
    while done < total_frames:
        part += 1
        frames = min(part_frames, total_frames - done)
        script = os.path.join(work, "soak-part.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(random_part(rng, frames)) + "\n")
        command = [os.path.abspath(args.drive), "--check-screen", "--seed", str(args.seed + part), work, script]
        status, stderr, peak_kib, samples = run_part(command, work)
        if status != 0 or stderr.strip():
            shutil.copyfile(script, os.path.join(work, f"soak-failed-part{part}.txt"))
            sys.exit(f"soak part {part} (seed {args.seed}) ended with status {status}; its script is "
                     f"kept as soak-failed-part{part}.txt\n{stderr}")
        peaks.append(peak_kib)
        baseline = max(peaks[:2])
        growth = growth_within(samples)
        if growth is None and part > 2 and grown(peak_kib, baseline):
            growth = f"peak memory {peak_kib / 1024:.1f} MiB against {baseline / 1024:.1f} MiB in the first parts"
        if growth:
            shutil.copyfile(script, os.path.join(work, f"soak-failed-part{part}.txt"))
            sys.exit(f"soak part {part} (seed {args.seed}): memory grows with time: {growth}; its script is "
                     f"kept as soak-failed-part{part}.txt")
        done += frames
        marks = [name for name in os.listdir(work) if name.startswith("soak-at-") and name.endswith(".json")]
        reached = max([int(name[8:-5]) for name in marks], default=0)
        for name in marks:
            os.remove(os.path.join(work, name))
        end = os.path.join(work, "soak-end.json")
        where = "left through Exit"
        if os.path.exists(end):
            reached = frames
            with open(end, encoding="utf-8") as f:
                state = json.load(f)
            os.remove(end)
            where = f"screen {state['CurrentScreen']}, game in progress {state['GameInProgress']}"
        played += reached
        print(f"part {part}: {done * FRAME_MS / 60000:.1f} of {args.minutes:g} virtual minutes scripted, "
              f"{played * FRAME_MS / 60000:.1f} played (this part {reached * FRAME_MS / 60000:.1f}), ended on "
              f"{where}; peak memory of the driver {peak_kib / 1024:.1f} MiB", flush=True)


if __name__ == "__main__":
    main()
