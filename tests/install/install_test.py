#!/usr/bin/env python3
"""Installs the game into a temporary DESTDIR and plays the installed copy.

usage: install_test.py --build BUILD_DIR --drive VELMAR_DRIVE --work WORK_DIR --version VERSION
                       [--bindir games] [--stripped]

The installed game runs headless through the driver (its GAME_DIR is the
installed games/, so the game decides its folders exactly as the installed
executable does), with HOME and the XDG variables in the work folder. Checks:
the layout of the install; a game played, saved and left writes the
configuration and the saved game where the per-user rules say and nothing
under the installed tree; a photograph on the command line is copied into the
player's pictures and chosen on the new-game screen; the installed executable
answers --version and refuses bad words with one line and exit status 2.
"""
import argparse
import gzip
import json
import os
import shutil
import struct
import subprocess
import sys

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL: " + what, file=sys.stderr)


def snapshot(root):
    """Every file and folder under root with what would show a write."""
    found = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            found[os.path.relpath(path, root)] = (st.st_mode, st.st_size, st.st_mtime_ns)
    return found


def user_env(work, name):
    env = dict(os.environ)
    home = os.path.join(work, name, "home")
    os.makedirs(home)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(work, name, "config"),
               XDG_DATA_HOME=os.path.join(work, name, "data"), XDG_CACHE_HOME=os.path.join(work, name, "cache"))
    return env


def drive(args, bindir, script_text, env, work, name, game_args=()):
    script = os.path.join(work, name + ".script")
    with open(script, "w") as f:
        f.write(script_text)
    cmd = [args.drive, "--seed", "5", bindir, script]
    if game_args:
        cmd += ["--"] + list(game_args)
    run = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=600)
    check(run.returncode == 0, f"{name}: driver exit {run.returncode}: {run.stderr.strip()}")
    return run


