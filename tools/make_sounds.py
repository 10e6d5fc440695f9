#!/usr/bin/env python3
"""Synthesises every sound of the game into assets/sounds/ (16-bit mono WAV,
22050 Hz), using only the standard library.

    python3 tools/make_sounds.py

Effects are short and soft-edged; the two music tracks are seamless loops
(notes and reverb that run past the end wrap round to the start). Every clip
is normalised to a peak of -6 dBFS. Random parts use fixed seeds, so the
output is the same on every run.
"""

import array
import math
import os
import random
import struct
import sys
import wave

SR = 22050
PEAK = 10 ** (-6 / 20.0)  # -6 dBFS
TAU = 2 * math.pi

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "assets", "sounds"))


# ---------------------------------------------------------------- buffers

def buf(seconds):
    return array.array("d", bytes(8 * int(round(seconds * SR))))


def mix_into(dst, src, at, gain=1.0, wrap=False):
    """Adds src into dst starting at sample `at`. A loop (wrap=True) folds
    what runs past the end back to the start; an effect grows instead, so a
    note is never cut off with a click."""
    start = int(at)
    if not wrap and start + len(src) > len(dst):
        dst.extend([0.0] * (start + len(src) - len(dst)))
    n = len(dst)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            j %= n
        dst[j] += v * gain


def normalise(x, peak=PEAK):
    m = max(abs(v) for v in x) or 1.0
    k = peak / m
    for i in range(len(x)):
        x[i] *= k
    return x


def fade_edges(x, fade_in=0.003, fade_out=0.02):
    n = len(x)
    a = int(fade_in * SR)
    b = int(fade_out * SR)
    for i in range(min(a, n)):
        x[i] *= i / float(a)
    for i in range(min(b, n)):
        x[n - 1 - i] *= i / float(b)
    return x


def trim_tail(x, floor=PEAK * 0.003):
    """Cuts the inaudible end of a reverb tail (about -56 dBFS)."""
    end = len(x)
    while end > 1 and abs(x[end - 1]) < floor:
        end -= 1
    return x[:min(len(x), end + int(0.01 * SR))]


def remove_dc(x):
    mean = sum(x) / len(x)
    for i in range(len(x)):
        x[i] -= mean
    return x


def write(name, x):
    os.makedirs(OUT, exist_ok=True)
    pcm = array.array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in x))
    if sys.byteorder != "little":
        pcm.byteswap()
    path = os.path.join(OUT, name)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())
    return path


# ---------------------------------------------------------------- filters

def lowpass(x, cutoff):
    a = 1.0 - math.exp(-TAU * cutoff / SR)
    y = 0.0
    out = array.array("d", x)
    for i, v in enumerate(x):
        y += a * (v - y)
        out[i] = y
    return out


def highpass(x, cutoff):
    lp = lowpass(x, cutoff)
    return array.array("d", (a - b for a, b in zip(x, lp)))


def bandpass(x, centre, q=1.0, sweep_to=None):
    """State-variable band-pass; the centre may glide linearly to sweep_to."""
    out = array.array("d", x)
    low = band = 0.0
    n = len(x)
    damp = 1.0 / q
    for i, v in enumerate(x):
        fc = centre if sweep_to is None else centre + (sweep_to - centre) * i / float(n)
        f = 2.0 * math.sin(math.pi * min(fc, SR / 6.0) / SR)
        high = v - low - damp * band
        band += f * high
        low += f * band
        out[i] = band
    return out


