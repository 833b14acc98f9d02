#!/usr/bin/env python3
"""Draws the program's icons and toolbar strip as small PNG files (run from res/)."""
import math
import struct
import zlib


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def disc(self, cx, cy, r, c, shade=False):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if d <= r:
                    if shade:
                        # Lit from the upper left, like the renderer's spheres.
                        k = max(0.35, 1.0 - math.hypot(x + 0.5 - (cx - r / 3), y + 0.5 - (cy - r / 3)) / (1.6 * r))
                        self.put(x, y, tuple(int(v * k) for v in c[:3]) + (255,))
                    else:
                        self.put(x, y, c)

    def triangle(self, pts, c):
        (ax, ay), (bx, by), (cx, cy) = pts
        for y in range(self.h):
            for x in range(self.w):
                px, py = x + 0.5, y + 0.5
                d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by)
                d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy)
                d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay)
                neg = d1 < 0 or d2 < 0 or d3 < 0
                pos = d1 > 0 or d2 > 0 or d3 > 0
                if not (neg and pos):
                    self.put(x, y, c)

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                if other.px[y][x][3]:
                    self.put(ox + x, oy + y, other.px[y][x])

    def save(self, path):
        raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in self.px)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
GREY = (128, 128, 128, 255)
NAVY = (20, 40, 140, 255)
BLUE = (40, 90, 220, 255)
TEAL = (0, 140, 140, 255)
GREEN = (30, 160, 60, 255)
RED = (210, 40, 40, 255)
YELLOW = (235, 190, 40, 255)
PURPLE = (130, 60, 190, 255)


def gasket(c, x, y, size, level, colours):
    """Spheres at the corners of nested triangles: a graph-directed set in miniature."""
    if level == 0:
        c.disc(x, y, size / 2, colours[int(x + y) % len(colours)], shade=True)
        return
    h = size / 2
    gasket(c, x, y - h / 2, h, level - 1, colours)
    gasket(c, x - h / 2, y + h / 2, h, level - 1, colours)
    gasket(c, x + h / 2, y + h / 2, h, level - 1, colours)


def program_icon(size):
    c = Canvas(size, size)
    gasket(c, size / 2, size / 2 + size / 16, size * 0.9, 3 if size >= 32 else 2, [BLUE, PURPLE, TEAL])
    return c


def document_icon():
    c = Canvas(32, 32)
    c.rect(6, 2, 25, 29, WHITE)
    c.frame(6, 2, 25, 29, GREY)
    c.triangle([(20, 2), (25, 2), (25, 7)], (0, 0, 0, 0))
    for i in range(6):
        c.put(20, 2 + i, GREY)
        c.put(20 + i, 7, GREY)
    gasket(c, 15.5, 19, 14, 2, [BLUE, PURPLE])
    return c


def button(draw):
    c = Canvas(16, 16)
    draw(c)
    return c


def new_page(c):
    c.rect(3, 1, 12, 14, WHITE)
    c.frame(3, 1, 12, 14, GREY)
    c.triangle([(9, 1), (12, 4), (12, 1)], (0, 0, 0, 0))


def folder(c):
    c.rect(1, 4, 6, 5, YELLOW)
    c.rect(1, 5, 14, 13, YELLOW)
    c.frame(1, 5, 14, 13, (150, 110, 20, 255))


def disk(c):
    c.rect(2, 2, 13, 13, NAVY)
    c.rect(4, 2, 11, 6, WHITE)
    c.rect(5, 9, 10, 13, GREY)


def picture(c):
    c.rect(1, 2, 14, 13, (170, 210, 250, 255))
    c.frame(1, 2, 14, 13, GREY)
    c.triangle([(2, 13), (7, 6), (12, 13)], GREEN)
    c.disc(11, 5, 1.8, YELLOW)


def log_window(c):
    c.rect(1, 2, 14, 13, WHITE)
    c.frame(1, 2, 14, 13, GREY)
    c.rect(2, 3, 13, 4, NAVY)
    for y in (7, 9, 11):
        c.rect(3, y, 11 - (y % 3), y, BLACK)


def left_arrow(c):
    c.triangle([(2, 8), (9, 2), (9, 14)], BLUE)
    c.rect(9, 6, 13, 10, BLUE)


def right_arrow(c):
    c.triangle([(14, 8), (7, 2), (7, 14)], BLUE)
    c.rect(2, 6, 7, 10, BLUE)


def build(c):
    gasket(c, 8, 8.5, 14, 1, [GREEN, TEAL])


def stop(c):
    c.rect(3, 3, 12, 12, RED)
    c.frame(3, 3, 12, 12, (120, 0, 0, 255))


def about(c):
    c.disc(8, 8, 7, BLUE)
    c.rect(7, 7, 8, 12, WHITE)
    c.rect(7, 4, 8, 5, WHITE)


def main():
    program_icon(48).save("quorvane.png")
    document_icon().save("document.png")
    buttons = [new_page, folder, disk, picture, log_window, left_arrow, right_arrow, build, stop, about]
    strip = Canvas(16 * len(buttons), 16)
    for i, draw in enumerate(buttons):
        strip.blit(button(draw), 16 * i, 0)
    strip.save("toolbar.png")


if __name__ == "__main__":
    main()
