#!/usr/bin/env python3
"""Plays a replay (a whole session of driver steps) in a fresh copy of the game
folder and compares what it left behind with the references kept beside it.

usage: run_replay.py --drive BIN --game GAME_DIR --work WORK_DIR [--regenerate] [--every-frame] REPLAY

A replay is a velmar-drive script with four more lines the runner handles:
  seed N      the random seed of every game process of the replay (default 1)
  restart     this game process ends here; a new one starts on the same folder
  digest FIELD...
              settings of the state dump this replay is about, hashed beside
              the fields every replay keeps (none unless named)
  (shot NAME) is kept, and the picture is compared with the reference
              pictures/<replay>-<NAME> at a tolerance

The digest is the last process's state dump reduced to what must not change
(the fields of KEPT and those the replay names), plus the saved files
(velmar.cfg, puzzle<NN>.sav and resume.sav) by content hash. A setting enters
only the digests of the replays that name it, so a new setting, a new field
of the dump, changes no digest. Without
--regenerate a missing or different reference fails; with it the references
are written. References are never written otherwise. With --every-frame the
driver runs every frame, where the game would rest while nothing is due: the
same references must hold, as the game plays the same either way.
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FIRST_CONFIG = os.path.join(HERE, "..", "..", "assets", "config", "make_config.py")

# Dump values that must not change from one run of any replay to the next:
# where the game is, the puzzle, the records, what was heard. No setting is
# here: a replay names the settings it is about on a `digest` line.
KEPT = ["CurrentScreen", "GameInProgress", "PlayTimeMs", "CurrentTool", "PictureIndex", "CurrentPage",
        "PuzzleComplete", "SelectedSlot", "SlotNames", "HighScores", "Notice", "GridN", "SnapDistance",
        "TopZ", "JoinFlags", "Pieces", "CurrentTrack", "Sounds"]

# Pixels whose channels all stay within this of the reference count as equal;
# a picture may differ in at most this share of its pixels.
CHANNEL_TOLERANCE = 24
PIXEL_SHARE_TOLERANCE = 0.01


def parse(path):
    seed, segments, shots, fields = 1, [[]], [], []
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split() if not line.lstrip().startswith("type ") else line.split()
            if words[:1] == ["seed"]:
                seed = int(words[1])
            elif words[:1] == ["restart"]:
                segments.append([])
            elif words[:1] == ["digest"]:
                fields += words[1:]
            else:
                if words[:1] == ["shot"]:
                    shots.append(words[1])
                segments[-1].append(line.rstrip("\n"))
    return seed, segments, shots, fields


def fresh_game_folder(game, work):
    if os.path.exists(work):
        shutil.rmtree(work)
    # The built folder may hold a player's own settings and saved games: the
    # replay starts from the first installed configuration and no saves.
    shutil.copytree(game, work, ignore=lambda d, names: [
        n for n in names if d == game and (n in ("velmar.cfg", "settings.ini") or n.endswith(".sav")
                                           or n.endswith(".damaged"))])
    subprocess.run([sys.executable, FIRST_CONFIG, os.path.join(work, "velmar.cfg"),
                    os.path.join(work, "cfg.stamp")], check=True, stdout=subprocess.DEVNULL)
    os.remove(os.path.join(work, "cfg.stamp"))


def run_segments(drive, work, seed, segments, every_frame=False):
    dump = os.path.join(work, "replay-dump.json")
    for number, steps in enumerate(segments, 1):
        if os.path.exists(dump):
            os.remove(dump)
        script = os.path.join(work, f"replay-part{number}.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(steps + ["dump replay-dump.json"]) + "\n")
        options = ["--check-screen", "--seed", str(seed)] + (["--every-frame"] if every_frame else [])
        result = subprocess.run([drive] + options + [work, script], cwd=work,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            sys.exit(f"part {number} of the replay ended with status {result.returncode}:\n{result.stderr}")
        if result.stderr.strip():
            sys.exit(f"part {number} of the replay wrote to stderr:\n{result.stderr}")
    return dump


def digest(work, dump, fields):
    out = {}
    if os.path.exists(dump):
        with open(dump, encoding="utf-8") as f:
            state = json.load(f)
        missing = [name for name in fields if name not in state]
        if missing:
            sys.exit(f"the replay's digest line names fields the dump does not have: {' '.join(missing)}")
        for name in KEPT + fields:
            out[name] = state.get(name)
        out["PictureList"] = [os.path.basename(p) for p in state.get("PictureList", [])]
        out["Notice"] = str(out.get("Notice", "")).replace(work, "<game>")
    else:
        out["Closed"] = True  # the last process left through the exit screen
    files = {}
    for name in sorted(os.listdir(work)):
        if name == "velmar.cfg" or name.endswith(".sav") or name.endswith(".damaged"):
            with open(os.path.join(work, name), "rb") as f:
                data = f.read()
            if name == "resume.sav":
                # Its check sum covers the picture's path, so the folder too.
                data = data[:-4]
            # A saved game names its picture by full path (a short string):
            # the folder of this run is not part of what must not change.
            # resume.sav names it twice, the second time after a 2-byte length.
            length = rb"[\x00-\xff]{2}" if name == "resume.sav" else rb"[\x00-\xff]"
            data = re.sub(length + re.escape(work.encode()), b"<game>", data)
            files[name] = hashlib.sha256(data).hexdigest()
    out["Files"] = files
    return out


def read_png(path):
    """The driver's shots: 8-bit RGB or RGBA, not interlaced. Returns (size, RGB bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos, idat, width, height, channels = 8, b"", 0, 0, 3
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB(A) pictures are compared")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line) if channels == 3 else bytes(b for j, b in enumerate(line) if j % 4 != 3))
        previous = line
    return (width, height), b"".join(rows)


