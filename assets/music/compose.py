#!/usr/bin/env python3
"""Composes the game's music tracks as General MIDI files.

usage: compose.py OUT_DIR
Each piece is described in PIECES below (key, mode, metre, tempo, chords,
instruments, seed); the composer turns it into an intro, two statements of
a theme, a contrasting middle part, a return of the theme and a slowing
ending. Fixed seeds make every build write the same files.
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import midi  # noqa: E402

MODES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
    "mixolydian": [0, 2, 4, 5, 7, 9, 10],
}

# General MIDI programs (0-based).
FLUTE, OBOE, CLARINET, PIANO, EPIANO, VIBES, CELESTA, MARIMBA = 73, 68, 71, 0, 4, 11, 8, 12
NYLON, HARP, STRINGS, SLOW_STRINGS, CHOIR, WARM_PAD, NEW_AGE_PAD = 24, 46, 48, 49, 52, 89, 88
ACOUSTIC_BASS, FINGER_BASS, FRENCH_HORN, CELLO = 32, 33, 60, 42

PIECES = [
    dict(file="menu.mid", seed=11, key=62, mode="major", beats=4, bpm=76,
         a=[1, 5, 6, 4, 1, 4, 2, 5], b=[4, 5, 3, 6, 2, 5, 1, 5],
         melody=FLUTE, pad=SLOW_STRINGS, bass=ACOUSTIC_BASS, arp=HARP, drums=False),
    dict(file="stage1.mid", seed=23, key=67, mode="major", beats=3, bpm=96,
         a=[1, 4, 5, 1, 6, 2, 5, 1], b=[4, 4, 1, 6, 2, 5, 1, 5],
         melody=PIANO, pad=STRINGS, bass=CELLO, arp=PIANO, drums=False),
    dict(file="stage2.mid", seed=37, key=57, mode="minor", beats=4, bpm=70,
         a=[1, 6, 3, 7, 1, 4, 5, 1], b=[6, 7, 3, 6, 4, 1, 5, 5],
         melody=NYLON, pad=WARM_PAD, bass=FINGER_BASS, arp=NYLON, drums=False),
    dict(file="stage3.mid", seed=41, key=65, mode="major", beats=4, bpm=92,
         a=[1, 6, 2, 5, 1, 6, 4, 5], b=[4, 3, 6, 5, 4, 1, 2, 5],
         melody=VIBES, pad=EPIANO, bass=FINGER_BASS, arp=EPIANO, drums=True),
    dict(file="stage4.mid", seed=53, key=64, mode="dorian", beats=3, bpm=72,
         a=[1, 4, 1, 7, 1, 4, 3, 7], b=[3, 4, 5, 1, 3, 4, 7, 1],
         melody=CLARINET, pad=CHOIR, bass=ACOUSTIC_BASS, arp=HARP, drums=False),
    dict(file="stage5.mid", seed=67, key=58, mode="mixolydian", beats=4, bpm=84,
         a=[1, 7, 4, 1, 1, 7, 4, 5], b=[4, 5, 1, 6, 4, 7, 1, 1],
         melody=CELESTA, pad=NEW_AGE_PAD, bass=ACOUSTIC_BASS, arp=MARIMBA, drums=False),
]

BEAT = midi.TICKS_PER_BEAT
EIGHTH = BEAT // 2

CH_MELODY, CH_PAD, CH_BASS, CH_ARP, CH_DRUMS = 0, 1, 2, 3, 9


class Harmony:
    def __init__(self, key, mode):
        self.key, self.scale = key, MODES[mode]

    def degree_pitch(self, degree, octave=0):
        """Pitch of a scale degree counted from 0 (may be negative or above 6)."""
        o, d = divmod(degree, 7)
        return self.key + 12 * (o + octave) + self.scale[d]

    def chord(self, numeral, seventh=False):
        """Scale-degree numbers of the chord on a numeral 1..7."""
        root = numeral - 1
        tones = [root, root + 2, root + 4] + ([root + 6] if seventh else [])
        return tones

    def chord_pitch_classes(self, numeral, seventh=False):
        return {self.degree_pitch(d) % 12 for d in self.chord(numeral, seventh)}


def nearest_voicing(harmony, numeral, previous, low=53, high=72):
    """Three or four pad notes within range, moving as little as possible from the last chord."""
    classes = sorted(harmony.chord_pitch_classes(numeral, seventh=True))
    best, best_cost = None, None
    candidates = []
    for base in range(low, high - 6):
        voicing = []
        for pc in classes:
            p = base + ((pc - base) % 12)
            if p <= high:
                voicing.append(p)
        if len(voicing) >= 3:
            candidates.append(sorted(voicing)[:4])
    for v in candidates:
        cost = sum(min(abs(p - q) for q in previous) for p in v) if previous else abs(sum(v) / len(v) - 62)
        if best_cost is None or cost < best_cost:
            best, best_cost = v, cost
    return best


RHYTHMS = {
    4: [[2, 2, 2, 2], [3, 1, 2, 2], [2, 1, 1, 4], [4, 2, 2], [1, 1, 2, 2, 2], [2, 2, 4], [6, 2], [3, 1, 4]],
    3: [[2, 2, 2], [3, 1, 2], [4, 2], [2, 1, 1, 2], [2, 4], [1, 1, 2, 2]],
}
ENDINGS = {4: [[4, 4], [8]], 3: [[6], [4, 2]]}


class Melody:
    """Makes a phrase: a two-bar motif, its answer, and a cadence on a chord tone."""

    def __init__(self, harmony, beats, rng, low, high):
        self.h, self.beats, self.rng, self.low, self.high = harmony, beats, rng, low, high
        self.degree = 0  # start on the tonic, an octave above the key

    def pitch_of(self, degree):
        return self.h.degree_pitch(degree, 1)

    def clamp(self, degree):
        while self.pitch_of(degree) > self.high:
            degree -= 7
        while self.pitch_of(degree) < self.low:
            degree += 7
        return degree

    def chord_tone_near(self, numeral, degree):
        tones = self.h.chord(numeral)
        options = [t + 7 * o for t in tones for o in range(-1, 3)]
        options = [d for d in options if self.low <= self.pitch_of(d) <= self.high]
        # Prefer moving: a repeated note costs about as much as a step away.
        return min(options, key=lambda d: (abs(d - degree) + (2.5 if d == self.degree else 0), self.rng.random()))

    def bar(self, numeral, rhythm, contour):
        notes = []
        pos = 0
        for k, length in enumerate(rhythm):
            strong = pos % (2 if self.beats == 4 else 3) == 0 if length >= 2 else pos == 0
            # Near the edges of the range the line turns back instead of sticking there.
            if self.pitch_of(self.degree + contour) > self.high - 2:
                contour = -abs(contour) or -1
            elif self.pitch_of(self.degree + contour) < self.low + 2:
                contour = abs(contour) or 1
            if strong or k == 0:
                target = self.degree + contour
                self.degree = self.chord_tone_near(numeral, target)
            else:
                step = self.rng.choice([-1, 1, 1, -2, 2]) if contour == 0 else (1 if contour > 0 else -1)
                self.degree = self.clamp(self.degree + step)
            notes.append((pos, length, self.pitch_of(self.degree)))
            pos += length
        return notes  # positions and lengths in eighths

    def phrase(self, chords, motif=None):
        """Four bars. Returns per-bar note lists and the motif used (rhythms and contours)."""
        rng = self.rng
        if motif is None:
            r = RHYTHMS[self.beats]
            motif = dict(rhythms=[rng.choice(r), rng.choice(r), rng.choice(r)],
                         contours=[rng.choice([2, 1, -1]), rng.choice([-1, -2, 1]), rng.choice([1, -1, 0])],
                         ending=rng.choice(ENDINGS[self.beats]))
        bars = []
        plan = [(motif["rhythms"][0], motif["contours"][0]), (motif["rhythms"][1], motif["contours"][1]),
                (motif["rhythms"][2], motif["contours"][2]), (motif["ending"], 0)]
        for i, (numeral, (rhythm, contour)) in enumerate(zip(chords, plan)):
            if i == 3:
                # Cadence: settle on the chord's root or third.
                self.degree = self.chord_tone_near(numeral, self.degree - 1)
            bars.append(self.bar(numeral, rhythm, contour))
        return bars, motif


def compose(piece, out_path):
    rng = random.Random(piece["seed"])
    h = Harmony(piece["key"], piece["mode"])
    beats, bpm = piece["beats"], piece["bpm"]
    bar_ticks = beats * BEAT

    conductor = midi.Track("tempo")
    conductor.meta(0, 0x58, bytes([beats, 2, 24, 8]))
    midi.tempo_event(conductor, 0, bpm)
    tracks = {name: midi.Track(name) for name in ("melody", "pad", "bass", "arp")}
    setup = [("melody", CH_MELODY, piece["melody"], 96, 58), ("pad", CH_PAD, piece["pad"], 66, 70),
             ("bass", CH_BASS, piece["bass"], 86, 64), ("arp", CH_ARP, piece["arp"], 58, 50)]
    for name, ch, program, volume, pan in setup:
        t = tracks[name]
        t.program(ch, program)
        t.control(ch, 7, volume)
        t.control(ch, 10, pan)
        t.control(ch, 91, 70)  # reverb
    if piece["drums"]:
        tracks["drums"] = midi.Track("drums")
        tracks["drums"].control(CH_DRUMS, 7, 60)
        tracks["drums"].control(CH_DRUMS, 91, 60)

    # Form: intro, A, A', B, A, ending.
    a, b = piece["a"], piece["b"]
    melody = Melody(h, beats, rng, low=piece["key"] + 7, high=piece["key"] + 26)
    theme = []
    for half in (a[:4], a[4:]):
        bars, motif = melody.phrase(half)
        theme.append((half, bars, motif))
    sections = [("intro", [a[0], a[-1]], None, 0.65)]
    sections.append(("A", a, [bars for _, bars, _ in theme], 0.85))
    # A': the same motifs over the same chords, re-sung so the line varies a little.
    varied = [melody.phrase(half, motif)[0] for half, _, motif in theme]
    sections.append(("A", a, varied, 0.9))
    middle = [melody.phrase(b[:4])[0], melody.phrase(b[4:])[0]]
    sections.append(("B", b, middle, 1.0))
    sections.append(("A", a, [bars for _, bars, _ in theme], 0.85))
    sections.append(("ending", [a[0], a[0]], None, 0.6))

    tick = 0
    previous_voicing = None
    for kind, chords, melody_bars, dyn in sections:
        flat_melody = [bar for phrase in melody_bars for bar in phrase] if melody_bars else None
        for i, numeral in enumerate(chords):
            last_bar = kind == "ending" and i == len(chords) - 1
            # Pad: a sustained, smoothly led chord.
            voicing = nearest_voicing(h, numeral, previous_voicing)
            previous_voicing = voicing
            length = bar_ticks * (2 if last_bar else 1)
            for p in voicing:
                tracks["pad"].note(CH_PAD, tick, length - 10, p, 52 * dyn + rng.randint(-4, 4))
            # Bass.
            root = h.degree_pitch(numeral - 1, -2)
            while root < 36:
                root += 12
            fifth = h.degree_pitch(numeral - 1 + 4, -2)
            while fifth < root:
                fifth += 12
            if last_bar:
                tracks["bass"].note(CH_BASS, tick, 2 * bar_ticks - 20, root, 70 * dyn)
            elif beats == 4:
                tracks["bass"].note(CH_BASS, tick, 2 * BEAT - 30, root, 80 * dyn)
                tracks["bass"].note(CH_BASS, tick + 2 * BEAT, 2 * BEAT - 30, fifth if i % 2 else root, 70 * dyn)
            else:
                tracks["bass"].note(CH_BASS, tick, BEAT * 3 - 30, root, 78 * dyn)
            # Arpeggio: gentle eighths over two octaves (sparser in the intro and the ending).
            if kind in ("A", "B") or (kind == "intro" and i == 1):
                tones = sorted(h.degree_pitch(d, 0) for d in h.chord(numeral))
                pattern = [tones[0], tones[1], tones[2], tones[0] + 12, tones[1] + 12, tones[2], tones[1],
                           tones[0] + 12]
                step = EIGHTH
                for k in range(beats * 2):
                    vel = (44 if k % 2 == 0 else 34) * dyn + rng.randint(-3, 3)
                    tracks["arp"].note(CH_ARP, tick + k * step, step * 2, pattern[k % len(pattern)] + 12, vel)
            if last_bar:
                top = h.degree_pitch(7, 1)
                tracks["melody"].note(CH_MELODY, tick, 2 * bar_ticks - 40, top, 60)
            # Melody.
            if flat_melody:
                for pos, length8, pitch in flat_melody[i]:
                    accent = 8 if pos == 0 else 0
                    tracks["melody"].note(CH_MELODY, tick + pos * EIGHTH, length8 * EIGHTH - 24, pitch,
                                          (74 + accent) * dyn + rng.randint(-5, 5))
            # Drums: brushes-like hats and a side stick, only in the main parts.
            if piece["drums"] and kind in ("A", "B"):
                d = tracks["drums"]
                for k in range(beats * 2):
                    d.note(CH_DRUMS, tick + k * EIGHTH, 60, 42, (40 if k % 2 == 0 else 28) + rng.randint(-4, 4))
                d.note(CH_DRUMS, tick, 80, 36, 52)
                d.note(CH_DRUMS, tick + BEAT, 60, 37, 40)
                d.note(CH_DRUMS, tick + 3 * BEAT, 60, 37, 40)
            tick += bar_ticks
            if last_bar:
                tick += bar_ticks
        if kind == "ending":
            pass
    # The ending slows down.
    ending_start = tick - 3 * bar_ticks
    for k, factor in enumerate((0.92, 0.82, 0.7)):
        midi.tempo_event(conductor, ending_start + k * bar_ticks, bpm * factor)
    midi.write(out_path, [conductor] + list(tracks.values()))
    return tick


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for piece in PIECES:
        compose(piece, os.path.join(out_dir, piece["file"]))


if __name__ == "__main__":
    main()
