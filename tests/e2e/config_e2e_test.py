"""The configuration forms of the real program under a private Xvfb: the sheet opens, a second
start brings it forward instead of opening another, OK writes every value and Cancel none."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from saver_e2e_test import SaverTestCase  # noqa: E402
from saver_harness import QORVANE, wait_until  # noqa: E402

SHEET_TITLE = "^Qorvane Screen Saver$"


class ConfigSheetTest(SaverTestCase):
    def values_file(self):
        return os.path.join(self.s.dir, "user", "Software", "Brenlow Software", "Qorvane",
                            "Qorvane Screen Saver", "values.reg")

    def sheets(self):
        return [w for w in self.s.xdotool("search", "--name", SHEET_TITLE).split() if w.strip()]

    def open_sheet(self, *args):
        os.remove(self.values_file())  # what the fixture's qorctl wrote; the sheet starts from defaults
        process = self.s.start(*args)
        if not wait_until(lambda: len(self.sheets()) == 1, 20):
            self.fail("no configuration sheet appeared:\n" + self.s.log(process)[-2000:])
        return process

    def test_second_start_fronts_the_open_sheet_and_ok_writes_every_value(self):
        process = self.open_sheet("/c")
        second = subprocess.run([QORVANE, "/c"], env=self.s.env, capture_output=True, timeout=20)
        self.assertEqual(second.returncode, 0)
        self.assertEqual(len(self.sheets()), 1)

        self.s.xdotool("key", "--window", self.sheets()[0], "Return")
        self.assertEqual(process.wait(timeout=20), 0)
        with open(self.values_file()) as f:
            stored = [line for line in f if line.startswith('"')]
        self.assertEqual(len(stored), 69, "every value but MakeSettingsCommon, which is the machine's")
        self.assertIn('"ChangeTime"=dword:0000000f\n', stored)

    def test_cancel_writes_nothing(self):
        process = self.open_sheet()  # no argument: the same sheet as /c
        self.s.xdotool("key", "--window", self.sheets()[0], "Escape")
        self.assertEqual(process.wait(timeout=20), 0)
        self.assertFalse(os.path.exists(self.values_file()))


if __name__ == "__main__":
    unittest.main()
