#!/usr/bin/env python3
"""CPU time of the real game in a real window, as a player's desktop runs it.

usage: window_bench.py --game GAME_DIR [--compare GAME_DIR] [--seconds N] [--only TEXT] [--shots DIR]

Each figure starts the game folder's `velmar` on its own virtual X server
(Xvfb), reaches the screen with the pointer and keys (xdotool), holds still
(or carries a piece in circles) and measures the CPU time the game process
used (user + system, every thread, from /proc/PID/stat) over N seconds of the
wall clock, as a share of one core, and keeps a screenshot of each in --shots
(numbered as the figures, "this" and "compared"). --compare runs the same figures on a
second game folder (another build of the game) in the same run, so both are
measured on the same machine under the same load.

The game runs in a copy of its folder with the first installed configuration,
so the player's own settings and saved games are never read or written.
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FIRST_CONFIG = os.path.join(HERE, "..", "assets", "config", "make_config.py")
BOARD_W, BOARD_H = 800, 600
TICKS = os.sysconf("SC_CLK_TCK")

# Where the screens' buttons are on the 800x600 board.
NEW_GAME = (400, 240)
OPTIONS = (400, 300)
SECOND_ROW_PICTURE = (390, 340)
PLAY = (670, 560)
RESTING_POINTER = (700, 120)

# An 800x600 window is measured on an 800x600 screen with no window manager,
# so every build's window has exactly that size; full screen needs a window
# manager (openbox) to give the window the whole screen.
FIGURES = [
    # name, screen size, window manager, window mode, what is measured, target
    ("play screen, nothing moving, 800x600 window", (800, 600), False, True, "still", "under 3%"),
    ("play screen, nothing moving, full screen 1920x1080", (1920, 1080), True, False, "still", "under 5%"),
    ("carrying a piece in circles, 800x600 window", (800, 600), False, True, "carry",
     "at most half of before, no gap over 50 ms"),
    ("main menu (its pieces drift), 800x600 window", (800, 600), False, True, "menu", "a third of before"),
    ("main menu (its pieces drift), window on a 1920x1080 screen", (1920, 1080), True, True, "menu",
     "a third of before"),
    ("main menu (its pieces drift), full screen 1920x1080", (1920, 1080), True, False, "menu", "a third of before"),
    ("options screen (its pieces drift), window on a 1920x1080 screen", (1920, 1080), True, True, "options",
     "as the main menu"),
]

# Frames shown are counted, and the longest gap between two found, from the
# game's writes to the X server (strace, writev only): each picture shown is
# one burst of them. Without strace only the CPU share is measured.


class PresentProbe:
    """Records the moments the game process sends a picture to the X server."""

    def __init__(self):
        self.usable = shutil.which("strace") is not None
        self.proc = None
        self.log = None

    def start(self, pid):
        if not self.usable:
            return
        self.log = tempfile.mktemp(prefix="velmar-presents-")
        self.proc = subprocess.Popen(["strace", "-q", "-f", "--seccomp-bpf", "-ttt", "-e", "trace=writev", "-o",
                                      self.log, "-p", str(pid)], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        time.sleep(0.3)

    def stop(self):
        """(pictures a second, longest gap in ms, gaps over 50 ms), or None."""
        if self.proc is None:
            return None
        self.proc.send_signal(2)
        self.proc.wait()
        times = []
        with open(self.log) as f:
            for line in f:
                words = line.split()
                if len(words) > 2 and words[2].startswith("writev("):
                    times.append(float(words[1]))
        os.remove(self.log)
        bursts = [t for i, t in enumerate(times) if i == 0 or t - times[i - 1] > 0.004]
        if len(bursts) < 2:
            return None
        gaps = [b - a for a, b in zip(bursts, bursts[1:])]
        return len(bursts) / (bursts[-1] - bursts[0]), 1000 * max(gaps), sum(g > 0.05 for g in gaps)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


class Session:
    """One X server and one game process on it."""

    def __init__(self, game, size, number, window_manager, look=None):
        # A display number no other X server holds (others may run this
        # benchmark, or a test's own Xvfb, at the same time).
        while os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
            number += 1
        self.display = f":{number}"
        self.work = tempfile.mkdtemp(prefix="velmar-bench-")
        shutil.copytree(game, self.work, dirs_exist_ok=True,
                        ignore=lambda d, names: [n for n in names if d == game and (
                            n == "velmar.cfg" or n.endswith(".sav") or n.endswith(".damaged"))])
        subprocess.run([sys.executable, FIRST_CONFIG, os.path.join(self.work, "velmar.cfg"),
                        os.path.join(self.work, "cfg.stamp")], check=True, stdout=subprocess.DEVNULL)
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", f"{size[0]}x{size[1]}x24", "-nolisten",
                                      "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Folders of its own: a game that keeps its files per user would
        # otherwise meet another copy running on the machine (and stop at
        # "already running").
        home = os.path.join(self.work, "home")
        os.makedirs(home, exist_ok=True)
        self.env = dict(os.environ, DISPLAY=self.display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        if look:
            # The look is the game's own setting: written where a portable
            # folder and a per-user game each read it.
            for folder in (self.work, os.path.join(home, ".config", "velmar")):
                os.makedirs(folder, exist_ok=True)
                with open(os.path.join(folder, "settings.ini"), "w") as f:
                    f.write(f"look = {look}\n")
        for _ in range(100):
            if subprocess.run(["xdotool", "getmouselocation"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.05)
        self.wm = None
        if window_manager:
            self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            time.sleep(1.0)
        self.errors = tempfile.TemporaryFile()
        self.game = subprocess.Popen([os.path.join(self.work, "velmar")], cwd=self.work, env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=self.errors)
        self.window = None

    def close(self):
        for proc in (self.game, self.wm, self.xvfb):
            if proc is not None and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True).stdout

    def geometry(self, window):
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", window).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return values

    def find_window(self):
        """The largest visible window with the game's title (a window manager
        may list more than one while it frames the window)."""
        deadline = time.monotonic() + 30  # a busy machine starts the game slowly
        while time.monotonic() < deadline:
            if self.game.poll() is not None:
                self.errors.seek(0)
                said = [line for line in self.errors.read().decode(errors="replace").splitlines()
                        if not line.startswith("ALSA")]
                raise SystemExit(f"the game ended with status {self.game.returncode} before its window showed: "
                                 + " / ".join(said[-3:]))
            best, area = None, 0
            for window in self.xdotool("search", "--onlyvisible", "--name", "Velmar 4000").split():
                g = self.geometry(window)
                if "WIDTH" in g and g["WIDTH"] * g["HEIGHT"] > area:
                    best, area = window, g["WIDTH"] * g["HEIGHT"]
            if best:
                self.window = best
                return
            time.sleep(0.05)
        # Where the game is, for whoever looks into it (it has happened on a
        # busy machine, with the game still running).
        where = ""
        if shutil.which("gdb"):
            trace = subprocess.run(["gdb", "-p", str(self.game.pid), "-batch", "-ex", "thread apply all bt 6"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
            where = "\n" + "\n".join(line for line in trace.splitlines() if line.startswith(("#", "Thread")))
        raise SystemExit(f"the game's window did not appear{where}")

    def board_to_window(self, x, y):
        """The board is scaled to fit the window's inside and centred in it."""
        geometry = self.geometry(self.window)
        if "WIDTH" not in geometry:  # the window was made again (full screen switched)
            self.find_window()
            geometry = self.geometry(self.window)
        w, h = geometry["WIDTH"], geometry["HEIGHT"]
        scale = min(w / BOARD_W, h / BOARD_H)
        return int((w - BOARD_W * scale) / 2 + x * scale), int((h - BOARD_H * scale) / 2 + y * scale)

    def move(self, x, y):
        return ["mousemove", "--window", self.window, *self.board_to_window(x, y)]

    def click(self, x, y, pause):
        # The game sees the pointer arrive in a frame before the press, as a
        # hand's click gives it.
        self.xdotool(*self.move(x, y), "sleep", "0.1", "click", "1")
        time.sleep(pause)

    def rest_pointer(self):
        self.xdotool(*self.move(*RESTING_POINTER))

    def cpu_share(self, seconds, during=None, probe=None):
        if probe:
            probe.start(self.game.pid)
        before, start = cpu_ticks(self.game.pid), time.monotonic()
        if during:
            during(seconds)
        else:
            time.sleep(seconds)
        used, elapsed = cpu_ticks(self.game.pid) - before, time.monotonic() - start
        shown = probe.stop() if probe else None
        if self.game.poll() is not None:
            raise SystemExit(f"the game ended with status {self.game.returncode} while measured")
        note = f"{shown[0]:.0f} frames/s shown, longest gap {shown[1]:.0f} ms ({shown[2]} over 50 ms)" if shown else ""
        return 100.0 * used / TICKS / elapsed, note

    def grab(self):
        from PIL import ImageGrab
        return ImageGrab.grab(xdisplay=self.display)

    def save_shot(self, path):
        try:
            self.grab().save(path)
        except ImportError:
            pass  # without the imaging module the figures are still measured


