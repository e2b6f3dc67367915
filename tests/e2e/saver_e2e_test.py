"""The screen saver end to end: real windows under Xvfb, keys and mouse by xdotool, pages from 127.0.0.1."""

import os
import re
import stat
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from saver_harness import QORCTL, QORVANE, Session, page, png, process_alive, wait_until  # noqa: E402

RED, GREEN, BLUE = "#c00000", "#00c000", "#0000c0"


class SaverTestCase(unittest.TestCase):
    pages = {}

    def setUp(self):
        self.s = Session(self.pages)

    def tearDown(self):
        self.s.close()

    def three_entries(self):
        url = self.s.server.url
        self.s.set_list([("Zero", url("/0.html"), True), ("One", url("/1.html"), False),
                         ("Two", url("/2.html"), True)])

    def start_saver(self, *args):
        process = self.s.start(*(args or ("/s",)))
        if not self.s.wait_for_saver():
            self.fail("no saver window appeared:\n" + self.s.log(process)[-2000:])
        return process


class CycleTest(SaverTestCase):
    pages = {"/0.html": page(RED), "/1.html": page(GREEN), "/2.html": page(BLUE), "/3.html": page(RED)}

    def index_changes(self, first, done, limit):
        """(seconds, index) at each change of CurrentIndex seen from `first` on, until
        `done(changes)` holds or `limit` seconds have passed."""
        start = time.monotonic()
        changes = [(0.0, first)]
        while time.monotonic() - start < limit and not done(changes):
            index = self.s.get("CurrentIndex")
            if index and index != changes[-1][1]:
                changes.append((time.monotonic() - start, index))
            time.sleep(0.2)
        return changes

    def test_checked_entries_every_change_time_after_ten_seconds_from_the_start(self):
        self.three_entries()
        self.s.set("ChangeTime", 2)
        self.s.set("Change", 1)
        self.start_saver()
        self.assertTrue(self.s.server.wait_for(r"^/0\.html$"))
        self.assertEqual(self.s.get("CurrentIndex"), "<<0>>")

        # The start counts as a change by hand: ten seconds, then every two seconds.
        start = time.monotonic()
        seen = []
        while time.monotonic() - start < 17:
            index = self.s.get("CurrentIndex")
            if not seen or seen[-1][1] != index:
                seen.append((time.monotonic() - start, index))
            time.sleep(0.2)
        order = [index for _, index in seen]
        self.assertGreaterEqual(len(order), 4, seen)
        self.assertEqual(order[:4], ["<<0>>", "<<2>>", "<<0>>", "<<2>>"], seen)
        self.assertGreater(seen[1][0], 7.5, seen)
        # The timer keeps its two-second beat: a tick a loaded machine delays is followed by a
        # short step, so the mean step is measured, not each one.
        timed = [when for when, _ in seen[1:]]
        mean_step = (timed[-1] - timed[0]) / (len(timed) - 1)
        self.assertTrue(1.5 < mean_step < 2.7, seen)
        self.assertNotIn("/1.html", self.s.server.paths())

    def test_a_change_by_key_holds_the_timer_off_for_ten_seconds(self):
        url = self.s.server.url
        self.s.set_list([(str(n), url(f"/{n}.html"), True) for n in range(4)])
        self.s.set("ChangeTime", 2)
        self.s.set("Change", 1)
        self.start_saver()
        self.assertTrue(self.s.server.wait_for(r"^/[0-3]\.html$"))
        first = wait_until(lambda: self.s.get("CurrentIndex"), 10)
        self.assertTrue(first)

        # BackSpace steps back and the timer forward, so the key's change is known by its
        # direction, however late a loaded machine lets it land; the hold is the time from it
        # to the next change, both seen by the same poll.
        number = lambda index: int(index.strip("<>"))
        back = lambda before, after: number(after) == (number(before) - 1) % 4

        def key_change(changes):
            return next((n for n in range(1, len(changes)) if back(changes[n - 1][1], changes[n][1])), None)

        self.s.key("BackSpace")
        changes = self.index_changes(first, lambda c: (n := key_change(c)) is not None and len(c) > n + 1, 40)
        n = key_change(changes)
        self.assertIsNotNone(n, changes)
        self.assertGreater(len(changes), n + 1, changes)
        (key_time, key_index), (next_time, next_index) = changes[n], changes[n + 1]
        self.assertEqual(number(next_index), (number(key_index) + 1) % 4, changes)
        self.assertGreater(next_time - key_time, 7.5, changes)

    def test_change_setting_decides_where_a_run_starts(self):
        self.three_entries()
        for change, expected in ((0, "/0.html"), (1, "/2.html"), (2, "/2.html")):
            self.s.set("Change", change)
            self.s.set("CurrentIndex", "<<0>>")
            since = time.monotonic()
            process = self.start_saver()
            hits = self.s.server.wait_for(r"^/[012]\.html$", after=since)
            self.assertTrue(hits)
            self.assertEqual(hits[0], expected, f"Change {change}")
            process.terminate()
            process.wait(10)
            wait_until(lambda: not self.s.saver_windows(), 10)


