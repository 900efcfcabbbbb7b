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

usage: browser_startup.py [--pelko build/bin/pelko] [--runs 3] [--settle 10] [--verbose]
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


def pss_of(pid):
    """PSS of one process in KiB (0 when it is gone)."""
    try:
        with open("/proc/%d/smaps_rollup" % pid) as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def kind_of(pid):
    """The program a process runs: the user interface, or one of the engine's helpers."""
    try:
        with open("/proc/%d/comm" % pid) as comm:
            name = comm.read().strip()
    except OSError:
        return "gone"
    if "WebProc" in name:
        return "web"
    if "Network" in name:
        return "network"
    return "ui" if not name.startswith("dbus") else "bus"


def pss_by_kind(pids):
    """{kind: [PSS KiB of each process of that kind]}."""
    kinds = {}
    for pid in pids:
        kinds.setdefault(kind_of(pid), []).append(pss_of(pid))
    return kinds


def screen_shows_colour(display):
    """True when a square in the middle of the screen shows mostly the page's colour (the
    page's text crosses it in places)."""
    try:
        out = subprocess.run(["import", "-display", display, "-window", "root", "-crop", "48x48+640+620",
                              "-depth", "8", "rgb:-"], capture_output=True, timeout=10).stdout
    except subprocess.TimeoutExpired:
        return False
    if len(out) < 3:
        return False
    pixels = [tuple(out[i:i + 3]) for i in range(0, len(out) - 2, 3)]
    near = [p for p in pixels if all(abs(p[k] - COLOUR[k]) < 10 for k in range(3))]
    return len(near) * 2 > len(pixels)


def end(process):
    for pid in tree_of(process.pid)[1:]:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    process.kill()
    process.wait()


def measure(name, command_of, env_of, open_more, pages, args):
    """One run on the display and bus this process was started with: (start-up seconds,
    PSS KiB by kind of process), or None when the page never showed."""
    profile = tempfile.mkdtemp(prefix="bench-%s-" % name)
    try:
        env = dict(os.environ, **env_of(profile))
        began = time.monotonic()
        # The browser's own messages go to our stderr, which the outer run shows.
        process = subprocess.Popen(command_of(profile, [pages[0]]), env=env, stdout=subprocess.DEVNULL)
        shown = None
        while time.monotonic() - began < 60 and process.poll() is None:
            if screen_shows_colour(os.environ["DISPLAY"]):
                shown = time.monotonic() - began
                break
        if shown is None:
            print("%s: the page never showed (exit status %s)" % (name, process.poll()), file=sys.stderr)
            end(process)
            return None
        open_more(profile, env, pages[1:])
        time.sleep(args.settle)
        kinds = pss_by_kind(tree_of(process.pid))
        end(process)
        return shown, kinds
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pelko", default=os.path.join(os.path.dirname(__file__), "../../build/bin/pelko"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--settle", type=float, default=10.0, help="seconds for 10 tabs to load and settle")
    parser.add_argument("--verbose", action="store_true", help="show every inner run's messages")
    parser.add_argument("--only", choices=("Pelko", "GNOME Web"), help="measure one browser only")
    parser.add_argument("--inner", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.inner is None:
        outer(args)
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
        # Its web processes run in a bubblewrap sandbox, which cannot start inside a container
        # running as root (every web process crashes). Pelko's engine runs none either.
        return {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"}

    def epiphany_more(profile, env, urls):
        for url in urls:
            subprocess.run([epiphany, "--profile=" + profile, "--new-tab", "file://" + url], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)

    result = None
    if args.inner == "Pelko":
        result = measure("pelko", pelko_command, pelko_env, pelko_more, pages, args)
    elif epiphany:
        result = measure("epiphany", epiphany_command, epiphany_env, epiphany_more, pages, args)
    else:
        print("GNOME Web is not installed (bench/browser_startup/setup.sh): Pelko alone", file=sys.stderr)
    if result:
        shown, kinds = result
        print("RESULT %.3f %s" % (shown, " ".join("%s=%s" % (k, ",".join(map(str, v))) for k, v in kinds.items())))
    shutil.rmtree(folder, ignore_errors=True)


def outer(args):
    # Each run gets a private X display and session bus of its own.
    results = {}
    for name in (args.only,) if args.only else ("Pelko", "GNOME Web"):
        for _ in range(args.runs):
            run = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1400x1050x24", "dbus-run-session", "--",
                                  sys.executable, os.path.abspath(__file__), "--inner", name, "--pelko",
                                  os.path.abspath(args.pelko), "--settle", str(args.settle)],
                                 capture_output=True, text=True)
            got = False
            for line in run.stdout.splitlines():
                if line.startswith("RESULT "):
                    fields = line.split()
                    kinds = {}
                    for part in fields[2:]:
                        kind, values = part.split("=")
                        kinds[kind] = [int(v) for v in values.split(",") if v]
                    results.setdefault(name, []).append((float(fields[1]), kinds))
                    got = True
            if not got or args.verbose:
                # A run without figures shows why: the inner run's and the browser's messages.
                tail = "\n".join((run.stdout + run.stderr).splitlines()[-40:])
                print("%s run (exit status %d)%s:\n%s" % (name, run.returncode, "" if got else " gave no figures",
                                                         tail), file=sys.stderr)
    medians = {}
    for name, runs in results.items():
        startup = [r[0] for r in runs]
        memory = [sum(sum(v) for v in r[1].values()) / 1024.0 for r in runs]
        medians[name] = (statistics.median(startup), statistics.median(memory))
        print("%-10s start-up to first painted page: median %.2f s (%s)" %
              (name, medians[name][0], ", ".join("%.2f" % s for s in startup)))
        print("%-10s PSS with %d tabs: median %.0f MiB (%s)" %
              (name, TABS, medians[name][1], ", ".join("%.0f" % m for m in memory)))
        # Where the memory is, in the run nearest the median.
        middle = min(runs, key=lambda r: abs(sum(sum(v) for v in r[1].values()) / 1024.0 - medians[name][1]))
        for kind, values in sorted(middle[1].items()):
            print("%-10s   %-8s %2d process(es), %4.0f MiB (%s)" %
                  (name, kind, len(values), sum(values) / 1024.0, ", ".join("%.0f" % (v / 1024.0) for v in values)))
    if len(medians) == 2:
        p, e = medians["Pelko"], medians["GNOME Web"]
        print("ratio Pelko / GNOME Web: start-up %.2fx, memory %.2fx" % (p[0] / e[0], p[1] / e[1]))
    elif not medians:
        sys.exit(1)


if __name__ == "__main__":
    main()
