"""The configuration sheet under Wine on a private Xvfb: the in-process tests of the sheet (a
Windows program that runs the program's own configuration and drives it with the controls'
messages), and Qorvane.scr started with /c as Windows starts it. Settings are Wine's registry."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from saver_harness import wait_until  # noqa: E402
from screen_saver_wine_test import SETTINGS_KEY, WineSession  # noqa: E402

SCR = os.environ.get("QORVANE_SCR", "")
SHEET_TESTS = os.environ.get("SHEET_TESTS", "")
SESSION = None


def setUpModule():
    global SESSION
    SESSION = WineSession()


def tearDownModule():
    SESSION.stop()


class SheetTest(unittest.TestCase):
    def setUp(self):
        self.w = SESSION
        self.w.wine("reg", "delete", SETTINGS_KEY, "/f")

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.w.env, capture_output=True, text=True).stdout

    def sheet_windows(self):
        return self.xdotool("search", "--onlyvisible", "--name", "^Qorvane Screen Saver$").split()

    def test_the_sheet_in_process(self):
        result = self.w.wine(SHEET_TESTS, timeout=500)
        output = result.stdout.replace("\r", "")
        self.assertEqual(result.returncode, 0, output + result.stderr)
        self.assertRegex(output, r"\[  PASSED  \] \d+ tests")
        self.assertNotIn("FAILED", output)

    def test_qorvane_scr_c_opens_the_sheet_that_escape_cancels(self):
        with tempfile.TemporaryFile("w+") as log:
            process = subprocess.Popen(["wine", SCR, "/c"], env=self.w.env, stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT)
            try:
                found = wait_until(self.sheet_windows, 60)
                log.seek(0)
                self.assertTrue(found, "no window titled Qorvane Screen Saver:\n" + log.read())
                self.assertEqual(len(self.sheet_windows()), 1)
                self.assertIsNone(process.poll(), "the program ended with its sheet open")
                # As a user closes it: a click into the sheet, then Escape.
                window = self.sheet_windows()[0]
                self.xdotool("mousemove", "--window", window, "10", "10", "click", "1")
                self.xdotool("key", "--window", window, "Escape")
                self.assertTrue(wait_until(lambda: process.poll() is not None, 30), "Escape left the sheet open")
                self.assertFalse(self.sheet_windows())
                # Cancel writes nothing.
                self.assertNotEqual(self.w.wine("reg", "query", SETTINGS_KEY).returncode, 0)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()


if __name__ == "__main__":
    unittest.main()
