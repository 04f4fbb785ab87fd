#!/usr/bin/env python3
"""Makes the program's built-in sounds and pictures.

Every file is synthesised or drawn here from nothing but numbers, so the output is the
same on every run. Run it from anywhere; it writes into resources/sounds and
resources/pictures next to this script:

    python3 resources/make_resources.py

Only the Python standard library is used (wave, struct, math, zlib).
"""

import math
import os
import struct
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 22050


# ---------------------------------------------------------------- sounds

def envelope(t, length, attack=0.005, decay=6.0):
    """Quick rise, exponential fall, and a short fade so nothing clicks at the end."""
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    fall = math.exp(-decay * t)
    tail = min(1.0, (length - t) / 0.02)
    return rise * fall * max(0.0, tail)


def tone(freq, t):
    return math.sin(2.0 * math.pi * freq * t)


def render(length, voice):
    n = int(RATE * length)
    return [voice(i / RATE) for i in range(n)]


def mix(*parts):
    n = max(len(p) for p in parts)
    out = [0.0] * n
    for p in parts:
        for i, v in enumerate(p):
            out[i] += v
    return out


def delayed(samples, seconds):
    return [0.0] * int(RATE * seconds) + samples


def note(freq, length, decay=6.0, level=0.5, harmonics=((1, 1.0),)):
    def voice(t):
        v = sum(a * tone(freq * h, t) for h, a in harmonics)
        return level * envelope(t, length, decay=decay) * v
    return render(length, voice)


def sweep(f0, f1, length, level=0.45, decay=4.0):
    """A pitch glide; the phase is integrated so the glide stays smooth."""
    n = int(RATE * length)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = f0 + (f1 - f0) * (i / n)
        phase += 2.0 * math.pi * f / RATE
        out.append(level * envelope(t, length, decay=decay) * math.sin(phase))
    return out