def take_piece(session):
    """Clicks points of the board until one picks a piece up: a piece taken
    follows the pointer, so the pixels where it lay change once the pointer
    moves on; a click on the bare board changes nothing there. The screen is
    grabbed whole: the window must be the screen (no window manager, 800x600)."""
    def patch(image, x, y):
        return [image.getpixel(session.board_to_window(x + dx, y + dy)) for dx in range(-6, 7, 3)
                for dy in range(-6, 7, 3)]

    for y in range(230, 520, 60):
        for x in range(260, 760, 70):
            before = patch(session.grab(), x, y)
            session.click(x, y, 0.3)
            session.xdotool(*session.move(x + 90, y - 90))
            time.sleep(0.3)
            if patch(session.grab(), x, y) != before:
                return x, y
            session.rest_pointer()
            time.sleep(0.2)
    return None


def circles(session, seconds):
    """Starts the pointer round a circle about once a second, 60 moves a
    second, for the given time, in one xdotool process of its own: nothing
    the benchmark does meanwhile (a screenshot) holds the pointer up."""
    steps = int(seconds * 60)
    # The window's place is asked for once: asking for each move (an xdotool
    # run each) held the pointer still for half a second before it started.
    origin_x, origin_y = session.board_to_window(0, 0)
    far_x, far_y = session.board_to_window(BOARD_W, BOARD_H)
    scale_x, scale_y = (far_x - origin_x) / BOARD_W, (far_y - origin_y) / BOARD_H
    commands = []
    for i in range(steps):
        angle = 2 * math.pi * i / 60
        x, y = 400 + 150 * math.cos(angle), 330 + 120 * math.sin(angle)
        commands += ["mousemove", "--window", session.window, int(origin_x + x * scale_x), int(origin_y + y * scale_y),
                     "sleep", "0.0166"]
    return subprocess.Popen(["xdotool", *map(str, commands)], env=session.env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def measure(game, figure, seconds, number, shot, probe, look=None):
    name, size, window_manager, window, what, _ = figure
    session = Session(game, size, number, window_manager, look)
    try:
        session.find_window()
        time.sleep(2.0)
        if window:
            session.xdotool("key", "alt+Return")
            time.sleep(1.0)
            session.find_window()
        session.xdotool("key", "Escape")  # the intro
        time.sleep(2.0)
        session.rest_pointer()
        if what == "options":
            session.click(*OPTIONS, 3.0)
            session.rest_pointer()
        if what in ("menu", "options"):
            time.sleep(1.0)
            session.save_shot(shot)
            return session.cpu_share(seconds, probe=probe)
        session.click(*NEW_GAME, 3.0)
        session.click(*SECOND_ROW_PICTURE, 0.7)
        session.click(*PLAY, 4.0)
        session.rest_pointer()
        time.sleep(1.5)
        if what == "still":
            session.save_shot(shot)
            return session.cpu_share(seconds, probe=probe)
        piece = take_piece(session)
        if piece is None:
            return None, "no piece found to carry"

        pointer_gap = []

        def carry(s):
            pointer = circles(session, s)
            # The pointer's own moves, to tell a gap of the game's from one
            # of the pointer's (a busy machine holds the driver up too).
            moves = PresentProbe()
            moves.start(pointer.pid)
            time.sleep(s / 2)
            session.save_shot(shot)  # mid-way: the piece on the pointer, while it goes on moving
            pointer.wait()
            shown = moves.stop()
            if shown:
                pointer_gap.append(shown[1:])

        share, note = session.cpu_share(seconds, carry, probe)
        if pointer_gap:
            note += f", the pointer's longest gap {pointer_gap[0][0]:.0f} ms ({pointer_gap[0][1]} over 50 ms)"
        return share, f"piece taken at {piece}; {note}"
    finally:
        session.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", required=True, help="the game folder to measure")
    parser.add_argument("--compare", help="a second game folder (another build) measured in the same run")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--only", default="", help="only the figures whose name holds this text")
    parser.add_argument("--look", choices=("sharp", "classic"),
                        help="the look the game is started in (default: the game's own default)")
    parser.add_argument("--compare-look", choices=("sharp", "classic"),
                        help="the look of --compare's game (default: --look); with --compare naming the same "
                        "folder as --game, this compares the two looks of one build")
    parser.add_argument("--shots", default="build/window-bench",
                        help="folder for a screenshot of each figure (default build/window-bench)")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            raise SystemExit(f"{tool} is needed (scripts/setup.sh installs it)")
    games = [("this build", os.path.abspath(args.game), args.look)]
    if args.compare:
        games.append(("compared", os.path.abspath(args.compare), args.compare_look or args.look))
    number = 140 + os.getpid() % 100
    os.makedirs(args.shots, exist_ok=True)
    rows = []
    probe = PresentProbe()
    for figure in FIGURES:
        if args.only not in figure[0]:
            continue
        shares = []
        for index, (label, game, look) in enumerate(games):
            shot = os.path.join(args.shots, f"{FIGURES.index(figure) + 1}-{'this' if index == 0 else 'compared'}.png")
            share, note = measure(game, figure, args.seconds, number, shot, probe, look)
            number += 1
            shares.append((share, note))
            text = "n/a" if share is None else f"{share:.1f}%"
            load = os.getloadavg()[0]  # others' work on the machine meanwhile
            print(f"{figure[0]} [{label}]: {text} {note} (load average {load:.1f})".rstrip(), flush=True)
        rows.append((figure, shares))
    print()
    header = "| Figure | This build |" + (" Compared build |" if args.compare else "") + " Target |"
    print(header)
    print("|" + "---|" * (header.count("|") - 1))
    for figure, shares in rows:
        cells = ["n/a" if s is None else f"{s:.1f}% of a core" + (f" ({n.split('; ')[-1]})" if "frames/s" in n else "")
                 for s, n in shares]
        print(f"| {figure[0]} | " + " | ".join(cells) + f" | {figure[5]} |")


if __name__ == "__main__":
    main()
