#!/usr/bin/env python3
"""Draws the site's pictures into data/www/images/ as GIF files.

No imaging library is needed: the pictures are drawn on a small palette
canvas with a few primitives and written by the GIF encoder below (GIF89a,
LZW, index 0 transparent).

Pictures: one per default report section and default.gif (the fallback),
group pictures looked up by the first word of a section line, the critical
S.M.A.R.T. marks, score0..score7 for the performance score, the sort page
marks m_*.gif and the logo. The small logo is also the site's icon,
favicon.ico in the site's root (beside images/), at 16 and 32 pixels.

Usage: make_images.py [output folder [site root]]
"""
import struct
import sys
import zlib
from pathlib import Path

OUT = Path(sys.argv[1]) if len(sys.argv) > 1 else \
    Path(__file__).resolve().parent.parent / "data" / "www" / "images"
ROOT = Path(sys.argv[2]) if len(sys.argv) > 2 else OUT.parent

PALETTE = {
    None: (255, 255, 255),                  # transparent
    "k": (34, 40, 49), "w": (255, 255, 255), "g": (150, 158, 168), "l": (214, 220, 227),
    "d": (92, 102, 114), "b": (38, 104, 176), "B": (120, 176, 232), "n": (34, 56, 79),
    "G": (46, 160, 67), "L": (140, 214, 120), "r": (214, 48, 39), "R": (250, 160, 150),
    "y": (240, 190, 40), "Y": (255, 236, 150), "o": (224, 120, 30), "p": (128, 72, 170),
    "c": (40, 170, 190), "s": (190, 196, 204), "e": (36, 110, 60), "t": (250, 250, 246),
}
KEYS = list(PALETTE)

# 3x5 pixel letters for short labels.
FONT3 = {
    "A": "010101111101101", "B": "110101110101110", "C": "011100100100011", "D": "110101101101110",
    "E": "111100110100111", "I": "111010010010111", "L": "100100100100111", "M": "101111111101101",
    "O": "010101101101010", "P": "110101110100100", "S": "011100010001110", "T": "111010010010010",
    "U": "101101101101111", "0": "111101101101111", "!": "010010010000010", "i": "010000010010010",
    "N": "101111111111101", "R": "110101110101101", "V": "101101101101010", "W": "101101111111101",
}
# 5x7 pixel letters for the logo.
FONT5 = {
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
}


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [None] * (width * height)

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, c)
            self.dot(x, y1, c)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, c)
            self.dot(x1, y, c)

    def box(self, x0, y0, x1, y1, fill, edge="k"):
        self.rect(x0, y0, x1, y1, fill)
        self.frame(x0, y0, x1, y1, edge)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c, edge=None):
        for y in range(self.h):
            for x in range(self.w):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= r * r:
                    self.dot(x, y, edge if edge and d > (r - 1) ** 2 else c)

    def text3(self, x, y, word, c):
        for ch in word:
            bits = FONT3[ch]
            for i, bit in enumerate(bits):
                if bit == "1":
                    self.dot(x + i % 3, y + i // 3, c)
            x += 4

    def text5(self, x, y, word, c, scale=1):
        for ch in word:
            for row, bits in enumerate(FONT5[ch]):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        self.rect(x + col * scale, y + row * scale,
                                  x + col * scale + scale - 1, y + row * scale + scale - 1, c)
            x += 6 * scale


# ------------------------------------------------------------------ GIF writer

def lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    out, buffer, bits = bytearray(), 0, 0
    size = min_size + 1

    def emit(code):
        nonlocal buffer, bits
        buffer |= code << bits
        bits += size
        while bits >= 8:
            out.append(buffer & 0xFF)
            buffer >>= 8
            bits -= 8

    def reset():
        return {(i,): i for i in range(clear)}, end + 1

    table, next_code = reset()
    emit(clear)
    word = (indices[0],)
    for k in indices[1:]:
        longer = word + (k,)
        if longer in table:
            word = longer
            continue
        emit(table[word])
        table[longer] = next_code
        next_code += 1
        if next_code > (1 << size) and size < 12:
            size += 1
        if next_code == 4096:
            emit(clear)
            table, next_code = reset()
            size = min_size + 1
        word = (k,)
    emit(table[word])
    emit(end)
    if bits:
        out.append(buffer & 0xFF)
    return bytes(out)


def gif(canvas):
    used = [None] + sorted({p for p in canvas.px if p is not None}, key=KEYS.index)
    depth = max(1, (len(used) - 1).bit_length())
    colours = 1 << depth
    index = {c: i for i, c in enumerate(used)}
    table = b"".join(bytes(PALETTE[c]) for c in used) + b"\0\0\0" * (colours - len(used))
    data = lzw([index[p] for p in canvas.px], max(2, depth))
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", canvas.w, canvas.h, 0x80 | (depth - 1) << 4 | (depth - 1), 0, 0)
            + table
            + b"\x21\xF9\x04\x01\x00\x00\x00\x00"          # index 0 is transparent
            + b"\x2C" + struct.pack("<HHHHB", 0, 0, canvas.w, canvas.h, 0)
            + bytes([max(2, depth)]) + blocks + b"\x00\x3B")