def compare_picture(actual_path, reference_path):
    if not os.path.exists(reference_path):
        return f"no reference picture {reference_path} (make it with scripts/replays.sh --regenerate)"
    (actual_size, a), (reference_size, r) = read_png(actual_path), read_png(reference_path)
    if actual_size != reference_size:
        return f"{actual_path}: size {actual_size} differs from the reference's {reference_size}"
    differing = 0
    for i in range(0, len(a), 3):
        if (abs(a[i] - r[i]) > CHANNEL_TOLERANCE or abs(a[i + 1] - r[i + 1]) > CHANNEL_TOLERANCE
                or abs(a[i + 2] - r[i + 2]) > CHANNEL_TOLERANCE):
            differing += 1
    share = differing / (len(a) // 3)
    if share > PIXEL_SHARE_TOLERANCE:
        return f"{actual_path}: {share:.2%} of the pixels differ from {reference_path}"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--drive", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--regenerate", action="store_true")
    parser.add_argument("--every-frame", action="store_true")
    parser.add_argument("replay")
    args = parser.parse_args()

    name = os.path.splitext(os.path.basename(args.replay))[0]
    reference_dir = os.path.dirname(os.path.abspath(args.replay))
    work = os.path.abspath(args.work)
    seed, segments, shots, fields = parse(args.replay)
    fresh_game_folder(os.path.abspath(args.game), work)
    if args.regenerate and args.every_frame:
        sys.exit("references are written from the game as it runs: without --every-frame")
    state = digest(work, run_segments(os.path.abspath(args.drive), work, seed, segments, args.every_frame), fields)
    text = json.dumps(state, indent=1, sort_keys=True) + "\n"

    digest_path = os.path.join(reference_dir, name + ".digest.json")
    pictures = [(os.path.join(work, shot), os.path.join(reference_dir, "pictures", f"{name}-{shot}"))
                for shot in shots]
    if args.regenerate:
        with open(digest_path, "w", encoding="utf-8") as f:
            f.write(text)
        for actual, reference in pictures:
            os.makedirs(os.path.dirname(reference), exist_ok=True)
            shutil.copyfile(actual, reference)
        print(f"{name}: references written")
        return

    failures = []
    if not os.path.exists(digest_path):
        failures.append(f"no reference digest {digest_path} (make it with scripts/replays.sh --regenerate)")
    else:
        with open(digest_path, encoding="utf-8") as f:
            expected = f.read()
        if expected != text:
            actual_path = os.path.join(work, name + ".digest.json")
            with open(actual_path, "w", encoding="utf-8") as f:
                f.write(text)
            failures.append(f"the digest differs from the reference: diff {digest_path} {actual_path}")
    for actual, reference in pictures:
        problem = compare_picture(actual, reference)
        if problem:
            failures.append(problem)
    if failures:
        sys.exit("\n".join(failures))
    print(f"{name}: digest and {len(pictures)} picture(s) match")


if __name__ == "__main__":
    main()
