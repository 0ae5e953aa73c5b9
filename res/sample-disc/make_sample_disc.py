#!/usr/bin/env python3
"""Writes the generated parts of the sample disc: the text files turned from
UTF-8 into code page 932 (the encoding the setup and the game read), the
banner bitmaps (24-bit, bottom-up, no colour table) and a few data files of
fixed pseudo-random content, so that the disc is small in the repository but
realistic."""
import os
import random
import struct
import sys


def write_banner(path, width, height, top, bottom, seed):
    stride = (width * 3 + 3) & ~3
    rows = []
    rng = random.Random(seed)
    stars = {(rng.randrange(width), rng.randrange(height)) for _ in range(width * height // 300)}
    for y in range(height):  # bottom-up: the first row is the lowest
        t = y / max(1, height - 1)
        colour = [int(bottom[i] + (top[i] - bottom[i]) * t) for i in range(3)]
        row = bytearray()
        for x in range(width):
            r, g, b = colour
            if (x, y) in stars:
                r, g, b = 255, 255, 255
            wave = (x * 7 + y * 3) % 97 < 2
            if wave:
                r, g, b = min(255, r + 40), min(255, g + 40), min(255, b + 40)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        rows.append(bytes(row))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def write_data(path, size, seed):
    rng = random.Random(seed)
    with open(path, "wb") as f:
        f.write(rng.randbytes(size))


def encode_texts(out):
    for folder, _, names in os.walk(out):
        for name in names:
            if name.upper().endswith((".INI", ".TXT")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                with open(path, "wb") as f:
                    f.write(text.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp932"))


def main(out):
    encode_texts(out)
    write_banner(os.path.join(out, "BANNER1.BMP"), 330, 350, (255, 170, 60), (40, 90, 200), 1)
    write_banner(os.path.join(out, "BANNER2.BMP"), 330, 350, (120, 220, 255), (250, 120, 160), 2)
    os.makedirs(os.path.join(out, "GAME", "DATA"), exist_ok=True)
    os.makedirs(os.path.join(out, "MOVIE"), exist_ok=True)
    write_data(os.path.join(out, "GAME", "DATA", "SCRIPT.DAT"), 96 * 1024, 3)
    write_data(os.path.join(out, "GAME", "DATA", "VOICE.DAT"), 512 * 1024, 4)
    write_data(os.path.join(out, "MOVIE", "OPENING.MPG"), 1536 * 1024, 5)


if __name__ == "__main__":
    main(sys.argv[1])