class KeysTest(SaverTestCase):
    pages = {"/0.html": page(RED), "/1.html": page(GREEN), "/2.html": page(BLUE)}

    def test_step_keys_and_reload_do_not_end(self):
        self.three_entries()
        self.s.set("Change", 0)
        self.s.set("CurrentIndex", "<<0>>")
        process = self.start_saver()
        self.assertTrue(self.s.server.wait_for(r"^/0\.html$"))
        for key, expected in (("F9", "<<2>>"), ("Tab", "<<0>>"), ("BackSpace", "<<2>>")):
            self.s.key(key)
            self.assertTrue(wait_until(lambda: self.s.get("CurrentIndex") == expected, 5), key)
        self.s.key("F12")
        tagged = self.s.server.wait_for(r"^/2\.html\?[0-9A-F]{12}$")
        self.assertTrue(tagged)
        self.s.key("F12")
        self.assertTrue(wait_until(lambda: len(self.s.server.wait_for(r"^/2\.html\?[0-9A-F]{12}$", 0)) >= 2, 5))
        twice = self.s.server.wait_for(r"^/2\.html\?[0-9A-F]{12}$", 0)
        self.assertNotEqual(twice[0], twice[1])
        self.assertIsNone(process.poll())

    def test_f2_restarts_as_a_new_process(self):
        self.three_entries()
        process = self.start_saver()
        old_window = self.s.saver_windows()[0]
        time.sleep(1)
        self.s.key("F2")
        new_window = wait_until(lambda: [w for w in self.s.saver_windows() if w != old_window], 15)
        self.assertTrue(new_window, "no new saver window")
        new_pid = self.s.window_pid(new_window[0])
        self.assertNotEqual(new_pid, process.pid)
        process.wait(10)  # about five seconds
        self.assertTrue(process_alive(new_pid))
        self.assertIn("Going to run ->", self.s.log(process))
        self.assertTrue(wait_until(lambda: self.s.saver_windows() == new_window, 5))

    def test_rscount_restarts_after_three_navigations(self):
        self.three_entries()
        self.s.set("RSCount", 3)
        self.s.set("Change", 0)
        process = self.start_saver()
        self.assertTrue(self.s.server.wait_for(r"^/[02]\.html$"))
        time.sleep(0.5)
        self.s.key("Tab")
        time.sleep(0.7)
        self.s.key("Tab")
        self.assertEqual(process.wait(20), 0)
        log = self.s.log(process)
        self.assertIn("*** RSCount = 3 Passed ***", log)
        self.assertTrue(self.s.wait_for_saver(5))

    def test_second_saver_ends_at_once_while_a_restart_runs_beside(self):
        self.three_entries()
        self.start_saver()
        second = self.s.start("/s")
        self.assertEqual(second.wait(10), 0)
        self.assertIn("Quitting because of FindWindow", self.s.log(second))
        beside = self.s.start("/f", "1")
        time.sleep(4)
        self.assertIsNone(beside.poll())
        self.assertIn("Will allow run even if another instance is running", self.s.log(beside))


