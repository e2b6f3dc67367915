"""The marquee band of the real screen saver under a private Xvfb (800 x 600), read from screenshots."""

import http.server
import os
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from saver_e2e_test import SaverTestCase  # noqa: E402

WIDTH, HEIGHT = 800, 600
WHITE = (255, 255, 255)
# Colour values with red in the low byte, and the pixels they give.
BACK_COLOR, BACK_RGB = 0x800000, (0, 0, 128)
FONT_COLOR, FONT_RGB = 0x00FFFF, (255, 255, 0)


class Shot:
    """One screenshot as rows of (r, g, b) pixels."""

    def __init__(self, session, name):
        path = session.screenshot(name + ".png")
        raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        assert len(raw) == WIDTH * HEIGHT * 3, len(raw)
        self.rows = [[tuple(raw[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3]) for x in range(WIDTH)]
                     for y in range(HEIGHT)]

    def count(self, y, color):
        return sum(1 for pixel in self.rows[y] if pixel == color)

    def band(self, top):
        return self.rows[top:]


class MarqueeTest(SaverTestCase):
    pages = {"/white.html": "<html><body style='background:#ffffff;margin:0'></body></html>"}

    def store_dword(self, name, value):
        """A value written straight into the user's key: one qorctl does not know, or would refuse."""
        key = os.path.join(self.s.dir, "user", "Software", "Brenlow Software", "Qorvane", "Qorvane Screen Saver",
                           "values.reg")
        with open(key, "a") as f:
            f.write(f'"{name}"=dword:{value:08x}\n')

    def start_with_band(self, dwords=None, **settings):
        self.s.set_list([("Lobby", self.s.server.url("/white.html"), True)])
        values = {"ShowTicker": 1, "BackColor": BACK_COLOR, "FontColor": FONT_COLOR, "DefaultSize": 0,
                  "Movement": 2, "ShowDate": 0, "ShowTime": 0, "ShowElapsedTime": 0, "ShowLocation": 0,
                  "ShowFileName": 1, "ShowGetRight": 0, "ShowPersonalMessage": 1,
                  "PersonalMessage": "Welcome to the lobby", "Change": 0}
        values.update(settings)
        for name, value in values.items():
            self.s.set(name, value)
        for name, value in (dwords or {}).items():
            self.store_dword(name, value)
        self.start_saver()
        self.assertTrue(self.s.server.wait_for(r"^/white\.html"))

    def wait_for_page_and_band(self):
        """The band's top row once the page is painted white above it and the band shows text."""
        def ready():
            shot = Shot(self.s, "ready")
            if shot.count(10, WHITE) < WIDTH - 2:
                return None
            top = next((y for y in range(HEIGHT) if shot.count(y, WHITE) < WIDTH // 2), None)
            if top is None or not any(shot.count(y, FONT_RGB) for y in range(top, HEIGHT)):
                return None
            return top
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            top = ready()
            if top is not None:
                return top
            time.sleep(0.5)
        self.fail("the page and the band never showed")

    def band_moves(self, top, band):
        """Whether a later screenshot shows the band other than `band`: a loaded machine may paint
        late, so the line has a generous while to move."""
        return wait_for(lambda: Shot(self.s, "later").band(top) != band, 15)

    def test_the_band_is_reserved_below_the_page_in_its_colours_and_moves(self):
        self.start_with_band()
        top = self.wait_for_page_and_band()
        self.assertTrue(HEIGHT - 100 < top < HEIGHT - 8, top)

        shot = Shot(self.s, "first")
        self.assertEqual(shot.count(top - 1, WHITE), WIDTH, "the page ends right above the band")
        band = shot.band(top)
        for row in band:
            self.assertEqual(sum(1 for pixel in row if pixel == WHITE), 0, "no page inside the band")
        back = sum(1 for row in band for pixel in row if pixel == BACK_RGB)
        font = sum(1 for row in band for pixel in row if pixel == FONT_RGB)
        self.assertGreater(back, len(band) * WIDTH // 2, "BackColor behind the line")
        self.assertGreater(font, 50, "the line in FontColor")

        self.assertTrue(self.band_moves(top, band), "the line moves")
        self.assertEqual(Shot(self.s, "later").rows[:top], shot.rows[:top], "the page stays still")

    def test_a_standing_line_stays_put(self):
        self.start_with_band(UseMovement=1)
        top = self.wait_for_page_and_band()
        first = Shot(self.s, "first")
        time.sleep(1.0)
        later = Shot(self.s, "later")
        self.assertEqual(later.band(top), first.band(top))
        self.assertGreater(sum(first.count(y, FONT_RGB) for y in range(top, HEIGHT)), 50)

    def test_a_speed_beyond_ten_still_moves_the_line(self):
        # Beyond what the sheet and qorctl accept: a value another program or an old version stored.
        self.start_with_band(dwords={"TickerSpeed": 50})
        top = self.wait_for_page_and_band()
        self.assertTrue(self.band_moves(top, Shot(self.s, "first").band(top)))

    def test_a_download_manager_that_answers_slowly_never_stops_the_line(self):
        asked = []

        class Slow(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                asked.append(time.monotonic())
                time.sleep(3)  # far beyond the link's limit
                try:
                    self.send_response(200)
                    self.end_headers()
                    self.wfile.write(b'{"jsonrpc":"2.0","id":"qorvane","result":[]}')
                except OSError:
                    pass  # the link gave up long ago

            def log_message(self, *args):
                pass

        manager = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Slow)
        threading.Thread(target=manager.serve_forever, daemon=True).start()
        try:
            self.start_with_band(dwords={"DownloadManagerPort": manager.server_address[1]}, ShowGetRight=1)
            top = self.wait_for_page_and_band()
            self.assertTrue(wait_for(lambda: asked, 10), "the band never asked the download manager")
            # Over two of the manager's slow answers, the line never stands still as long as one
            # answer takes: the band does not wait for it. Shots are as frequent as the machine
            # allows; a busy machine only makes the still spells look longer, never shorter.
            shots = []  # (time, band)
            end = time.monotonic() + 6
            while time.monotonic() < end:
                shots.append((time.monotonic(), Shot(self.s, "slow").band(top)))
            changes = [later for (_, before), (later, after) in zip(shots, shots[1:]) if after != before]
            self.assertGreaterEqual(len(changes), 3, "the line stood still while the manager was asked")
            still = max(later - earlier for earlier, later in zip([shots[0][0]] + changes, changes + [shots[-1][0]]))
            self.assertLess(still, 2.5, "the line stood still while the manager was asked")
        finally:
            manager.shutdown()
            manager.server_close()


def wait_for(predicate, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end and not predicate():
        time.sleep(0.1)
    return predicate()


if __name__ == "__main__":
    unittest.main()