def read_short_string(data, offset):
    n = data[offset]
    return data[offset + 1:offset + 1 + n].decode("latin-1")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--drive", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--version", required=True, help="the project's version, which --version must print")
    parser.add_argument("--stripped", action="store_true", help="the build strips what it installs")
    parser.add_argument("--bindir", default="games", help="folder of the executable below the prefix")
    args = parser.parse_args()

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    dest = os.path.join(work, "dest")
    env = dict(os.environ, DESTDIR=dest)
    subprocess.run(["cmake", "--install", args.build, "--prefix", "/usr"], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    usr = os.path.join(dest, "usr")
    bindir = os.path.join(usr, args.bindir)
    share = os.path.join(usr, "share")
    content = os.path.join(share, "velmar")

    # --- The layout -------------------------------------------------------------
    for rel in [args.bindir + "/velmar", "share/velmar/velmar.dxg", "share/velmar/velmar-2x.twins",
                "share/velmar/velmar-3x.twins", "share/velmar/velmar-4x.twins", "share/velmar/sounds.dxg", "share/velmar/velmar.cfg",
                "share/velmar/Music/menu.mid", "share/velmar/Music/stage5.mid",
                "share/applications/velmar.desktop", "share/man/man6/velmar.6.gz",
                "share/doc/velmar/copyright", "share/doc/velmar/changelog.gz"]:
        check(os.path.isfile(os.path.join(usr, rel)), "installed: " + rel)
    for size in (16, 22, 24, 32, 48, 64, 128, 256):
        check(os.path.isfile(os.path.join(share, f"icons/hicolor/{size}x{size}/apps/velmar.png")),
              f"icon {size}x{size}")
    check(os.access(os.path.join(bindir, "velmar"), os.X_OK), "the executable is executable")
    with open(os.path.join(bindir, "velmar"), "rb") as f:
        elf = f.read()
    check(not args.stripped or b".debug_info" not in elf and b".symtab" not in elf, "the installed executable is stripped")
    # The man page names the folders of this install (prefix /usr), no other.
    with gzip.open(os.path.join(share, "man/man6/velmar.6.gz"), "rt") as f:
        man = f.read()
    check("/usr/share/velmar/" in man and "/usr/" + args.bindir + "/velmar" in man and "/usr/local" not in man
          and "@" not in man, "the man page names the installed folders")
    check(("Velmar 4000 " + args.version) in man, "the man page gives the version")
    check(not os.path.exists(os.path.join(content, "fonts")), "no fonts bundled in share/velmar")
    samples = sorted(os.listdir(os.path.join(content, "Images")))
    check(len(samples) > 0 and all(s.endswith(".jpg") for s in samples), "sample pictures installed")
    check(any(f.endswith(".metainfo.xml") for f in os.listdir(os.path.join(share, "metainfo"))), "metainfo")

    # --- The installed executable's own words -----------------------------------------
    velmar = os.path.join(bindir, "velmar")
    run = subprocess.run([velmar, "--version"], capture_output=True, text=True, timeout=60)
    check(run.returncode == 0 and run.stdout == "Velmar 4000 " + args.version + "\n",
          "--version prints the project's version: " + repr(run.stdout))
    run = subprocess.run([velmar, "--help"], capture_output=True, text=True, timeout=60)
    check(run.returncode == 0 and "--data DIR" in run.stdout, "--help lists the options")
    notes = os.path.join(work, "notes.txt")
    with open(notes, "w") as f:
        f.write("not a picture\n")
    for words, said in [(["--fullscreen"], "unknown option --fullscreen"), ([notes], "Not a picture"),
                        ([os.path.join(work, "missing.jpg")], "No such file"),
                        (["--data", work], "no game in")]:
        run = subprocess.run([velmar] + words, capture_output=True, text=True, timeout=60,
                             env=user_env(work, "refused-" + str(len(FAILURES)) + words[0].replace("/", "_")))
        lines = run.stderr.strip().splitlines()
        check(run.returncode == 2, f"{words}: exit {run.returncode}, not 2")
        check(len(lines) == 1 and said in lines[0], f"{words}: one line saying '{said}': {run.stderr!r}")
        check(run.stdout == "", f"{words}: nothing on stdout")

    # --- A game played, saved and left, per user --------------------------------------
    before = snapshot(dest)
    env = user_env(work, "player")
    drive(args, bindir, """
key Escape
wait 1500
click 400 240        # New Game
wait 2500
click 670 560        # Play
wait 2500
expect CurrentScreen 3
click 300 420
move 200 200
frames 3
click 200 200
wait 500
key F1               # saved into slot 1
wait 500
key Escape
wait 2000
expect CurrentScreen 1
click 400 456        # Exit
wait 3000
""", env, work, "play")
    config = os.path.join(env["XDG_CONFIG_HOME"], "velmar")
    data = os.path.join(env["XDG_DATA_HOME"], "velmar")
    check(os.path.isfile(os.path.join(config, "velmar.cfg")), "velmar.cfg in $XDG_CONFIG_HOME/velmar")
    check(os.path.isdir(os.path.join(data, "Images")), "Images/ made in $XDG_DATA_HOME/velmar")
    save = os.path.join(data, "puzzle01.sav")
    check(os.path.isfile(save), "puzzle01.sav in $XDG_DATA_HOME/velmar")
    if os.path.isfile(save):
        with open(save, "rb") as f:
            picture = read_short_string(f.read(), 4)
        check(picture.startswith(os.path.join(content, "Images") + "/"),
              "the save keeps the sample's full path: " + picture)
    check(os.listdir(env["HOME"]) == [], "nothing written in HOME when the XDG variables are set")
    check(snapshot(dest) == before, "nothing written under the installed tree")

    # With only HOME set the defaults under it are used; the saved game loads again.
    env2 = dict(env)
    del env2["XDG_CONFIG_HOME"], env2["XDG_DATA_HOME"]
    shutil.copytree(config, os.path.join(env2["HOME"], ".config", "velmar"))
    shutil.copytree(data, os.path.join(env2["HOME"], ".local", "share", "velmar"))
    drive(args, bindir, """
key Escape
wait 1500
key F2               # slot 1 loaded, its picture found in the installed samples
wait 500
expect GameInProgress true
expect Notice Game loaded from slot 1
""", env2, work, "load")

    # --- A photograph on the command line ------------------------------------------------
    env3 = user_env(work, "photo")
    desk = os.path.join(work, "desk")
    os.makedirs(desk)
    photo = os.path.join(desk, "Mountain Lake.jpg")  # the name of a sample: both are offered
    shutil.copyfile(os.path.join(content, "Images", "Mountain Lake.jpg"), photo)
    with open(photo, "ab") as f:
        f.write(b"\0")  # another file than the sample, still a JPEG
    dump = os.path.join(work, "photo.json")
    drive(args, bindir, "frames 2\ndump " + dump + "\n", env3, work, "photo", [photo])
    copy = os.path.join(env3["XDG_DATA_HOME"], "velmar", "Images", "Mountain Lake.jpg")
    check(os.path.isfile(photo), "the photograph stays where it was")
    check(os.path.isfile(copy), "the photograph is copied into the player's Images")
    if os.path.isfile(dump):
        with open(dump) as f:
            state = json.load(f)
        check(state["CurrentScreen"] == 2, "starts on the new-game screen")
        chosen = state["PictureList"][state["PictureIndex"]]
        check(chosen == copy, "the new-game screen chose the copy: " + chosen)
        check(os.path.join(content, "Images", "Mountain Lake.jpg") in state["PictureList"],
              "the samples are offered beside it")
    check(snapshot(dest) == before, "nothing written under the installed tree by the photograph run")

    if FAILURES:
        print(f"{len(FAILURES)} check(s) failed", file=sys.stderr)
        return 1
    print("installed game: layout, per-user files, photograph and command line all as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