# ------------------------------------------------------------------ ICO writer

def png(canvas, scale):
    """The canvas as an RGBA PNG, every pixel scale x scale."""
    rows = b""
    for y in range(canvas.h * scale):
        row = bytearray(b"\0")  # filter: none
        for x in range(canvas.w * scale):
            c = canvas.px[(y // scale) * canvas.w + x // scale]
            row += bytes(PALETTE[c]) + (b"\xff" if c is not None else b"\0")
        rows += row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", canvas.w * scale, canvas.h * scale, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def ico(canvas, scales):
    """An icon file holding the canvas at each scale, as PNG images."""
    images = [png(canvas, s) for s in scales]
    offset = 6 + 16 * len(images)
    directory = b""
    for s, data in zip(scales, images):
        size = canvas.w * s
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return struct.pack("<HHH", 0, 1, len(images)) + directory + b"".join(images)


# --------------------------------------------------------------------- drawing

def icon(draw):
    c = Canvas(16, 16)
    draw(c)
    return c


def chip(c, body="k", pins="g"):
    for i in range(4, 12, 2):
        c.line(i, 1, i, 14, pins)
        c.line(1, i, 14, i, pins)
    c.box(3, 3, 12, 12, body, "k")


def hdd_box(c, y0=3, y1=12):
    c.box(1, y0, 14, y1, "s")
    c.rect(2, y0 + 1, 13, y0 + 1, "w")
    c.line(3, y1 - 2, 8, y1 - 2, "d")
    c.rect(11, y1 - 3, 12, y1 - 2, "G")


def connector(c, y0, label, fill="l"):
    c.line(2, y0, 13, y0, "k")
    c.line(2, y0, 4, y0 + 5, "k")
    c.line(13, y0, 11, y0 + 5, "k")
    c.line(4, y0 + 5, 11, y0 + 5, "k")
    c.rect(4, y0 + 1, 11, y0 + 4, fill)
    c.rect(3, y0 + 1, 12, y0 + 1, fill)
    for x in range(4, 12, 2):
        c.dot(x, y0 + 2, "y")
    for x in range(5, 11, 2):
        c.dot(x, y0 + 4, "y")
    if label:
        c.text3(8 - 2 * len(label), y0 + 8, label, "n")


def draw_default(c):
    c.box(3, 1, 12, 14, "t", "d")
    c.rect(10, 1, 12, 3, None)
    c.line(9, 1, 12, 4, "d")
    c.line(9, 1, 9, 4, "d")
    c.line(9, 4, 12, 4, "d")
    for y in (6, 8, 10, 12):
        c.line(5, y, 10, y, "B")


def draw_hardware(c):
    chip(c, "n", "y")
    c.rect(6, 6, 9, 9, "B")


def draw_windows_devices(c):
    c.disc(7.5, 7.5, 7, "d")
    for x, y in ((7, 0), (8, 0), (7, 15), (8, 15), (0, 7), (0, 8), (15, 7), (15, 8)):
        c.dot(x, y, "d")
    c.disc(7.5, 7.5, 5, "s")
    c.disc(7.5, 7.5, 2, "n")


def draw_windows_soft(c):
    c.box(1, 2, 14, 13, "w", "n")
    c.rect(2, 3, 13, 4, "b")
    c.dot(12, 3, "w")
    c.rect(3, 6, 6, 9, "G")
    c.rect(8, 6, 12, 6, "g")
    c.rect(8, 8, 11, 8, "g")
    c.rect(3, 11, 12, 11, "l")


def draw_windows_startup(c):
    c.disc(7.5, 7.5, 7, "G", "e")
    for y in range(4, 12):
        half = 4 - abs(y - 7.5)
        c.line(6, y, int(6 + half * 1.2), y, "w")


def draw_internet(c):
    c.disc(7.5, 7.5, 7, "B", "b")
    c.line(1, 7, 14, 7, "b")
    c.line(7, 1, 7, 14, "b")
    for y in range(2, 14):
        c.dot(4 if 4 < y < 11 else 5, y, "b")
        c.dot(11 if 4 < y < 11 else 10, y, "b")
    c.rect(3, 4, 5, 5, "G")
    c.rect(9, 9, 11, 11, "G")
    c.rect(10, 3, 11, 4, "G")


def draw_config_changes(c):
    c.box(2, 2, 11, 14, "t", "d")
    c.rect(5, 1, 8, 3, "g")
    for y in (6, 8, 10):
        c.line(4, y, 9, y, "B")
    c.line(8, 13, 14, 7, "o")
    c.line(9, 13, 14, 8, "y")
    c.dot(8, 14, "k")


def draw_drives(c):
    hdd_box(c, 1, 7)
    hdd_box(c, 8, 14)


def draw_cpu(c):
    chip(c, "k", "s")
    c.rect(5, 5, 10, 10, "d")
    c.rect(6, 6, 9, 9, "y")


def draw_hdd(c):
    hdd_box(c)


def draw_cdrom(c):
    c.disc(7.5, 7.5, 7, "l", "g")
    c.disc(7.5, 7.5, 5, "B")
    c.disc(7.5, 7.5, 4, "R")
    c.disc(7.5, 7.5, 3, "Y")
    c.disc(7.5, 7.5, 1.5, None)
    c.frame(6, 6, 9, 9, None)


def draw_display(c):
    c.box(0, 3, 15, 11, "e", "k")
    c.disc(5, 7, 3, "d", "k")
    c.disc(5, 7, 1, "g")
    c.rect(10, 5, 13, 9, "k")
    for x in range(2, 14, 2):
        c.dot(x, 12, "y")
        c.dot(x, 13, "y")


def draw_monitor(c):
    c.box(1, 1, 14, 11, "d", "k")
    c.rect(3, 3, 12, 9, "B")
    c.line(4, 4, 7, 4, "w")
    c.rect(6, 12, 9, 12, "g")
    c.rect(4, 13, 11, 14, "g")
    c.frame(4, 13, 11, 14, "d")


def draw_net(c):
    c.box(5, 1, 10, 5, "B", "n")
    c.box(0, 10, 5, 14, "B", "n")
    c.box(10, 10, 15, 14, "B", "n")
    c.line(7, 6, 7, 8, "k")
    c.line(2, 8, 13, 8, "k")
    c.line(2, 8, 2, 9, "k")
    c.line(13, 8, 13, 9, "k")


def draw_port(c):
    connector(c, 4, "")


def draw_com(c):
    connector(c, 1, "COM", "c")


def draw_lpt(c):
    connector(c, 1, "LPT", "p")


def draw_printer(c):
    c.box(4, 1, 11, 6, "w", "d")
    c.box(1, 5, 14, 11, "s", "k")
    c.rect(2, 6, 13, 6, "l")
    c.dot(12, 8, "G")
    c.box(3, 10, 12, 15, "w", "d")
    c.line(5, 12, 10, 12, "g")
    c.line(5, 14, 9, 14, "g")


def draw_keyboard(c):
    c.box(0, 4, 15, 12, "s", "k")
    for y in (6, 8):
        for x in range(2, 14, 2):
            c.dot(x, y, "k")
    c.line(4, 10, 11, 10, "k")


def draw_mouse(c):
    c.line(8, 0, 8, 3, "d")
    c.disc(8, 9.5, 5, "l", "k")
    c.rect(4, 4, 12, 5, None)
    c.box(4, 4, 12, 14, "l", "k")
    for x in (4, 12):
        c.dot(x, 4, None)
        c.dot(x, 14, None)
    c.line(8, 4, 8, 8, "k")
    c.line(5, 8, 11, 8, "k")
    c.rect(5, 5, 7, 7, "B")


def draw_sound(c):
    c.rect(1, 5, 4, 10, "d")
    for i in range(4):
        c.line(5 + i, 5 - i, 5 + i, 10 + i, "d")
    c.line(10, 6, 10, 9, "b")
    c.line(12, 4, 12, 11, "b")
    c.line(14, 2, 14, 13, "b")


def draw_usb(c):
    c.box(4, 0, 11, 7, "s", "k")
    c.rect(6, 2, 6, 3, "k")
    c.rect(9, 2, 9, 3, "k")
    c.rect(3, 8, 12, 10, "k")
    c.text3(2, 11, "USB", "b")


def draw_memory(c):
    c.box(0, 4, 15, 11, "G", "e")
    for x in (2, 6, 10):
        c.rect(x, 5, x + 2, 8, "k")
    for x in range(1, 15, 2):
        c.dot(x, 11, "y")
    c.dot(8, 11, None)


def draw_bios(c):
    chip(c, "k", "s")
    c.disc(7.5, 7.5, 2.5, "B")
    c.dot(7, 7, "w")


def draw_board(c):
    c.box(0, 0, 15, 15, "G", "e")
    c.rect(2, 2, 6, 6, "k")
    c.rect(3, 3, 5, 5, "s")
    c.rect(9, 2, 10, 13, "w")
    c.rect(12, 2, 13, 13, "w")
    c.rect(2, 9, 6, 13, "y")
    c.line(2, 8, 6, 8, "e")


def draw_smart(c):
    c.box(0, 1, 15, 14, "n", "k")
    points = [(1, 8), (4, 8), (5, 4), (7, 12), (9, 6), (10, 8), (14, 8)]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        c.line(x0, y0, x1, y1, "L")


def draw_smart_zero(c):
    c.box(0, 1, 15, 14, "l", "g")
    c.line(2, 8, 13, 8, "g")
    c.text3(6, 3, "0", "d")


def draw_hdd_info(c):
    hdd_box(c, 6, 14)
    c.disc(7.5, 3, 3, "b")
    c.text3(6, 1, "i", "w")


def draw_critical(c):
    for y in range(1, 15):
        half = (y - 1) / 2
        c.line(int(7.5 - half), y, int(8.5 + half), y, "r")
    c.line(1, 14, 14, 14, "r")
    c.rect(7, 5, 8, 10, "w")
    c.rect(7, 12, 8, 13, "w")


def draw_smart_disk(c):
    hdd_box(c, 7, 14)
    points = [(0, 3), (4, 3), (6, 0), (8, 6), (10, 3), (15, 3)]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        c.line(x0, y0, x1, y1, "G")


def draw_m_computer(c):
    c.box(0, 1, 10, 9, "d", "k")
    c.rect(2, 3, 8, 7, "B")
    c.rect(3, 10, 7, 11, "g")
    c.box(11, 2, 15, 14, "s", "k")
    c.dot(13, 4, "G")
    c.line(12, 6, 14, 6, "d")
    c.box(0, 12, 9, 14, "l", "k")


def draw_m_user(c):
    c.disc(7.5, 4.5, 3.5, "Y", "o")
    for y in range(9, 16):
        half = min(6, 3 + (y - 9))
        c.line(int(7.5 - half), y, int(8.5 + half), y, "b")
    c.line(7, 9, 8, 9, "w")


def draw_m_date(c):
    c.box(1, 2, 14, 14, "w", "d")
    c.rect(2, 3, 13, 5, "r")
    c.rect(4, 1, 4, 3, "k")
    c.rect(11, 1, 11, 3, "k")
    for y in (7, 9, 11):
        for x in (3, 6, 9, 12):
            c.rect(x, y, x + 1, y, "g")
    c.rect(9, 11, 10, 12, "b")


def draw_m_ip(c):
    c.box(0, 2, 15, 13, "n", "k")
    c.text3(2, 5, "IP", "Y")
    c.rect(10, 5, 13, 9, "G")


def draw_m_mac(c):
    c.box(0, 3, 15, 12, "e", "k")
    c.text3(2, 5, "MAC", "w")
    for x in range(2, 14, 2):
        c.dot(x, 13, "y")


def draw_logo_small(c):
    c.box(0, 1, 15, 11, "n", "k")
    c.rect(2, 3, 13, 9, "b")
    c.text3(3, 4, "VW", "Y")
    c.rect(5, 12, 10, 12, "g")
    c.rect(3, 13, 12, 14, "d")


SCORE_COLOURS = ["r", "r", "o", "y", "y", "L", "G"]


def score(n):
    c = Canvas(56, 12)
    for i in range(7):
        x0 = i * 8
        fill = SCORE_COLOURS[i] if i < n else "l"
        c.box(x0, 1, x0 + 6, 10, fill, "d" if i < n else "g")
    return c


def logo():
    c = Canvas(96, 32)
    c.rect(0, 0, 95, 31, "n")
    c.rect(0, 29, 95, 31, "y")
    small = icon(draw_logo_small)
    for y in range(16):
        for x in range(16):
            if small.px[y * 16 + x]:
                c.dot(4 + x, 7 + y, small.px[y * 16 + x])
    c.text5(26, 6, "VARNO", "w", 1)
    c.text5(26, 16, "WWW", "Y", 1)
    c.rect(22, 6, 22, 22, "B")
    return c


ICONS = {
    "default": draw_default, "hardware": draw_hardware, "windows_devices": draw_windows_devices,
    "windows_soft": draw_windows_soft, "windows_startup": draw_windows_startup,
    "internet": draw_internet, "config_changes": draw_config_changes, "drives": draw_drives,
    "cpu": draw_cpu, "hdd": draw_hdd, "cdrom": draw_cdrom, "display": draw_display,
    "monitor": draw_monitor, "net": draw_net, "port": draw_port, "com": draw_com, "lpt": draw_lpt,
    "printer": draw_printer, "keyboard": draw_keyboard, "mouse": draw_mouse, "sound": draw_sound,
    "usb": draw_usb, "memory": draw_memory, "bios": draw_bios, "board": draw_board,
    "smart_": draw_smart, "smart_zero": draw_smart_zero, "hdd_info": draw_hdd_info,
    "m_computer": draw_m_computer, "m_user": draw_m_user, "m_date": draw_m_date,
    "m_ip": draw_m_ip, "m_mac": draw_m_mac, "logo_s": draw_logo_small,
}
# Critical attributes of the default S.M.A.R.T. list get a warning sign (the
# group picture is looked up by the group key "SMART_<n>_(Critical)").
CRITICAL = (1, 5, 10, 184, 188, 196, 197, 198, 201)


def main() -> int:
    OUT.mkdir(parents=True, exist_ok=True)
    pictures = {name: icon(draw) for name, draw in ICONS.items()}
    for n in CRITICAL:
        pictures[f"smart_{n}_(critical)"] = icon(draw_critical)
    # S.M.A.R.T. blocks are titled "S.M.A.R.T. HDDn"; their lower-cased title
    # names the section picture their attribute groups fall back on.
    for disk in range(4):
        pictures[f"s.m.a.r.t. hdd{disk}"] = icon(draw_smart_disk)
    for n in range(8):
        pictures[f"score{n}"] = score(n)
    pictures["logo"] = logo()
    for name, canvas in pictures.items():
        (OUT / f"{name}.gif").write_bytes(gif(canvas))
    # Browsers ask every site for its icon; without one, each page logs a
    # failed request.
    (ROOT / "favicon.ico").write_bytes(ico(pictures["logo_s"], (1, 2)))
    print(f"{len(pictures)} pictures written to {OUT}, the site's icon to {ROOT / 'favicon.ico'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