def reverb(x, wet=0.25, room=0.84, loop=False):
    """Small Schroeder reverb. With loop=True the clip is run twice so the
    tail of the end flows into the start and the loop point is seamless."""
    n = len(x)
    src = list(x) * (2 if loop else 1)
    if not loop:
        src += [0.0] * int(1.2 * SR)
    combs = [int(SR * t) for t in (0.0297, 0.0371, 0.0411, 0.0437)]
    allp = [int(SR * t) for t in (0.005, 0.0017)]
    acc = [0.0] * len(src)
    for d in combs:
        line = [0.0] * d
        idx = 0
        filt = 0.0
        for i, v in enumerate(src):
            out = line[idx]
            filt = out * 0.7 + filt * 0.3
            line[idx] = v + filt * room
            idx = (idx + 1) % d
            acc[i] += out
    for d in allp:
        line = [0.0] * d
        idx = 0
        for i, v in enumerate(acc):
            b = line[idx]
            line[idx] = v + b * 0.5
            acc[i] = b - v * 0.5
            idx = (idx + 1) % d
    if loop:
        res = array.array("d", (x[i] * (1 - wet) + acc[n + i] * wet * 0.25 for i in range(n)))
    else:
        res = array.array("d", ((src[i] if i < n else 0.0) * (1 - wet) + acc[i] * wet * 0.25
                                for i in range(len(src))))
        # trim the silent end of the tail
        end = len(res)
        while end > n and abs(res[end - 1]) < 1e-4:
            end -= 1
        res = res[:end]
    return res


# ---------------------------------------------------------------- voices

def note_freq(name):
    names = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}
    pitch, octave = name[:-1], int(name[-1])
    midi = 12 * (octave + 1) + names[pitch]
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def tone(freq, dur, partials=((1, 1.0),), attack=0.005, decay=0.4, release=0.05, vibrato=0.0, vib_rate=5.0,
         sustain=0.0, glide=0.0):
    """Additive tone: exponential decay towards `sustain`, soft attack and release."""
    n = int(dur * SR)
    rel = int(release * SR)
    out = array.array("d", bytes(8 * (n + rel)))
    phases = [0.0] * len(partials)
    att = max(1, int(attack * SR))
    dk = 1.0 / max(decay, 1e-3)
    # partials above Nyquist would fold back as harsh aliases: drop them
    partials = tuple((r, a) for r, a in partials if freq * r * (1 + abs(glide)) < SR * 0.45)
    phases = [0.0] * len(partials)
    for i in range(n + rel):
        t = i / SR
        env = (i / att) if i < att else (sustain + (1 - sustain) * math.exp(-(t - attack) * dk))
        if i >= n:
            env *= 1.0 - (i - n) / float(rel)
        f = freq * (1 + glide * t) * (1 + vibrato * math.sin(TAU * vib_rate * t))
        s = 0.0
        for k, (ratio, amp) in enumerate(partials):
            phases[k] += TAU * f * ratio / SR
            s += amp * math.sin(phases[k])
        out[i] = s * env
    return out


BELL = ((1, 1.0), (2.0, 0.35), (3.01, 0.12), (4.2, 0.08), (5.43, 0.04))
MALLET = ((1, 1.0), (3.0, 0.18), (6.0, 0.05))
EPIANO = ((1, 1.0), (2, 0.3), (3, 0.12), (4, 0.05))
SOFT_BRASS = tuple((k, 0.9 / k) for k in range(1, 8))


def pluck(freq, dur, bright=0.0, seed=1):
    """Karplus-Strong string: a warm plucked note; `bright` (0..1) keeps
    more of the high partials ringing."""
    rng = random.Random(seed)
    p = max(2, int(SR / freq))
    line = [rng.uniform(-1, 1) for _ in range(p)]
    # soften the excitation for a rounder, less clicky attack
    for _ in range(4):
        line = [(line[i] + line[i - 1]) * 0.5 for i in range(p)]
    n = int(dur * SR)
    out = array.array("d", bytes(8 * n))
    idx = 0
    damp = 0.996
    blend = 0.5 + 0.4 * bright
    for i in range(n):
        cur = line[idx]
        nxt = line[(idx + 1) % p]
        line[idx] = damp * (blend * cur + (1 - blend) * nxt)
        out[i] = cur
        idx = (idx + 1) % p
    return fade_edges(out, 0.002, 0.03)


def noise(dur, seed=0):
    rng = random.Random(seed)
    return array.array("d", (rng.uniform(-1, 1) for _ in range(int(dur * SR))))


