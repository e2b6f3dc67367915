"""Qorvane.scr under Wine on a private Xvfb: its windows, its input, its band and its remote update.

One Wine session on one X server serves every test: the session is started on that server so that
Wine's screen is the server's. Settings go through qorctl.exe and are read back with Wine's reg.
Wine here has no HTML engine, so tests that need the browser control's pages say so and skip when
the control cannot be created."""

import fcntl
import os
import re
import select
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from saver_harness import PageServer, Xvfb, process_alive, wait_until  # noqa: E402

SCR = os.environ.get("QORVANE_SCR", "")
QORCTL = os.environ.get("QORCTL_EXE", "")
PREVIEW_HOST = os.environ.get("PREVIEW_HOST", "")
DISPLAY_TESTS = os.environ.get("DISPLAY_TESTS", "")
FAKE_GETRIGHT = os.environ.get("FAKE_GETRIGHT", "")
PREFIX = os.environ.get("QORVANE_SAVER_PREFIX", "")
WIDTH, HEIGHT = 800, 600
SETTINGS_KEY = r"HKCU\Software\Brenlow Software\Qorvane\Qorvane Screen Saver"
NO_BROWSER = "The WebBrowser control could not be created"
YELLOW = (255, 255, 0)


class WineSession:
    """A Wine prefix of the tests' own, its server running on a private X display."""

    def __init__(self):
        self.xvfb = Xvfb(WIDTH, HEIGHT)
        self.env = dict(os.environ, WINEPREFIX=PREFIX, WINEARCH="win32", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=self.xvfb.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.prepare()
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-p"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run(["wineboot"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def prepare(self):
        ready = os.path.join(PREFIX, ".qorvane-ready")
        if os.path.exists(ready):
            return
        os.makedirs(os.path.dirname(PREFIX), exist_ok=True)
        with open(PREFIX + ".lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not os.path.exists(ready):
                subprocess.run(["wineboot", "-i"], env=self.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                subprocess.run(["wineserver", "-w"], env=self.env)
                open(ready, "w").close()

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        self.xvfb.stop()

    def wine(self, *args, **kwargs):
        return subprocess.run(["wine", *args], env=self.env, capture_output=True, text=True, **kwargs)

    def windows_path(self, path):
        return "Z:" + path.replace("/", "\\")


SESSION = None


def read_line(stream, timeout):
    """The next line a program prints, or "" when it prints none in time."""
    ready, _, _ = select.select([stream], [], [], timeout)
    return stream.readline() if ready else ""


def setUpModule():
    global SESSION
    SESSION = WineSession()


def tearDownModule():
    SESSION.stop()


class ScreenSaverTestCase(unittest.TestCase):
    def setUp(self):
        self.w = SESSION
        self.dir = tempfile.mkdtemp(prefix="qorvane-wine-")
        self.server = PageServer({"/white.html": "<html><body style='background:#fff'></body></html>"})
        self.processes = []
        self.w.wine("reg", "delete", SETTINGS_KEY, "/f")
        self.settings(ShowTicker=0, Change=0)

    def tearDown(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        # Whatever copy of the screen saver is still up ends with the test.
        for window in self.saver_windows():
            self.xdotool("windowkill", window)
        self.server.stop()

    def settings(self, **values):
        for name, value in values.items():
            result = self.w.wine(QORCTL, "set", name, str(value))
            self.assertEqual(result.returncode, 0, f"qorctl set {name}: {result.stdout}{result.stderr}")

    def setting(self, name):
        result = self.w.wine("reg", "query", SETTINGS_KEY, "/v", name)
        match = re.search(rf"{name}\s+REG_\w+\s+(.*)", result.stdout)
        return match.group(1).strip() if match else None

    def set_list(self, entries):
        """entries: (name, location) pairs, all checked; the first one on show."""
        text = "QORSSL3.00|" + "".join(f"<<{i}>>|{name}|{location}|1|" for i, (name, location) in enumerate(entries))
        self.settings(ClipList=text, CurrentIndex="<<0>>")

    def start(self, *args):
        log = open(os.path.join(self.dir, f"saver-{len(self.processes)}.log"), "w+")
        process = subprocess.Popen(["wine", SCR, *args], env=self.w.env, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT)
        process.log = log
        self.processes.append(process)
        return process

    def trace(self, process):
        process.log.flush()
        with open(process.log.name, errors="replace") as f:
            return f.read().replace("\r", "")

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.w.env, capture_output=True, text=True).stdout

    def saver_windows(self):
        return self.xdotool("search", "--onlyvisible", "--name", "^Qorvane SS$").split()

    def start_saver(self):
        process = self.start("/s")
        self.assertTrue(wait_until(self.saver_windows, 60), "no screen saver window:\n" + self.trace(process))
        # The window takes input once it is shown and has the focus.
        window = self.saver_windows()[0]
        self.xdotool("windowfocus", "--sync", window)
        return process

    def ended(self, process, timeout=30):
        return wait_until(lambda: process.poll() is not None, timeout)

    def skip_without_browser(self, process):
        if wait_until(lambda: NO_BROWSER in self.trace(process), 3):
            self.skipTest("the WebBrowser control cannot be created here: it shows no pages to step through")

    def screenshot(self, name):
        path = os.path.join(self.dir, name + ".png")
        subprocess.run(["import", "-window", "root", path], env=self.w.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def rows(self, path):
        raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        return [[tuple(raw[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3]) for x in range(WIDTH)]
                for y in range(HEIGHT)]


class WindowTest(ScreenSaverTestCase):
    def test_one_window_over_the_whole_screen_and_a_second_start_ends_at_once(self):
        first = self.start_saver()
        windows = self.saver_windows()
        self.assertEqual(len(windows), 1)
        geometry = self.xdotool("getwindowgeometry", windows[0])
        self.assertIn("Position: 0,0", geometry)
        self.assertIn(f"Geometry: {WIDTH}x{HEIGHT}", geometry)

        second = self.start("/s")
        self.assertTrue(self.ended(second), "a second screen saver kept running")
        self.assertIn("Quitting because of FindWindow", self.trace(second))
        self.assertIsNone(first.poll())
        self.assertEqual(len(self.saver_windows()), 1)

    def test_a_key_a_click_and_a_mouse_movement_each_end_it(self):
        cases = {
            "key": lambda: self.xdotool("key", "a"),
            "click": lambda: self.xdotool("click", "1"),
            "movement": lambda: (self.xdotool("mousemove", "100", "100"), time.sleep(0.5),
                                 self.xdotool("mousemove", "400", "300")),
        }
        for name, act in cases.items():
            with self.subTest(name):
                process = self.start_saver()
                time.sleep(1)
                self.assertIsNone(process.poll(), "the screen saver ended before any input")
                act()
                self.assertTrue(self.ended(process), f"the {name} left the screen saver running")
                self.assertFalse(self.saver_windows())

    def test_tab_f9_and_backspace_step_the_list(self):
        self.set_list([(f"Entry {i}", self.server.url(f"/{i}.html")) for i in range(3)])
        process = self.start_saver()
        self.skip_without_browser(process)
        for key, index in (("Tab", "<<1>>"), ("F9", "<<2>>"), ("BackSpace", "<<1>>")):
            self.xdotool("key", key)
            self.assertTrue(wait_until(lambda: self.setting("CurrentIndex") == index, 20),
                            f"{key}: CurrentIndex is {self.setting('CurrentIndex')}")
        self.assertIsNone(process.poll(), "stepping the list ended the screen saver")


class BandTest(ScreenSaverTestCase):
    def start_with_band(self, **values):
        self.set_list([("Lobby", self.server.url("/white.html"))])
        settings = {"ShowTicker": 1, "BackColor": 0, "FontColor": 0x00FFFF, "ShowDate": 0, "ShowTime": 0,
                    "ShowElapsedTime": 0, "ShowLocation": 0, "ShowGetRight": 0, "ShowFileName": 1,
                    "ShowPersonalMessage": 1, "PersonalMessage": "Welcome to the lobby", "TickerSpeed": 5}
        settings.update(values)
        self.settings(**settings)
        return self.start_saver()

    def band_shot(self, name):
        """The band's rows (those below the last row without yellow text above it) of a screenshot."""
        rows = self.rows(self.screenshot(name))
        text_rows = [y for y in range(HEIGHT) if any(pixel == YELLOW for pixel in rows[y])]
        return rows, text_rows

    def wait_for_text(self):
        shot = wait_until(lambda: self.band_shot("band")[1] and self.band_shot("band"), 30, interval=0.5)
        self.assertTrue(shot, "no text in the band")
        return shot

    def band_text(self):
        """The band's line as OCR reads it from a screenshot, words separated by single blanks."""
        _, text_rows = self.wait_for_text()
        top, bottom = max(min(text_rows) - 4, 0), min(max(text_rows) + 4, HEIGHT - 1)
        path = self.screenshot("ocr")
        prepared = os.path.join(self.dir, "ocr-band.png")
        subprocess.run(["convert", path, "-crop", f"{WIDTH}x{bottom - top + 1}+0+{top}", "+repage",
                        "-colorspace", "gray", "-negate", "-resize", "300%", prepared], check=True)
        text = subprocess.run(["tesseract", prepared, "-", "--psm", "7"], capture_output=True,
                              text=True).stdout
        return " ".join(text.split())

    def test_the_band_reads_the_entry_name_and_the_personal_message(self):
        self.start_with_band(UseMovement=1)
        words = self.band_text()
        self.assertIn("Lobby", words)
        self.assertIn("Welcome to the lobby", words)

    def test_the_band_shows_the_downloads_getright_reports(self):
        getright = subprocess.Popen(["wine", FAKE_GETRIGHT, "none", "1=holiday.avi|7340032|42%|1000|"],
                                    env=self.w.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        self.processes.append(getright)
        self.start_with_band(UseMovement=1, ShowFileName=0, ShowPersonalMessage=0, ShowGetRight=1)
        # The manager is asked on every 31st step of the band.
        words = wait_until(lambda: "holiday" in self.band_text() and self.band_text(), 30, interval=1)
        self.assertIn("GetRight: holiday.avi 42%", words or self.band_text())

    def test_the_band_moves_at_speed_5_and_stands_still_when_told(self):
        for still, moves in ((0, True), (1, False)):
            with self.subTest(UseMovement=still):
                process = self.start_with_band(UseMovement=still)
                rows, text_rows = self.wait_for_text()
                time.sleep(1.5)
                later, _ = self.band_shot("later")
                band = slice(min(text_rows), max(text_rows) + 1)
                self.assertEqual(rows[band] != later[band], moves)
                self.xdotool("key", "a")
                self.assertTrue(self.ended(process))


class DisplayLayerTest(ScreenSaverTestCase):
    def test_the_display_window_and_the_getright_link(self):
        # Tests of the Windows layer that need windows, which Wine creates only on a display.
        result = self.w.wine(DISPLAY_TESTS, timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertRegex(result.stdout, r"\[  PASSED  \] \d+ tests")
        self.assertNotIn("FAILED", result.stdout)


class PreviewTest(ScreenSaverTestCase):
    def test_the_preview_is_a_child_covering_its_host_and_ends_with_it(self):
        stop = os.path.join(self.dir, "stop-host")
        host = subprocess.Popen(["wine", PREVIEW_HOST, self.w.windows_path(stop)], env=self.w.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        self.processes.append(host)
        handle = read_line(host.stdout, 60).strip()
        self.assertTrue(handle.isdigit(), f"the host printed {handle!r}")

        preview = self.start("/p", handle)
        # Wine here does not show what one process draws into another's window: the host reports
        # the window tree instead, as the system sees it.
        child = read_line(host.stdout, 60).split()
        self.assertEqual(child[:3], ["child", "320", "240"], "the preview is no child covering its host")
        self.assertIn("/p " + handle, self.trace(preview))
        self.assertFalse(self.saver_windows(), "a preview opened a screen saver window")

        open(stop, "w").close()
        self.assertTrue(self.ended(preview), "the preview outlived its host's window")
        self.assertIsNone(host.poll(), "the host ended before its window's end was seen alone")


class RemoteUpdateTest(ScreenSaverTestCase):
    def test_a_configuration_served_from_127_0_0_1_is_applied_while_the_saver_runs(self):
        config = os.path.join(self.dir, "site.cfg")
        self.settings(ChangeTime=77)
        result = self.w.wine(QORCTL, "config", "write", self.w.windows_path(config))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(config, "rb") as f:
            self.server.pages["/site.cfg"] = f.read()
        self.settings(ChangeTime=30, EnableRemoteUpdate=1, RemoteUpdateURL=self.server.url("/site.cfg"))

        process = self.start_saver()
        self.assertTrue(self.server.wait_for(r"^/site\.cfg", 60), "the configuration was never fetched")
        self.assertTrue(wait_until(lambda: self.setting("ChangeTime") == "0x4d", 30),
                        f"ChangeTime is {self.setting('ChangeTime')}:\n{self.trace(process)}")
        self.assertIn("updated", (self.setting("LastUpdateResult") or "").lower())
        self.assertIsNone(process.poll(), "applying the update ended the screen saver")


class CycleTest(ScreenSaverTestCase):
    def test_the_cycle_navigates_through_the_list_at_change_time(self):
        self.set_list([("Entry 0", self.server.url("/0.html")), ("Entry 1", self.server.url("/1.html?nocache")),
                       ("Entry 2", self.server.url("/2.html"))])
        self.settings(Change=1, ChangeTime=2)
        process = self.start_saver()
        self.skip_without_browser(process)

        def navigations():
            found = re.findall(r"CDrawWnd::Navigate http://127\.0\.0\.1:\d+(/\S*)", self.trace(process))
            return found if len(found) >= 4 else None
        found = wait_until(navigations, 60)
        self.assertTrue(found, self.trace(process))
        # The list moves one entry on at the start; an entry asking for no cache gets a fresh tag.
        self.assertRegex(found[0], r"^/1\.html\?[0-9A-F]{12}$")
        self.assertEqual(found[1:3], ["/2.html", "/0.html"])
        self.assertRegex(found[3], r"^/1\.html\?[0-9A-F]{12}$")
        self.assertNotEqual(found[0], found[3])
        self.assertIsNone(process.poll())


if __name__ == "__main__":
    unittest.main()