class ExitTest(SaverTestCase):
    pages = {"/0.html": page(RED)}

    def run_one(self, action, ignore_mouse=0):
        self.s.set_list([("Zero", self.s.server.url("/0.html"), True)])
        self.s.set("IgnoreMouse", ignore_mouse)
        process = self.start_saver()
        self.assertTrue(self.s.server.wait_for(r"^/0\.html$"))
        time.sleep(0.8)
        action()
        try:
            process.wait(5)
        except Exception:
            pass
        ended = process.poll() is not None
        if not ended:
            process.terminate()
            process.wait(10)
        wait_until(lambda: not self.s.saver_windows(), 10)
        return ended

    def test_other_keys_alt_buttons_and_two_pixels_end_it(self):
        actions = {
            "key x": lambda: self.s.key("x"),
            "Escape": lambda: self.s.key("Escape"),
            "alt+Tab": lambda: self.s.key("alt+Tab"),
            "button": lambda: self.s.xdotool("click", "1"),
            "two pixels": lambda: (self.s.xdotool("mousemove", "400", "300"), time.sleep(0.3),
                                   self.s.xdotool("mousemove", "401", "301")),
        }
        for name, action in actions.items():
            self.assertTrue(self.run_one(action), name)

    def test_another_application_taking_the_focus_ends_it(self):
        import subprocess

        def focus_other():
            other = subprocess.Popen(["xmessage", "-name", "qorother", "other"], env=self.s.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.s.processes.append(other)
            windows = wait_until(lambda: self.s.xdotool("search", "--classname", "qorother").split(), 10)
            self.assertTrue(windows)
            self.s.xdotool("windowfocus", windows[0])
        self.assertTrue(self.run_one(focus_other))

    def test_one_pixel_and_ignored_mouse_do_not_end_it(self):
        one_pixel = lambda: (self.s.xdotool("mousemove", "400", "300"), time.sleep(0.3),
                             self.s.xdotool("mousemove", "401", "300"))
        self.assertFalse(self.run_one(one_pixel))
        far = lambda: (self.s.xdotool("mousemove", "100", "100"), time.sleep(0.3),
                       self.s.xdotool("mousemove", "600", "500"), time.sleep(0.3),
                       self.s.xdotool("mousemove", "10", "500"))
        self.assertFalse(self.run_one(far, ignore_mouse=1))
        self.assertTrue(self.run_one(lambda: self.s.xdotool("click", "1"), ignore_mouse=1))

    def test_a_saver_without_a_display_ends_with_a_failure(self):
        import subprocess
        env = dict(self.s.env)
        env.pop("DISPLAY")
        result = subprocess.run([QORVANE, "/s"], env=env, capture_output=True, text=True, timeout=30)
        self.assertNotEqual(result.returncode, 0, result.stderr)
        self.assertIn("The screen saver window could not be created", result.stderr)


class BrowserTest(SaverTestCase):
    pages = {
        "/popups.html": page(RED, '<a id="l" href="/target.html" target="_blank">x</a>',
                             "window.open('/opened.html');"
                             "window.open('/opened2.html', 'named', 'width=300,height=300');"
                             "document.getElementById('l').click();"
                             "setTimeout(function(){ fetch('/popups-done'); }, 1500);"),
        "/opened.html": page(GREEN), "/opened2.html": page(GREEN), "/target.html": page(GREEN),
        "/external.html": page(RED, "", "var v = window.external.xxyyzz; var w = window.external.xxOther;"
                                        "var other = 'none'; try { other = String(window.external.yyzz); }"
                                        " catch (e) { other = 'error'; }"
                                        "fetch('/report?v=' + v + '&w=' + w + '&other=' + other);"),
        "/error.html": page(GREEN),
        "/red.html": page(RED),
        "/hang.html": page(RED, "", "setTimeout(function () { fetch('/hanging'); for (;;) {} }, 300);"),
        "/blue.html": page(BLUE),
        "/green.png": png(800, 600, (0, 192, 0)),
    }

    def test_popups_show_nothing_new(self):
        self.s.set_list([("Pop", self.s.server.url("/popups.html"), True)])
        process = self.start_saver()
        self.assertTrue(self.s.server.wait_for(r"^/popups-done$", 20))
        time.sleep(0.5)
        visible = self.s.xdotool("search", "--onlyvisible", "--name", ".").split()
        self.assertEqual(visible, self.s.saver_windows())
        self.assertEqual(self.s.pixel(400, 300), (192, 0, 0))
        self.assertIsNone(process.poll())

    def test_external_object_answers_wibble(self):
        self.s.set_list([("Ext", self.s.server.url("/external.html"), True)])
        self.start_saver()
        reports = self.s.server.wait_for(r"^/report")
        self.assertTrue(reports)
        self.assertEqual(reports[0], "/report?v=Wibble&w=Wibble&other=error")

    def test_unreachable_page_shows_the_error_page(self):
        # A port that was just free: nothing listens there.
        import socket
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        dead_port = probe.getsockname()[1]
        probe.close()
        self.s.set_list([("Dead", f"http://127.0.0.1:{dead_port}/nothing.html", True)])
        self.s.set("ErrorPageLocation", self.s.server.url("/error.html"))
        self.start_saver()
        self.assertTrue(self.s.server.wait_for(r"^/error\.html$", 20))
        self.assertTrue(wait_until(lambda: self.s.pixel(400, 300) == (0, 192, 0), 10))

    def test_pages_after_a_missing_image_are_seen(self):
        url = self.s.server.url
        self.s.set_list([("Missing", url("/noimage.png"), True), ("Red", url("/red.html"), True),
                         ("Green", url("/green.png"), True), ("Blue", url("/blue.html"), True)])
        self.s.set("Change", 0)
        self.s.set("CurrentIndex", "<<0>>")
        process = self.start_saver()
        self.assertTrue(self.s.server.wait_for(r"^/noimage\.png$"))
        # The server's own answer to the missing image shows, not the black background.
        self.assertTrue(wait_until(lambda: self.s.pixel(400, 300) == (255, 255, 255), 10))
        for expected in ((192, 0, 0), (0, 192, 0), (0, 0, 192)):
            self.s.key("Tab")
            self.assertTrue(wait_until(lambda: self.s.pixel(400, 300) == expected, 10), expected)
        self.assertIsNone(process.poll())

    def test_a_port_the_engine_refuses_shows_the_error_page(self):
        url = self.s.server.url
        self.s.set_list([("Port 1", "http://127.0.0.1:1/x.html", True), ("Blue", url("/blue.html"), True),
                         ("Port 9", "http://127.0.0.1:9/x.html", True)])
        self.s.set("Change", 0)
        self.s.set("CurrentIndex", "<<0>>")
        self.s.set("ErrorPageLocation", url("/error.html"))
        self.start_saver()
        self.assertTrue(self.s.server.wait_for(r"^/error\.html$", 20))
        self.assertTrue(wait_until(lambda: self.s.pixel(400, 300) == (0, 192, 0), 10))
        self.s.key("Tab")
        self.assertTrue(wait_until(lambda: self.s.pixel(400, 300) == (0, 0, 192), 10))
        self.s.key("Tab")
        self.assertTrue(wait_until(lambda: len(self.s.server.wait_for(r"^/error\.html$", 0)) >= 2, 20))
        self.assertTrue(wait_until(lambda: self.s.pixel(400, 300) == (0, 192, 0), 10))

    def test_a_killed_renderer_does_not_leave_a_dead_screen(self):
        url = self.s.server.url
        self.s.set_list([("Red", url("/red.html"), True), ("Blue", url("/blue.html"), True)])
        self.s.set("Change", 0)
        self.s.set("CurrentIndex", "<<0>>")
        process = self.start_saver()
        self.assertTrue(wait_until(lambda: self.s.pixel(400, 300) == (192, 0, 0), 15))
        renderers = wait_until(lambda: self.s.children_named(process.pid, "WebKitWebProces"), 5)
        self.assertTrue(renderers)
        for pid in renderers:
            os.kill(pid, 9)
        self.assertTrue(wait_until(lambda: self.s.pixel(400, 300) == (192, 0, 0)
                                   and self.s.children_named(process.pid, "WebKitWebProces"), 10))
        self.s.key("Tab")
        self.assertTrue(wait_until(lambda: self.s.pixel(400, 300) == (0, 0, 192), 10),
                        (self.s.get("CurrentIndex"), self.s.server.paths(), self.s.log(process)[-3000:]))
        self.assertIsNone(process.poll())


    def test_a_page_that_hangs_does_not_freeze_the_display(self):
        url = self.s.server.url
        self.s.set_list([("Hang", url("/hang.html"), True), ("Blue", url("/blue.html"), True)])
        self.s.set("Change", 0)
        self.s.set("CurrentIndex", "<<0>>")
        process = self.start_saver()
        self.assertTrue(self.s.server.wait_for(r"^/hanging$", 15))
        time.sleep(0.5)
        self.s.key("Tab")
        self.assertTrue(wait_until(lambda: self.s.pixel(400, 300) == (0, 0, 192), 20))
        self.assertIsNone(process.poll())


class OpenInBrowserTest(SaverTestCase):
    pages = {"/a b.html": page(RED)}

    def test_space_opens_the_address_as_one_argument(self):
        record = os.path.join(self.s.dir, "opened.txt")
        handler = os.path.join(self.s.dir, "handler.sh")
        with open(handler, "w") as f:
            f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > " + record + ".tmp\n"
                    "mv " + record + ".tmp " + record + "\n")
        os.chmod(handler, stat.S_IRWXU)
        apps = os.path.join(self.s.env["XDG_DATA_HOME"], "applications")
        os.makedirs(apps)
        with open(os.path.join(apps, "recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + handler + " %u\n"
                    "MimeType=text/html;\n")
        os.makedirs(self.s.env["XDG_CONFIG_HOME"], exist_ok=True)
        with open(os.path.join(self.s.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/html=recorder.desktop\n")

        address = self.s.server.url("/a b.html") + "?q=\"x y\";touch " + os.path.join(self.s.dir, "pwned")
        self.s.set_list([("Odd", address, True)])
        process = self.start_saver()
        self.assertTrue(self.s.server.wait_for(r"^/a"))
        time.sleep(0.5)
        self.s.key("space")
        self.assertEqual(process.wait(10), 0)
        self.assertTrue(wait_until(lambda: os.path.exists(record), 10))
        with open(record) as f:
            arguments = f.read().split("\n--\n")[:-1]
        self.assertEqual(arguments, [address])
        self.assertFalse(os.path.exists(os.path.join(self.s.dir, "pwned")))


class PreviewTest(SaverTestCase):
    pages = {"/0.html": page(RED)}

    def test_an_id_that_is_no_window_ends_at_once(self):
        process = self.s.start("/p", "123456789")
        self.assertEqual(process.wait(10), 0)

    def test_preview_fills_its_host_without_a_band_and_ends_cleanly_with_it(self):
        import subprocess
        self.s.set_list([("Zero", self.s.server.url("/0.html"), True)])
        self.s.set("ShowTicker", 1)
        for width, height in ((600, 400), (400, 300), (320, 240)):
            name = f"qorhost{width}"
            host = subprocess.Popen(["xmessage", "-geometry", f"{width}x{height}+0+0", "-name", name, "host"],
                                    env=self.s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.s.processes.append(host)
            hosts = wait_until(lambda: self.s.xdotool("search", "--classname", f"^{name}$").split(), 10)
            self.assertTrue(hosts)
            preview = self.s.start("/p", hosts[0])
            # The page reaches every corner of the host, the bottom rows included.
            corners = ((10, 10), (width - 4, 10), (10, height - 3), (width - 4, height - 3))
            self.assertTrue(wait_until(lambda: self.s.pixels(corners) == [(192, 0, 0)] * 4, 15),
                            f"{width}x{height}: {self.s.pixels(corners)}")
            host.terminate()
            host.wait(5)
            self.assertEqual(preview.wait(10), 0)
            log = self.s.log(preview)
            self.assertNotRegex(log, r"CRITICAL|invalid", f"{width}x{height}")


class SiteDataTest(SaverTestCase):
    """Pages keep their logins: a cookie with an expiry set on one run comes back on the next."""
    pages = {
        # The page reports once the cookie is in the engine's jar: the report carries it.
        "/login.html": (page(GREEN, "", "fetch('/signed-in');"), "session=kept; Max-Age=86400; Path=/"),
        "/signed-in": "ok",
        "/dashboard.html": page(BLUE),
    }

    def run_page(self, path):
        """One run of the screen saver showing `path`, ended by a key once the server saw it."""
        self.s.set_list([("Site", self.s.server.url(path), True)])
        after = time.monotonic()
        process = self.start_saver()
        seen = self.s.server.wait_for("^" + re.escape(path) + "$", 20, after)
        self.assertTrue(seen, self.s.log(process)[-2000:])
        if path == "/login.html":
            self.assertTrue(wait_until(lambda: "session=kept" in "".join(self.s.server.cookies_of("/signed-in")), 20),
                            "the page's own request carries the cookie it was given")

        def ended():
            self.s.key("Escape")
            return process.poll() is not None
        wait_until(ended, 15, 0.5)
        if process.poll() is None:
            process.terminate()
            process.wait(10)
        return self.s.server.cookies_of(path)[-1]

    def folder(self, *parts):
        return os.path.join(self.s.env["XDG_DATA_HOME"], "qorvane", *parts)

    def test_a_cookie_comes_back_on_the_next_run_until_forgotten(self):
        self.run_page("/login.html")
        for folder in (self.folder(), self.folder("sites")):
            self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700, folder)
        self.assertIn("session=kept", self.run_page("/dashboard.html"))
        subprocess.run([QORCTL, "forget-sites"], env=self.s.env, check=True)
        self.assertEqual(self.run_page("/dashboard.html"), "")

    def test_with_the_setting_off_every_run_starts_clean(self):
        self.s.set("KeepSiteData", 0)
        self.run_page("/login.html")
        self.assertEqual(self.run_page("/dashboard.html"), "")
        self.assertFalse(os.path.exists(self.folder("sites")), "nothing is stored")


if __name__ == "__main__":
    unittest.main()