def shape(x, attack, decay):
    """Applies a fast-attack exponential-decay envelope in place."""
    att = max(1, int(attack * SR))
    for i in range(len(x)):
        t = i / SR
        x[i] *= (i / att) if i < att else math.exp(-(t - attack) / decay)
    return x


def drum(freq_start, freq_end, dur, decay, seed=0, noise_amt=0.0):
    n = int(dur * SR)
    out = array.array("d", bytes(8 * n))
    ph = 0.0
    rng = random.Random(seed)
    for i in range(n):
        t = i / SR
        f = freq_end + (freq_start - freq_end) * math.exp(-t / 0.03)
        ph += TAU * f / SR
        env = math.exp(-t / decay) * min(1.0, i / 40.0)
        out[i] = (math.sin(ph) + noise_amt * rng.uniform(-1, 1)) * env
    return out


# ---------------------------------------------------------------- effects

def card_deal():
    x = noise(0.2, seed=1)
    x = bandpass(x, 3200, q=1.4, sweep_to=1300)
    x = shape(x, 0.012, 0.045)
    tap = drum(260, 150, 0.06, 0.018)
    mix_into(x, tap, int(0.055 * SR), 0.5)
    return fade_edges(lowpass(x, 6000))


def card_draw():
    n = noise(0.34, seed=2)
    x = bandpass(n, 900, q=1.2, sweep_to=3200)
    for i in range(len(x)):
        t = i / float(len(x))
        x[i] *= math.sin(math.pi * t) ** 1.5
    return fade_edges(lowpass(x, 6500))


def card_drop():
    thump = drum(190, 95, 0.16, 0.045)
    snap = shape(bandpass(noise(0.05, seed=3), 2600, q=1.8), 0.002, 0.012)
    x = buf(0.2)
    mix_into(x, thump, 0, 1.0)
    mix_into(x, snap, 0, 0.55)
    return fade_edges(lowpass(x, 5000))


def trump_set():
    x = buf(1.4)
    for k, nm in enumerate(("C6", "E6", "G6", "C7")):
        mix_into(x, tone(note_freq(nm), 0.9, BELL, attack=0.004, decay=0.35), int(k * 0.085 * SR), 0.8)
    # warm chord underneath
    for nm in ("C5", "G5"):
        mix_into(x, tone(note_freq(nm), 0.9, MALLET, attack=0.02, decay=0.5), int(0.25 * SR), 0.35)
    return fade_edges(reverb(x, wet=0.3))


def mindi():
    x = buf(1.6)
    mix_into(x, tone(note_freq("E6"), 0.5, BELL, decay=0.3), 0, 0.9)
    mix_into(x, tone(note_freq("G#6"), 0.5, BELL, decay=0.3), int(0.12 * SR), 0.9)
    mix_into(x, tone(note_freq("B6"), 1.0, BELL, decay=0.5), int(0.24 * SR), 1.0)
    rng = random.Random(4)
    scale = ("E7", "F#7", "G#7", "B7", "C#8")
    for k in range(10):
        f = note_freq(scale[k % len(scale)]) * (1 + rng.uniform(-0.003, 0.003))
        mix_into(x, tone(f, 0.18, ((1, 1.0), (2, 0.2)), decay=0.06), int((0.32 + k * 0.045) * SR), 0.35)
    return fade_edges(reverb(x, wet=0.3))


def win():
    x = buf(3.0)
    seq = (("G4", 0.0), ("C5", 0.14), ("E5", 0.28), ("G5", 0.42))
    for nm, t in seq:
        mix_into(x, lowpass(tone(note_freq(nm), 0.16, SOFT_BRASS, attack=0.02, decay=0.3, sustain=0.6), 3500),
                 int(t * SR), 0.55)
    for nm in ("C5", "E5", "G5", "C6"):
        mix_into(x, lowpass(tone(note_freq(nm), 1.5, SOFT_BRASS, attack=0.04, decay=0.9, sustain=0.45,
                                 release=0.4, vibrato=0.004, vib_rate=5.5), 3000), int(0.58 * SR), 0.38)
    for k, nm in enumerate(("C7", "E7", "G7", "C8", "G7", "E7")):
        mix_into(x, tone(note_freq(nm), 0.4, BELL, decay=0.2), int((0.62 + k * 0.07) * SR), 0.2)
    return fade_edges(reverb(x, wet=0.3))


