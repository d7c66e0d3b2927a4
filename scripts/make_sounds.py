#!/usr/bin/env python3
"""Writes the default sound scheme: four short 16-bit mono wave files made of
tones and chirps, and the scheme's _sounds.ini.

Usage: scripts/make_sounds.py [folder]   (default: assets/Sounds/Jux PDA sounds)
"""
import math
import os
import struct
import sys

RATE = 22050


def envelope(i, n, attack=0.01, release=0.08):
    t = i / RATE
    left = (n - i) / RATE
    return min(1.0, t / attack, left / release)


def tone(freq, seconds, volume=0.5, harmonics=(1.0, 0.3, 0.1)):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        s = sum(a * math.sin(2 * math.pi * freq * (k + 1) * t) for k, a in enumerate(harmonics))
        out.append(volume * s / sum(harmonics) * envelope(i, n))
    return out


def chirp(f0, f1, seconds, volume=0.5):
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * i / n
        phase += 2 * math.pi * f / RATE
        out.append(volume * math.sin(phase) * envelope(i, n, 0.005, 0.03))
    return out


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def write_wav(path, samples):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 1, RATE,
                         RATE * 2, 2, 16, b"data", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


SOUNDS = [
    ("Startup", "startup.wav", tone(523.25, 0.12) + tone(659.25, 0.12) + tone(783.99, 0.25)),
    ("Incoming message", "message.wav", chirp(900, 1500, 0.09) + silence(0.04) + chirp(900, 1700, 0.12)),
    ("Message sent", "sent.wav", chirp(1400, 600, 0.14, 0.4)),
    ("Contact online", "online.wav", tone(783.99, 0.1, 0.45) + tone(1046.5, 0.25, 0.45)),
]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join("assets", "Sounds", "Jux PDA sounds")
    os.makedirs(folder, exist_ok=True)
    lines = ["[Sounds]"]
    for name, file, samples in SOUNDS:
        write_wav(os.path.join(folder, file), samples)
        lines.append(f"{name}={file}")
    with open(os.path.join(folder, "_sounds.ini"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("latin-1"))


if __name__ == "__main__":
    main()
