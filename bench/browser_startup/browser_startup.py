#!/usr/bin/env python3
"""Start-up time and memory of Pelko against GNOME Web (same engine), measured in one run.

For each browser, on a private X display and session bus of its own (xvfb-run,
dbus-run-session) with a fresh profile:
  * start-up: from starting the program to the first screen that shows the local test page
    (a page filled with one colour, watched by sampling the screen);
  * memory: the proportional set size (PSS) of the browser's whole process tree (the user
    interface, network and web processes) once 10 local tabs have loaded and settled.
Prints each figure and the ratios Pelko / GNOME Web. Run `setup.sh` first; without GNOME Web
the figures of Pelko alone are printed.

usage: browser_startup.py [--pelko build/bin/pelko] [--runs 3] [--settle 10]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

COLOUR = (0x12, 0xA4, 0x5B)
TABS = 10


def write_pages(folder):
    pages = []
    for i in range(TABS):
        path = os.path.join(folder, "page%d.html" % i)
        with open(path, "w", encoding="utf-8") as out:
            out.write('<!DOCTYPE html><html><head><meta charset="utf-8"><title>Page %d</title></head>'
                      '<body style="margin:0;background:rgb(%d,%d,%d)"><p>ページ %d</p>'
                      '<p>%s</p></body></html>' % (i, *COLOUR, i, "text " * 400))
        pages.append(path)
    return pages


def tree_of(pid):
    """The process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            continue
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo.extend(children.get(current, []))
    return found


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/smaps_rollup" % pid) as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            continue
    return total


def screen_shows_colour(display):
    """True when the middle of the screen shows the page's colour."""
    try:
        out = subprocess.run(["import", "-display", display, "-window", "root", "-crop", "8x8+700+600",
                              "-depth", "8", "rgb:-"], capture_output=True, timeout=10).stdout
    except subprocess.TimeoutExpired:
        return False
    if len(out) < 3:
        return False
    pixels = [tuple(out[i:i + 3]) for i in range(0, len(out) - 2, 3)]
    near = [p for p in pixels if all(abs(p[k] - COLOUR[k]) < 10 for k in range(3))]
    return len(near) * 2 > len(pixels)


class Display:
    """A private X server and session bus; commands run inside both."""

    def __init__(self, number):
        self.name = ":%d" % number
        self.xvfb = subprocess.Popen(["Xvfb", self.name, "-screen", "0", "1400x1050x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % number):
                break
            time.sleep(0.05)
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             capture_output=True, text=True, check=True).stdout.split()
        self.bus_address, self.bus_pid = bus[0], int(bus[1])

    def env(self, extra):
        env = dict(os.environ, DISPLAY=self.name, DBUS_SESSION_BUS_ADDRESS=self.bus_address)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra)
        return env

    def close(self):
        os.kill(self.bus_pid, signal.SIGTERM)
        self.xvfb.terminate()
        self.xvfb.wait()


def end(process):
    for pid in tree_of(process.pid)[1:]:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    process.kill()
    process.wait()


def measure(name, command_of, env_of, open_more, pages, args, display_number):
    """One run per call, on the display and bus this process was started with."""
    startup, memory = [], []
    for run in range(1):
        profile = tempfile.mkdtemp(prefix="bench-%s-" % name)
        display = None
        try:
            env = dict(os.environ, **env_of(profile))
            began = time.monotonic()
            process = subprocess.Popen(command_of(profile, [pages[0]]), env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            shown = None
            while time.monotonic() - began < 60:
                if screen_shows_colour(os.environ["DISPLAY"]):
                    shown = time.monotonic() - began
                    break
            if shown is None:
                print("%s: the page never showed" % name, file=sys.stderr)
                end(process)
                continue
            startup.append(shown)
            open_more(profile, env, pages[1:])
            time.sleep(args.settle)
            memory.append(pss_kib(tree_of(process.pid)) / 1024.0)
            end(process)
        finally:
            shutil.rmtree(profile, ignore_errors=True)
    return startup, memory


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pelko", default=os.path.join(os.path.dirname(__file__), "../../build/bin/pelko"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--settle", type=float, default=10.0, help="seconds for 10 tabs to load and settle")
    parser.add_argument("--inner", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.inner is None:
        # Each run gets a private X display and session bus of its own.
        results = {}
        for name in ("Pelko", "GNOME Web"):
            for _ in range(args.runs):
                out = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1400x1050x24", "dbus-run-session", "--",
                                      sys.executable, os.path.abspath(__file__), "--inner", name, "--pelko",
                                      os.path.abspath(args.pelko), "--settle", str(args.settle)],
                                     capture_output=True, text=True).stdout
                for line in out.splitlines():
                    if line.startswith("RESULT "):
                        _, startup, memory = line.split()
                        results.setdefault(name, ([], []))
                        results[name][0].append(float(startup))
                        results[name][1].append(float(memory))
                    elif line:
                        print(line)
        for name, (startup, memory) in results.items():
            print("%-10s start-up to first painted page: median %.2f s (%s)" %
                  (name, statistics.median(startup), ", ".join("%.2f" % s for s in startup)))
            print("%-10s PSS with %d tabs: median %.0f MiB (%s)" %
                  (name, TABS, statistics.median(memory), ", ".join("%.0f" % m for m in memory)))
        if len(results) == 2:
            p, e = results["Pelko"], results["GNOME Web"]
            print("ratio Pelko / GNOME Web: start-up %.2fx, memory %.2fx" %
                  (statistics.median(p[0]) / statistics.median(e[0]), statistics.median(p[1]) / statistics.median(e[1])))
        return
    pelko = os.path.abspath(args.pelko)
    folder = tempfile.mkdtemp(prefix="bench-pages-")
    pages = write_pages(folder)

    def pelko_command(profile, urls):
        return [pelko] + urls

    def pelko_env(profile):
        return {"PELKO_DATA_DIR": profile}

    def pelko_more(profile, env, urls):
        # Later starts hand their page to the running one, which opens it in a new tab.
        for url in urls:
            subprocess.run([pelko, url], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)

    epiphany = shutil.which("epiphany") or shutil.which("epiphany-browser")

    def epiphany_command(profile, urls):
        return [epiphany, "--profile=" + profile] + ["file://" + u for u in urls]

    def epiphany_env(profile):
        return {}

    def epiphany_more(profile, env, urls):
        for url in urls:
            subprocess.run([epiphany, "--profile=" + profile, "--new-tab", "file://" + url], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)

    if args.inner == "Pelko":
        result = measure("pelko", pelko_command, pelko_env, pelko_more, pages, args, 0)
    elif epiphany:
        result = measure("epiphany", epiphany_command, epiphany_env, epiphany_more, pages, args, 0)
    else:
        print("GNOME Web is not installed (bench/browser_startup/setup.sh): Pelko alone")
        result = ([], [])
    if result[0] and result[1]:
        print("RESULT %.3f %.1f" % (result[0][0], result[1][0]))
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