def loss():
    x = buf(2.2)
    for k, (nm, d) in enumerate((("E4", 0.32), ("D#4", 0.32), ("D4", 0.32), ("C#4", 1.0))):
        t = tone(note_freq(nm), d, ((1, 1.0), (2, 0.25), (3, 0.1)), attack=0.03, decay=0.6, sustain=0.4,
                 release=0.2, vibrato=0.006 if k == 3 else 0.0, vib_rate=4.5)
        mix_into(x, lowpass(t, 1800), int(k * 0.34 * SR), 0.7)
    mix_into(x, lowpass(tone(note_freq("A2"), 1.4, ((1, 1.0), (2, 0.3)), attack=0.05, decay=0.8, release=0.3), 900),
             int(1.02 * SR), 0.45)
    return fade_edges(reverb(x, wet=0.25))


def clink(freq, seed):
    rng = random.Random(seed)
    ratios = (1.0, 1.41, 2.13, 2.73, 3.61)
    parts = tuple((r * (1 + rng.uniform(-0.02, 0.02)), a) for r, a in zip(ratios, (1.0, 0.6, 0.45, 0.3, 0.2)))
    t = tone(freq, 0.12, parts, attack=0.001, decay=0.035, release=0.02)
    return t


def coin_jiggle():
    x = buf(0.6)
    rng = random.Random(5)
    t = 0.0
    for k in range(6):
        f = rng.uniform(2300, 3400)
        mix_into(x, clink(f, 10 + k), int(t * SR), rng.uniform(0.6, 1.0))
        t += rng.uniform(0.05, 0.09)
    return fade_edges(reverb(lowpass(x, 7000), wet=0.15))


def button_click():
    x = buf(0.1)
    pop = tone(880, 0.05, ((1, 1.0), (2, 0.15)), attack=0.002, decay=0.018, release=0.02, glide=-4.0)
    mix_into(x, pop, 0, 1.0)
    tick = shape(bandpass(noise(0.02, seed=6), 4000, q=2.0), 0.001, 0.004)
    mix_into(x, tick, 0, 0.3)
    return fade_edges(x, 0.001, 0.01)


def chip_clack(seed, pitch):
    body = shape(bandpass(noise(0.05, seed=seed), pitch, q=3.0), 0.001, 0.01)
    ring = tone(pitch * 1.6, 0.04, ((1, 1.0), (1.7, 0.5)), attack=0.001, decay=0.012, release=0.01)
    x = buf(0.06)
    mix_into(x, body, 0, 1.0)
    mix_into(x, ring, 0, 0.35)
    return x


def chips_collect():
    x = buf(1.0)
    rng = random.Random(7)
    t = 0.0
    gap = 0.09
    for k in range(13):
        mix_into(x, chip_clack(20 + k, rng.uniform(1800, 2600)), int(t * SR), rng.uniform(0.6, 1.0))
        t += gap * rng.uniform(0.7, 1.2)
        gap *= 0.86
    mix_into(x, chip_clack(99, 2000), int((t + 0.06) * SR), 1.0)
    return fade_edges(reverb(lowpass(x, 7000), wet=0.12))


def popup():
    x = buf(0.4)
    mix_into(x, tone(420, 0.22, ((1, 1.0), (2, 0.2)), attack=0.01, decay=0.12, release=0.06, glide=4.5), 0, 1.0)
    mix_into(x, tone(note_freq("E6"), 0.2, BELL, attack=0.003, decay=0.1), int(0.09 * SR), 0.3)
    return fade_edges(reverb(x, wet=0.2))