def write_wav(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.8 / peak)
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples)
    path = os.path.join(HERE, "sounds", name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    return path


SOFT = ((1, 1.0), (2, 0.25), (3, 0.08))
BELL = ((1, 1.0), (2.76, 0.35), (5.4, 0.15))


def make_sounds():
    os.makedirs(os.path.join(HERE, "sounds"), exist_ok=True)
    sounds = {
        # A short high blip.
        "Bip": note(1318.5, 0.12, decay=25.0, harmonics=SOFT),
        # A rounder, lower blip.
        "Bop": note(392.0, 0.16, decay=18.0, harmonics=SOFT),
        # Two-note chime, falling fourth.
        "Msg": mix(note(880.0, 0.22, decay=12.0, harmonics=SOFT),
                   delayed(note(659.3, 0.32, decay=9.0, harmonics=SOFT), 0.13)),
        # A glassy bell: inharmonic partials, long ring.
        "Glass_t": note(1567.98, 0.85, decay=5.0, harmonics=BELL),
        # Two short toots.
        "TuutTuut": mix(note(523.25, 0.16, decay=3.0, harmonics=((1, 1.0), (3, 0.3), (5, 0.12))),
                        delayed(note(523.25, 0.18, decay=3.0, harmonics=((1, 1.0), (3, 0.3), (5, 0.12))), 0.24)),
        # A quick upward flick.
        "Whit": sweep(700.0, 2100.0, 0.13, decay=10.0),
        # A downward swoosh.
        "Zoum": sweep(1400.0, 180.0, 0.45, decay=3.0),
        # A rising three-note arpeggio.
        "Mail_Sent_t": mix(note(523.25, 0.2, decay=10.0, harmonics=SOFT),
                           delayed(note(659.26, 0.2, decay=10.0, harmonics=SOFT), 0.09),
                           delayed(note(783.99, 0.35, decay=7.0, harmonics=SOFT), 0.18)),
        # Two low, buzzy falling notes.
        "ErreurDG": mix(note(311.13, 0.22, decay=4.0, harmonics=((1, 1.0), (2, 0.5), (3, 0.35), (4, 0.2))),
                        delayed(note(233.08, 0.34, decay=4.0, harmonics=((1, 1.0), (2, 0.5), (3, 0.35), (4, 0.2))), 0.2)),
    }
    return [write_wav(name, samples) for name, samples in sounds.items()]


# ---------------------------------------------------------------- pictures

def clamp01(x):
    return 0.0 if x < 0.0 else 1.0 if x > 1.0 else x


def cover(d):
    """Coverage of a pixel by a shape whose signed distance (in pixels) is d."""
    return clamp01(0.5 - d)


def d_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def d_round_box(x, y, cx, cy, hw, hh, r):
    qx = abs(x - cx) - (hw - r)
    qy = abs(y - cy) - (hh - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def d_segment(x, y, ax, ay, bx, by, width):
    px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
    h = clamp01((px * vx + py * vy) / (vx * vx + vy * vy))
    return math.hypot(px - vx * h, py - vy * h) - width / 2.0


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def paint(self, dist, color, box=None):
        """Composites color over the canvas wherever dist(x, y) says the shape lies.
        color is (r, g, b, a) or a function of (x, y) giving one."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            cy = y + 0.5
            row = y * self.w
            for x in range(x0, x1):
                cx = x + 0.5
                c = cover(dist(cx, cy))
                if c <= 0.0:
                    continue
                r, g, b, a = color(cx, cy) if callable(color) else color
                a *= c
                p = self.px[row + x]
                out_a = a + p[3] * (1.0 - a)
                if out_a > 0:
                    for i, v in enumerate((r, g, b)):
                        p[i] = (v * a + p[i] * p[3] * (1.0 - a)) / out_a
                p[3] = out_a

    def png(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                raw += bytes((int(round(r)), int(round(g)), int(round(b)), int(round(a * 255))))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                    chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
        return path


TEAL_TOP = (24, 110, 128)
TEAL_BOTTOM = (12, 58, 80)
AMBER = (242, 176, 48, 1.0)
WHITE = (250, 250, 248, 1.0)
INK = (40, 52, 64, 1.0)
PAPER = (232, 236, 240, 1.0)


def draw_icon(size):
    """The application mark: a letter under a raised gate bar, on a teal tile."""
    c = Canvas(size, size)
    s = float(size)

    def gradient(x, y):
        t = y / s
        return tuple(a + (b - a) * t for a, b in zip(TEAL_TOP, TEAL_BOTTOM)) + (1.0,)

    half = s * 0.46
    c.paint(lambda x, y: d_round_box(x, y, s / 2, s / 2, half, half, s * 0.2), gradient)
    # The letter.
    ex, ey, ew, eh = s / 2, s * 0.6, s * 0.29, s * 0.19
    c.paint(lambda x, y: d_round_box(x, y, ex, ey, ew, eh, s * 0.035), WHITE,
            (ex - ew - 2, ey - eh - 2, ex + ew + 2, ey + eh + 2))
    fold = (ex - ew + s * 0.03, ey - eh + s * 0.03, ex, ey + s * 0.03, ex + ew - s * 0.03, ey - eh + s * 0.03)
    stroke = s * 0.03
    for ax, ay, bx, by in ((fold[0], fold[1], fold[2], fold[3]), (fold[2], fold[3], fold[4], fold[5])):
        c.paint(lambda x, y, ax=ax, ay=ay, bx=bx, by=by: d_segment(x, y, ax, ay, bx, by, stroke),
                TEAL_BOTTOM + (1.0,), (ex - ew, ey - eh, ex + ew, ey + eh))
    # The gate bar with its post.
    bar = s * 0.065
    c.paint(lambda x, y: d_segment(x, y, s * 0.2, s * 0.3, s * 0.8, s * 0.22, bar), AMBER,
            (s * 0.15, s * 0.15, s * 0.85, s * 0.37))
    c.paint(lambda x, y: d_circle(x, y, s * 0.2, s * 0.3, bar * 0.9), WHITE,
            (s * 0.1, s * 0.2, s * 0.3, s * 0.4))
    return c


def draw_dot(color):
    c = Canvas(10, 10)
    rim = tuple(v * 0.75 for v in color) + (1.0,)
    c.paint(lambda x, y: d_circle(x, y, 5, 5, 4.6), rim)
    c.paint(lambda x, y: d_circle(x, y, 5, 5, 3.7), tuple(color) + (1.0,))
    return c


def draw_connect():
    """Two stations joined by a link."""
    w, h = 128, 64
    c = Canvas(w, h)
    left = TEAL_TOP + (1.0,)
    right = (96, 112, 128, 1.0)
    c.paint(lambda x, y: d_round_box(x, y, 24, 32, 18, 14, 4), left)
    c.paint(lambda x, y: d_round_box(x, y, 24, 30, 13, 8, 2), PAPER)
    c.paint(lambda x, y: d_round_box(x, y, 104, 32, 14, 22, 4), right)
    for yy in (20, 30, 40):
        c.paint(lambda x, y, yy=yy: d_segment(x, y, 96, yy, 112, yy, 3), PAPER)
    for cx in (52, 64, 76):
        c.paint(lambda x, y, cx=cx: d_circle(x, y, cx, 32, 4), AMBER)
    return c


def draw_logo(ink):
    """The maker's mark for the about window: a ring crossed by three rising strokes."""
    size = 256
    c = Canvas(size, size)
    m = size / 2.0
    c.paint(lambda x, y: abs(d_circle(x, y, m, m, 108)) - 8, ink)
    for x0, y0, length in ((72, 168, 100), (66, 140, 124), (78, 112, 96)):
        c.paint(lambda x, y, x0=x0, y0=y0, length=length:
                d_segment(x, y, x0, y0, x0 + length, y0 - length * 0.45, 18), ink)
    return c


def make_pictures():
    folder = os.path.join(HERE, "pictures")
    os.makedirs(folder, exist_ok=True)
    jobs = {
        "IconApp_1024.png": lambda: draw_icon(1024),
        "IconApp_128.png": lambda: draw_icon(128),
        "ImgConnect.png": draw_connect,
        "PtitPointGris.png": lambda: draw_dot((150, 150, 150)),
        "PtitPointRouge.png": lambda: draw_dot((222, 48, 44)),
        "PtitPointVert.png": lambda: draw_dot((56, 168, 74)),
        "Vorn_Logo_Lm.png": lambda: draw_logo(INK),
        "Vorn_Logo_Dm.png": lambda: draw_logo(PAPER),
    }
    return [make().png(os.path.join(folder, name)) for name, make in jobs.items()]


if __name__ == "__main__":
    for made in make_sounds() + make_pictures():
        print(os.path.relpath(made, HERE), os.path.getsize(made), "bytes")
