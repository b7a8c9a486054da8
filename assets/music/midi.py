"""A small Standard MIDI File writer (format 1)."""
import struct

TICKS_PER_BEAT = 480


def var_len(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    return bytes(reversed(out))


class Track:
    def __init__(self, name):
        self.events = []  # (tick, order, bytes); order keeps note-offs before note-ons at one tick
        self.meta(0, 0x03, name.encode("ascii"))

    def add(self, tick, data, order=1):
        self.events.append((int(tick), order, bytes(data)))

    def meta(self, tick, kind, data):
        self.add(tick, bytes([0xFF, kind]) + var_len(len(data)) + data, order=0)

    def program(self, channel, program, tick=0):
        self.add(tick, [0xC0 | channel, program], order=0)

    def control(self, channel, number, value, tick=0):
        self.add(tick, [0xB0 | channel, number, value], order=0)

    def note(self, channel, tick, length, pitch, velocity):
        pitch = max(0, min(127, int(pitch)))
        velocity = max(1, min(127, int(velocity)))
        self.add(tick, [0x90 | channel, pitch, velocity], order=2)
        self.add(tick + max(1, int(length)), [0x80 | channel, pitch, 0], order=1)

    def encode(self):
        body = bytearray()
        last = 0
        end = 0
        for tick, _, data in sorted(self.events, key=lambda e: (e[0], e[1])):
            body += var_len(tick - last) + data
            last = tick
            end = max(end, tick)
        body += var_len(0) + b"\xFF\x2F\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def tempo_event(track, tick, bpm):
    track.meta(tick, 0x51, struct.pack(">I", int(round(60_000_000 / bpm)))[1:])


def write(path, tracks):
    data = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TICKS_PER_BEAT)
    data += b"".join(t.encode() for t in tracks)
    with open(path, "wb") as f:
        f.write(data)