# ---------------------------------------------------------------- music

def table_music():
    """Gentle Indian-flavoured loop: tanpura drone, santoor-like plucks in a
    pentatonic raga, soft tabla in an eight-beat cycle. 8 cycles of 8 beats."""
    beat = 1 / 3.0
    cycle = 8 * beat
    cycles = 8
    length = cycles * cycle
    x = buf(length)
    # drone: Pa Sa' Sa' Sa (A2 D3 D3 D2), each a long plucked string
    drone = [note_freq("A2"), note_freq("D3"), note_freq("D3"), note_freq("D2")]
    for c in range(cycles * 2):
        for k, f in enumerate(drone):
            t0 = c * cycle / 2 + k * cycle / 8
            s = lowpass(pluck(f, 2.4, seed=100 + k), 1800)
            mix_into(x, s, int(t0 * SR), 0.22, wrap=True)
    # melody in Bhupali (D E F# A B), call and answer over two cycles
    scale = ["D4", "E4", "F#4", "A4", "B4", "D5", "E5", "F#5"]
    phrases = [
        [(0, 5, 1), (1, 4, 1), (2, 3, 2), (4, 2, 1), (5, 3, 1), (6, 4, 2)],
        [(0, 3, 1), (1, 2, 1), (2, 1, 1), (3, 2, 1), (4, 0, 3), (7, 1, 1)],
        [(0, 2, 1), (1, 3, 1), (2, 4, 1), (3, 5, 1), (4, 6, 2), (6, 5, 1), (7, 4, 1)],
        [(0, 3, 2), (2, 4, 1), (3, 3, 1), (4, 2, 1), (5, 1, 1), (6, 0, 2)],
    ]
    for c in range(cycles):
        if c == 0:
            continue  # let the drone breathe first
        ph = phrases[(c - 1) % len(phrases)]
        for step, deg, ln in ph:
            t0 = c * cycle + step * beat
            f = note_freq(scale[deg])
            s = lowpass(pluck(f, 1.4, seed=200 + c * 10 + step), 3200)
            s2 = tone(f * 2, 0.5, ((1, 1.0),), attack=0.002, decay=0.15)
            mix_into(x, s, int(t0 * SR), 0.42, wrap=True)
            mix_into(x, s2, int(t0 * SR), 0.05, wrap=True)
            if ln >= 2:  # a soft grace note into long tones
                mix_into(x, lowpass(pluck(f, 0.6, seed=300 + step), 3200), int((t0 + beat * 0.5) * SR), 0.14, wrap=True)
    # tabla: Keherwa dha ge na ti | na ke dhi na
    bayan = lambda seed: drum(120, 68, 0.5, 0.16, seed)
    dayan = lambda seed: lowpass(tone(note_freq("D4"), 0.25, ((1, 1.0), (2.0, 0.5), (3.0, 0.25)), attack=0.001, decay=0.08,
                                      release=0.05), 3000)
    ti = lambda seed: shape(bandpass(noise(0.06, seed), 2400, q=2.0), 0.001, 0.015)
    pattern = ["dha", "ge", "na", "ti", "na", "ke", "dhi", "na"]
    for c in range(cycles):
        if c == 0:
            continue
        for k, bol in enumerate(pattern):
            t0 = int((c * cycle + k * beat) * SR)
            if bol in ("dha", "dhi", "ge"):
                mix_into(x, bayan(c * 8 + k), t0, 0.32 if bol != "ge" else 0.2, wrap=True)
            if bol in ("dha", "na", "dhi"):
                mix_into(x, dayan(k), t0, 0.16, wrap=True)
            if bol in ("ti", "ke"):
                mix_into(x, ti(c * 8 + k), t0, 0.12, wrap=True)
    x = remove_dc(x)
    x = reverb(x, wet=0.28, loop=True)
    return normalise(x)


