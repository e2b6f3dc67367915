"""The screen saver on a Linux desktop: as xscreensaver's display mode after setqor, and the session
lock when it ends. Real programs under a private Xvfb, pages from 127.0.0.1."""

import os
import shutil
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from saver_harness import QORCTL, QORVANE, Session, page, process_alive, wait_until  # noqa: E402

SETQOR = os.environ.get("SETQOR_BIN", "")
GREEN = "#00c000"


def as_user(command):
    """xscreensaver runs no display mode for root: as root, everything of the desktop runs as nobody."""
    if os.geteuid() != 0:
        return command
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", *command]


def give_to_user(path):
    if os.geteuid() != 0:
        return
    import pwd
    nobody = pwd.getpwnam("nobody")
    for root, dirs, files in os.walk(path):
        for name in [root] + [os.path.join(root, n) for n in dirs + files]:
            os.lchown(name, nobody.pw_uid, nobody.pw_gid)


def processes_running(program):
    """Ids of the live processes whose program file is `program`."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink(f"/proc/{entry}/exe") == program and process_alive(int(entry)):
                    found.append(int(entry))
            except OSError:
                pass
    return found


def environment_of(pid):
    with open(f"/proc/{pid}/environ", "rb") as f:
        return dict(item.split(b"=", 1) for item in f.read().split(b"\0") if b"=" in item)


class XScreenSaverTest(unittest.TestCase):
    """After setqor, xscreensaver lists Qorvane and starts it in its own window."""

    def setUp(self):
        self.s = Session({"/green.html": page(GREEN)})
        self.bin = os.path.join(self.s.dir, "bin")
        os.makedirs(self.bin)
        # The tools find the screen saver beside them, as in an installed tree.
        for program in (QORVANE, SETQOR, QORCTL):
            shutil.copy2(program, self.bin)
        self.qorvane = os.path.join(self.bin, os.path.basename(QORVANE))
        with open(os.path.join(self.s.dir, ".xscreensaver"), "w") as f:
            f.write("timeout:\t0:30:00\nlock:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\n"
                    "splash:\t\tFalse\nmode:\t\trandom\n")
        give_to_user(self.s.dir)
        self.daemon = None

    def tearDown(self):
        if self.daemon:
            self.run_user(["xscreensaver-command", "-exit"])
            try:
                self.daemon.wait(10)
            except subprocess.TimeoutExpired:
                self.daemon.kill()
                self.daemon.wait()
        for pid in processes_running(self.qorvane):
            os.kill(pid, signal.SIGKILL)
        self.s.close()

    def run_user(self, command):
        return subprocess.run(as_user(command), env=self.s.env, capture_output=True, text=True, timeout=60)

    def test_setqor_makes_xscreensaver_show_qorvane_in_its_window(self):
        url = self.s.server.url("/green.html")
        listed = self.run_user([os.path.join(self.bin, "qorctl"), "set", "ClipList",
                                f"QORSSL3.00|<<0>>|Green|{url}|1|"])
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(self.run_user([os.path.join(self.bin, "qorctl"), "set", "ShowTicker", "0"]).returncode, 0)

        setqor = self.run_user([os.path.join(self.bin, "setqor")])
        self.assertEqual(setqor.returncode, 0)
        self.assertEqual(setqor.stderr, "")
        with open(os.path.join(self.s.dir, ".xscreensaver")) as f:
            settings = f.read()
        self.assertIn(f"{self.qorvane} -root", settings)
        selected = [line.split(":", 1)[1].strip() for line in settings.splitlines() if line.startswith("selected:")]
        self.assertEqual(len(selected), 1, settings)

        log = open(os.path.join(self.s.dir, "xscreensaver.log"), "wb")
        with log:
            self.daemon = subprocess.Popen(as_user(["xscreensaver", "-no-splash", "-verbose"]), env=self.s.env,
                                           stdout=subprocess.DEVNULL, stderr=log)
        self.assertTrue(wait_until(lambda: self.run_user(["xscreensaver-command", "-time"]).returncode == 0, 20),
                        self.daemon_log())

        # The daemon's own list holds Qorvane where setqor selected it: running that entry runs it.
        chosen = self.run_user(["xscreensaver-command", "-select", str(int(selected[0]) + 1)])
        self.assertEqual(chosen.returncode, 0, chosen.stderr)
        running = wait_until(lambda: processes_running(self.qorvane), 30)
        self.assertTrue(running, self.daemon_log())
        environment = environment_of(running[0])
        window = environment.get(b"XSCREENSAVER_WINDOW", b"").decode()
        self.assertTrue(window, environment)
        with open(f"/proc/{running[0]}/cmdline", "rb") as f:
            self.assertIn(b"--root", f.read().split(b"\0"))

        self.assertTrue(self.s.server.wait_for(r"^/green\.html$", 30), self.daemon_log())
        shot = os.path.join(self.s.dir, "window.png")

        def window_shows_the_page():
            subprocess.run(["import", "-window", window, shot], env=self.s.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            out = subprocess.run(["convert", shot, "-gravity", "center", "-crop", "1x1+0+0", "-format",
                                  "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]", "info:"],
                                 capture_output=True, text=True).stdout.strip()
            return out == "0,192,0"
        self.assertTrue(wait_until(window_shows_the_page, 30, interval=0.5), self.daemon_log())

    def daemon_log(self):
        with open(os.path.join(self.s.dir, "xscreensaver.log"), errors="replace") as f:
            return f.read()[-3000:]


class LockOnExitTest(unittest.TestCase):
    """Ending the screen saver locks the session when the desktop asks for that and EnableIPP is set."""

    def setUp(self):
        self.s = Session({"/green.html": page(GREEN)})
        self.s.set_list([("Green", self.s.server.url("/green.html"), True)])
        # A stand-in for the desktop's locker, and no system bus: the lock request can only reach it.
        self.bin = os.path.join(self.s.dir, "bin")
        os.makedirs(self.bin)
        self.record = os.path.join(self.s.dir, "lock-requests")
        locker = os.path.join(self.bin, "xscreensaver-command")
        with open(locker, "w") as f:
            f.write(f"#!/bin/sh\necho \"$@\" >> '{self.record}'\n")
        os.chmod(locker, 0o755)
        self.s.env["PATH"] = self.bin + os.pathsep + self.s.env.get("PATH", "/usr/bin:/bin")
        self.s.env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.s.dir, "no-bus")

    def tearDown(self):
        self.s.close()

    def end_saver(self, desktop_locks, enable_ipp):
        with open(os.path.join(self.s.dir, ".xscreensaver"), "w") as f:
            f.write(f"lock:\t\t{'True' if desktop_locks else 'False'}\n")
        self.s.set("EnableIPP", 1 if enable_ipp else 0)
        process = self.s.start("/s")
        self.assertTrue(self.s.wait_for_saver(), self.s.log(process)[-2000:])
        self.assertTrue(self.s.server.wait_for(r"^/green\.html$"))
        self.s.key("x")
        self.assertEqual(process.wait(30), 0)
        # The locker is started detached: give it time to show up.
        if not wait_until(lambda: os.path.exists(self.record), 3 if desktop_locks and enable_ipp else 1):
            return []
        with open(self.record) as f:
            return f.read().split()

    def test_session_locks_when_the_desktop_asks_for_the_password(self):
        self.assertEqual(self.end_saver(True, True), ["-lock"])

    def test_nothing_is_locked_when_the_desktop_does_not_lock(self):
        self.assertEqual(self.end_saver(False, True), [])

    def test_nothing_is_locked_without_instant_password_protection(self):
        self.assertEqual(self.end_saver(True, False), [])


if __name__ == "__main__":
    unittest.main()
