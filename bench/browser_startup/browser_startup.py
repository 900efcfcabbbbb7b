#!/usr/bin/env python3
"""Start-up time and memory of Pelko against GNOME Web (same engine), measured in one run.

For each browser, on a private X display and session bus of its own (xvfb-run,
dbus-run-session) with a fresh profile, the pages served by a small HTTP server on the loopback
address:
  * start-up: from starting the program to the first screen that shows the local test page
    (a page filled with one colour, watched by sampling the screen);
  * memory: the proportional set size (PSS) of the browser's whole process tree (the user
    interface, network and web processes) once 10 tabs have loaded, each has been shown and
    painted at least once (a page reports its first painted frame while visible to the server;
    tabs not yet shown are brought to the front with Ctrl+Page_Up and Ctrl+Page_Down),
    and the browser has settled.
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
import threading
import time
import http.server

COLOUR = (0x12, 0xA4, 0x5B)
TABS = 10


# Each page tells the server once that it has painted a frame while visible: a tab opened in
# the background never does until it is shown.
BEACON = """<script>
(function () {
  var told = false;
  function tell() {
    if (told || document.visibilityState !== "visible") return;
    requestAnimationFrame(function () { requestAnimationFrame(function () {
      if (told) return;
      told = true;
      new Image().src = "/painted/%d";
    }); });
  }
  document.addEventListener("visibilitychange", tell);
  tell();
})();
</script>"""


def write_pages(folder):
    names = []
    for i in range(TABS):
        name = "page%d.html" % i
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            out.write('<!DOCTYPE html><html><head><meta charset="utf-8"><title>Page %d</title></head>'
                      '<body style="margin:0;background:rgb(%d,%d,%d)"><p>ページ %d</p>'
                      '<p>%s</p>%s</body></html>' % (i, *COLOUR, i, "text " * 400, BEACON % i))
        names.append(name)
    return names


class PageServer:
    """Serves the pages on the loopback address and records which of them reported a painted
    frame."""

    def __init__(self, folder):
        painted = self.painted = set()
        lock = self.lock = threading.Lock()

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *a, **k):
                super().__init__(*a, directory=folder, **k)

            def do_GET(self):
                if self.path.startswith("/painted/"):
                    with lock:
                        painted.add(self.path[len("/painted/"):])
                    self.send_response(204)
                    self.end_headers()
                    return
                super().do_GET()

            def log_message(self, *a):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, name):
        return "http://127.0.0.1:%d/%s" % (self.server.server_address[1], name)

    def forget(self):  # a new start of the browser shows its tabs anew
        with self.lock:
            self.painted.clear()

    def painted_count(self):
        with self.lock:
            return len(self.painted)

    def close(self):
        self.server.shutdown()


def show_every_tab(server, deadline):
    """Until every page has painted while visible, steps from tab to tab the way a user would:
    Ctrl+Page_Up through as many tabs as there are, then Ctrl+Page_Down as far (a browser need
    not go round at the ends), and so on. Returns how many pages painted."""
    subprocess.run(["xdotool", "mousemove", "400", "400"], capture_output=True)
    while server.painted_count() == 0 and time.monotonic() < deadline:
        time.sleep(0.2)  # the front tab first: the window is up
    presses = 0
    while server.painted_count() < TABS and time.monotonic() < deadline:
        before = server.painted_count()
        key = "ctrl+Prior" if (presses // TABS) % 2 == 0 else "ctrl+Next"
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], capture_output=True)
        presses += 1
        waited = time.monotonic()
        while server.painted_count() == before and time.monotonic() - waited < 1:
            time.sleep(0.1)
    return server.painted_count()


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


def measure(name, command_of, env_of, open_more, server, pages, args):
    """One run on the display and bus this process was started with: (start-up seconds,
    tabs painted, PSS KiB by kind of process), or None when the page never showed."""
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
        process = open_more(process, profile, env, pages)
        painted = show_every_tab(server, time.monotonic() + 60)
        time.sleep(args.settle)
        kinds = pss_by_kind(tree_of(process.pid))
        end(process)
        return shown, painted, kinds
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
    server = PageServer(folder)
    pages = [server.url(name) for name in write_pages(folder)]

    def pelko_command(profile, urls):
        return [pelko] + urls

    def pelko_env(profile):
        return {"PELKO_DATA_DIR": profile}

    def pelko_more(process, profile, env, urls):
        # Later starts hand their page to the running one, which opens it in a new tab.
        for url in urls[1:]:
            subprocess.run([pelko, url], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        return process

    epiphany = shutil.which("epiphany") or shutil.which("epiphany-browser")

    def epiphany_command(profile, urls):
        return [epiphany, "--profile=" + profile] + urls

    def epiphany_env(profile):
        # Its web processes run in a bubblewrap sandbox, which cannot start inside a container
        # running as root (every web process crashes). Pelko's engine runs none either.
        return {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"}

    def epiphany_more(process, profile, env, urls):
        # A later start with the same --profile runs an instance of its own instead of handing
        # its page to the running one, so the ten tabs come from one start with every page,
        # on a fresh profile (the first one's session is not restored into it).
        end(process)
        again = os.path.join(profile, "tabs")
        os.mkdir(again)
        server.forget()
        return subprocess.Popen(epiphany_command(again, urls), env=env, stdout=subprocess.DEVNULL)

    result = None
    if args.inner == "Pelko":
        result = measure("pelko", pelko_command, pelko_env, pelko_more, server, pages, args)
    elif epiphany:
        result = measure("epiphany", epiphany_command, epiphany_env, epiphany_more, server, pages, args)
    else:
        print("GNOME Web is not installed (bench/browser_startup/setup.sh): Pelko alone", file=sys.stderr)
    if result:
        shown, painted, kinds = result
        print("RESULT %.3f %d %s" % (shown, painted, " ".join("%s=%s" % (k, ",".join(map(str, v))) for k, v in kinds.items())))
    server.close()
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
                    for part in fields[3:]:
                        kind, values = part.split("=")
                        kinds[kind] = [int(v) for v in values.split(",") if v]
                    results.setdefault(name, []).append((float(fields[1]), kinds, int(fields[2])))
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
        print("%-10s PSS with %d tabs: median %.0f MiB (%s); tabs painted in each run: %s" %
              (name, TABS, medians[name][1], ", ".join("%.0f" % m for m in memory),
               ", ".join(str(r[2]) for r in runs)))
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