def epiano(freq, dur):
    """Soft electric-piano voice: a sine with a decaying frequency modulator."""
    n = int((dur + 0.3) * SR)
    out = array.array("d", bytes(8 * n))
    ph = mph = 0.0
    for i in range(n):
        t = i / SR
        env = min(1.0, i / 60.0) * math.exp(-t / 0.9) * (1.0 if t < dur else max(0.0, 1 - (t - dur) / 0.3))
        mph += TAU * freq * 2.0 / SR
        mod = 1.2 * math.exp(-t / 0.25) * math.sin(mph)
        ph += TAU * freq / SR
        out[i] = env * (math.sin(ph + mod) + 0.15 * math.sin(2 * ph))
    return out


def lobby_music():
    """Light lounge loop: electric-piano chords, plucked bass, bell melody,
    shaker and a soft kick. 8 bars of 4/4 at 100 bpm (19.2 s)."""
    bpm = 100.0
    beat = 60.0 / bpm
    bar = 4 * beat
    bars = 8
    x = buf(bars * bar)
    chords = [
        ("C3", ["E4", "G4", "B4", "D5"]),
        ("A2", ["E4", "G4", "C5", "D5"]),
        ("F2", ["E4", "A4", "C5", "G5"]),
        ("G2", ["D4", "F4", "B4", "E5"]),
    ]
    for b in range(bars):
        root, notes = chords[b % 4]
        t_bar = b * bar
        # chords: on 1 and the "and" of 2, a gentle comp
        for hit, length in ((0.0, 1.4), (1.5, 0.9), (3.0, 0.8)):
            for k, nm in enumerate(notes):
                mix_into(x, epiano(note_freq(nm), length * beat), int((t_bar + hit * beat + k * 0.008) * SR),
                         0.1, wrap=True)
        # bass
        for hit, f_mul in ((0.0, 1.0), (1.5, 1.0), (2.5, 1.5), (3.0, 2.0)):
            s = lowpass(pluck(note_freq(root) * f_mul, 0.8, seed=400 + b), 900)
            mix_into(x, s, int((t_bar + hit * beat) * SR), 0.5, wrap=True)
        # kick on 1 and 3, shaker on every eighth
        for hit in (0.0, 2.0):
            mix_into(x, drum(110, 50, 0.35, 0.09), int((t_bar + hit * beat) * SR), 0.42, wrap=True)
        for e in range(8):
            sh = shape(highpass(noise(0.08, seed=500 + b * 8 + e), 5000), 0.004, 0.02 if e % 2 else 0.03)
            mix_into(x, sh, int((t_bar + e * beat / 2) * SR), 0.09 if e % 2 else 0.05, wrap=True)
    # bell melody over bars 3-8
    melody = [
        (2, 0.0, "G5"), (2, 1.0, "E5"), (2, 1.5, "D5"), (2, 2.0, "E5"), (2, 3.0, "C5"),
        (3, 0.0, "A5"), (3, 1.0, "G5"), (3, 2.0, "E5"), (3, 3.0, "G5"),
        (4, 0.0, "E5"), (4, 0.5, "G5"), (4, 1.0, "C6"), (4, 2.0, "B5"), (4, 3.0, "G5"),
        (5, 0.0, "A5"), (5, 1.5, "G5"), (5, 2.0, "E5"), (5, 3.0, "D5"),
        (6, 0.0, "C6"), (6, 1.0, "A5"), (6, 2.0, "G5"), (6, 2.5, "A5"), (6, 3.0, "C6"),
        (7, 0.0, "B5"), (7, 1.0, "G5"), (7, 2.0, "F5"), (7, 3.0, "D5"),
    ]
    for b, bt, nm in melody:
        mix_into(x, tone(note_freq(nm), 0.6, MALLET, attack=0.004, decay=0.28, release=0.1),
                 int((b * bar + bt * beat) * SR), 0.16, wrap=True)
    x = remove_dc(x)
    x = reverb(x, wet=0.22, loop=True)
    return normalise(x)


# ---------------------------------------------------------------- High-Low

def hl_deal_card():
    x = noise(0.16, seed=31)
    x = bandpass(x, 3600, q=1.6, sweep_to=1800)
    x = shape(x, 0.008, 0.035)
    return fade_edges(lowpass(x, 7000))


def hl_menu_button():
    x = buf(0.12)
    mix_into(x, tone(note_freq("A5"), 0.06, MALLET, attack=0.002, decay=0.03, release=0.02), 0, 1.0)
    return fade_edges(x, 0.001, 0.01)


def hl_menu_switch():
    x = buf(0.25)
    mix_into(x, tone(note_freq("E5"), 0.08, MALLET, attack=0.003, decay=0.05), 0, 0.8)
    mix_into(x, tone(note_freq("B5"), 0.1, MALLET, attack=0.003, decay=0.06), int(0.07 * SR), 0.8)
    return fade_edges(x)


def hl_level_up():
    x = buf(1.4)
    for k, nm in enumerate(("C5", "E5", "G5", "C6", "E6")):
        mix_into(x, tone(note_freq(nm), 0.5, BELL, attack=0.004, decay=0.25), int(k * 0.09 * SR), 0.7)
    mix_into(x, tone(note_freq("C6"), 0.9, SOFT_BRASS, attack=0.03, decay=0.6, sustain=0.3, release=0.2),
             int(0.45 * SR), 0.25)
    return fade_edges(reverb(x, wet=0.3))


def hl_game_over():
    x = buf(1.6)
    for k, nm in enumerate(("G4", "E4", "C4")):
        t = tone(note_freq(nm), 0.4 if k < 2 else 0.9, ((1, 1.0), (2, 0.3), (3, 0.1)), attack=0.02, decay=0.5,
                 sustain=0.3, release=0.2)
        mix_into(x, lowpass(t, 2200), int(k * 0.28 * SR), 0.7)
    return fade_edges(reverb(x, wet=0.25))


def hl_achievement():
    x = buf(1.2)
    for k, nm in enumerate(("G5", "C6", "E6", "G6")):
        mix_into(x, tone(note_freq(nm), 0.35, BELL, decay=0.2), int(k * 0.06 * SR), 0.6)
    return fade_edges(reverb(x, wet=0.35))


def hl_point_earned():
    x = buf(0.4)
    mix_into(x, tone(note_freq("E6"), 0.12, BELL, attack=0.002, decay=0.08), 0, 0.8)
    mix_into(x, tone(note_freq("A6"), 0.2, BELL, attack=0.002, decay=0.12), int(0.06 * SR), 0.8)
    return fade_edges(reverb(x, wet=0.2))


EFFECTS = {
    "card_deal.wav": card_deal,
    "card_draw.wav": card_draw,
    "card_drop.wav": card_drop,
    "trump_set.wav": trump_set,
    "mindi.wav": mindi,
    "win.wav": win,
    "loss.wav": loss,
    "coin_jiggle.wav": coin_jiggle,
    "button_click.wav": button_click,
    "chips_collect.wav": chips_collect,
    "popup.wav": popup,
    "hl_deal_card.wav": hl_deal_card,
    "hl_menu_button.wav": hl_menu_button,
    "hl_menu_switch.wav": hl_menu_switch,
    "hl_level_up.wav": hl_level_up,
    "hl_game_over.wav": hl_game_over,
    "hl_achievement.wav": hl_achievement,
    "hl_point_earned.wav": hl_point_earned,
}

MUSIC = {
    "table_music.wav": table_music,
    "lobby_music.wav": lobby_music,
}


def main():
    only = set(sys.argv[1:])
    for name, fn in list(EFFECTS.items()) + list(MUSIC.items()):
        if only and name not in only:
            continue
        x = fn()
        if name in EFFECTS:
            x = trim_tail(normalise(remove_dc(x)))
            x = fade_edges(x, 0.001, 0.015)
        p = write(name, x)
        print("%-20s %6.2f s %8d bytes" % (name, len(x) / float(SR), os.path.getsize(p)))


if __name__ == "__main__":
    main()
