#!/usr/bin/env python3
"""first_render_control.py - time a full-screen terminal program from start
until a marker is on its screen, in a detached tmux session of fixed size,
looking at the screen through one tmux control-mode client.

Takes the options of the shared first_render.sh that the comparison uses
and prints the same RESULT lines, so either can time a run:

  -d DIR  -m TEXT  -q KEYS  [-k KEYS -M TEXT]  [-n N] [-w N] [-s COLSxROWS]
  [-t TERM] [-L LOCALE] [-i SECS] [-T SECS] [-H DIR] [-F] [-e VAR=VAL]
  [-l LABEL] [-o FILE] [-v]  -- COMMAND [ARG...]

Why a second harness: first_render.sh starts a tmux client of its own for
each look at the screen. Where starting a process is slow (some 12 ms per
client on a small virtual machine) its looks come that far apart, a
program is timed at the first look after its picture, and two programs a
few ms apart get the same figure; the clients it keeps starting also take
a processor from the program being timed. Here one client stays attached
in control mode: the session is started through it (and so shows it the
pane's output), and the screen is looked at with capture-pane on its open
connection as soon as the pane has written something, and every -i SECS
(default 0.05) in any case. Each look then comes well under a ms after the
output, and the harness sits idle while the program works. The keys are
sent through the same client. The pane runs COMMAND directly, in DIR,
under env -i with the same variables as first_render.sh; no shell is
started for it.
"""
import getopt
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def usage(code=2):
    sys.stderr.write(__doc__)
    sys.exit(code)


def tmux_word(text):
    """One argument for tmux's command parser."""
    if "'" in text or "\n" in text:
        raise SystemExit(f"cannot pass {text!r} to tmux: it holds a quote or a newline")
    return "'" + text + "'"


class Control:
    """A tmux control-mode client: commands in, %begin/%end blocks out,
    and a count of the output notifications seen on the way."""

    def __init__(self, tmux, session, size):
        self.proc = subprocess.Popen(tmux + ["-C", "attach-session", "-t", session],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.pending = b""
        self.outputs = 0
        self.call(f"refresh-client -C {size}")

    def _read(self):
        data = os.read(self.proc.stdout.fileno(), 65536)
        if not data:
            raise SystemExit("the tmux control client went away")
        self.pending += data

    def _line(self):
        while b"\n" not in self.pending:
            self._read()
        line, self.pending = self.pending.split(b"\n", 1)
        if line.startswith(b"%output "):
            self.outputs += 1
        return line

    def call(self, command):
        """Runs COMMAND; answers (ok, output lines)."""
        self.proc.stdin.write(command.encode() + b"\n")
        # Notifications (%output, %sessions-changed, ...) come between
        # blocks, and blocks the server opens itself carry the flag 0: the
        # answer is the next block flagged as this client's.
        while True:
            begin = self._line()
            if not begin.startswith(b"%begin "):
                continue
            lines = []
            while True:
                line = self._line()
                if line.startswith(b"%end ") or line.startswith(b"%error "):
                    break
                lines.append(line)
            if begin.split()[-1] == b"1":
                return line.startswith(b"%end "), lines

    def wait_output(self, seconds):
        """Returns once a pane of the attached session has written
        something, or after seconds."""
        deadline = time.perf_counter() + seconds
        outputs = self.outputs
        while self.outputs == outputs:
            while b"\n" in self.pending and self.outputs == outputs:
                self._line()
            left = deadline - time.perf_counter()
            if self.outputs != outputs or left <= 0:
                return
            if select.select([self.proc.stdout], [], [], left)[0]:
                self._read()

    def close(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        self.proc.wait()


def main():
    try:
        opts, command = getopt.getopt(sys.argv[1:], "d:m:q:k:M:n:w:s:t:L:i:T:H:e:l:o:Fvh")
    except getopt.GetoptError as error:
        sys.stderr.write(f"{error}\n")
        usage()
    o = dict(n="5", w="1", s="120x40", t="tmux-256color", L="C.UTF-8", i="0.05", T="60")
    extra_env = []
    for flag, value in opts:
        key = flag[1:]
        if key == "h":
            usage(0)
        elif key == "e":
            extra_env.append(value)
        elif key in "Fv":
            o[key] = True
        else:
            o[key] = value
    if command[:1] == ["--"]:
        command = command[1:]
    if not command or not all(k in o for k in "dmq"):
        sys.stderr.write("-d, -m, -q and a command are required\n")
        usage()
    if ("k" in o) != ("M" in o):
        raise SystemExit("-k and -M go together")
    if not os.path.isdir(o["d"]):
        raise SystemExit(f"no such directory: {o['d']}")
    cols, _, rows = o["s"].partition("x")
    if not (cols.isdigit() and rows.isdigit()):
        raise SystemExit(f"bad -s {o['s']}")
    if shutil.which("tmux") is None:
        raise SystemExit("tmux not installed")

    runs, warm = int(o["n"]), int(o["w"])
    poll, timeout = float(o["i"]), float(o["T"])
    label = o.get("l", " ".join(command))
    directory = os.path.realpath(o["d"])
    marker, marker2 = o["m"].encode(), o.get("M", "").encode()
    quit_keys, keys = o["q"].split(), o.get("k", "").split()
    verbose = o.get("v", False)

    work = tempfile.mkdtemp(prefix="first_render_control.")
    socket = f"first_render_control_{os.getpid()}"
    conf = os.path.join(work, "tmux.conf")
    with open(conf, "w") as f:
        f.write(f"""set -g status off
set -g default-terminal "{o['t']}"
set -g default-shell /bin/sh
set -g default-size {cols}x{rows}
set -g remain-on-exit off
set -g detach-on-destroy off
set -g history-limit 100
set -sg escape-time 0
""")
    tmux = ["tmux", "-L", socket, "-f", conf]
    template = os.path.realpath(o["H"]) if "H" in o else None
    fresh = o.get("F", False)
    home = template if template and not fresh else os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    user = os.environ.get("USER") or subprocess.run(["id", "-un"], capture_output=True, text=True).stdout.strip()
    env = [f"HOME={home}", f"PATH={os.environ.get('PATH', '')}", f"TERM={o['t']}", f"LANG={o['L']}",
           f"LC_ALL={o['L']}", "SHELL=/bin/sh", f"USER={user}", f"LOGNAME={user}"] + extra_env
    pane = " ".join(tmux_word(w) for w in ["env", "-i"] + env + command)
    start = (f"new-session -s run -x {cols} -y {rows} -c {tmux_word(directory)} "
             f"{pane}")

    control = None
    try:
        subprocess.run(tmux + ["new-session", "-d", "-s", "idle", "-x", cols, "-y", rows,
                               "exec sleep 2147483647"], check=True)
        control = Control(tmux, "idle", f"{cols}x{rows}")
        screen = []

        def wait_for(text, since):
            nonlocal screen
            while True:
                outputs = control.outputs
                ok, screen = control.call("capture-pane -p -t run:")
                seen = time.perf_counter()
                if not ok:
                    return None
                if any(text in line for line in screen):
                    return seen
                if seen - since > timeout:
                    fail(f"marker '{text.decode()}' not seen within {o['T']}s")
                # Look again at once if the pane wrote while this look was
                # made, else when it next writes.
                if control.outputs == outputs:
                    control.wait_output(poll)

        def fail(message):
            sys.stderr.write(f"FAILED: {message} (label: {label})\n---- last screen ----\n")
            sys.stderr.write(b"\n".join(screen).decode(errors="replace") + "\n---------------------\n")
            control.call("kill-session -t run")
            raise SystemExit(1)

        times = dict(first=[], second=[], keys=[], quit=[])
        csv = None
        if "o" in o:
            csv = open(o["o"], "a")
            if csv.tell() == 0:
                csv.write("label,run,first_ms,second_ms,keys_ms,quit_ms\n")
        for r in range(1, warm + runs + 1):
            if fresh:
                shutil.rmtree(home, ignore_errors=True)
                if template:
                    shutil.copytree(template, home, symlinks=True)
                else:
                    os.makedirs(home)
            screen = []
            t0 = time.perf_counter()
            ok, answer = control.call(start)
            if not ok:
                raise SystemExit("new-session failed: " + b" ".join(answer).decode(errors="replace"))
            t1 = wait_for(marker, t0)
            if t1 is None:
                fail(f"program exited before marker '{o['m']}' appeared")
            t2 = tk = t1
            if keys:
                tk = time.perf_counter()
                control.call("send-keys -t run: " + " ".join(tmux_word(k) for k in keys))
                t2 = wait_for(marker2, tk)
                if t2 is None:
                    fail(f"program exited before marker '{o['M']}' appeared")
            tq = time.perf_counter()
            control.call("send-keys -t run: " + " ".join(tmux_word(k) for k in quit_keys))
            while control.call("has-session -t run")[0]:
                if time.perf_counter() - tq > timeout:
                    screen = control.call("capture-pane -p -t run:")[1]
                    fail(f"still running {o['T']}s after quit keys '{o['q']}'")
                time.sleep(0.002)
            t3 = time.perf_counter()
            ms = dict(first=(t1 - t0) * 1e3, second=(t2 - t0) * 1e3, keys=(t2 - tk) * 1e3, quit=(t3 - tq) * 1e3)
            kind = "warm-up" if r <= warm else "run"
            if verbose:
                extra = f", second {ms['second']:.3f} ms (keys {ms['keys']:.3f} ms)" if keys else ""
                sys.stderr.write(f"{kind} {r}: first {ms['first']:.3f} ms{extra}, quit {ms['quit']:.3f} ms\n")
            if r <= warm:
                continue
            for name in ("first", "quit") + (("second", "keys") if keys else ()):
                times[name].append(ms[name])
            if csv:
                second = f"{ms['second']:.3f}" if keys else ""
                key_ms = f"{ms['keys']:.3f}" if keys else ""
                quoted = label.replace('"', '""')
                csv.write(f'"{quoted}",{r - warm},{ms["first"]:.3f},{second},{key_ms},{ms["quit"]:.3f}\n')
        if csv:
            csv.close()
        for name in ("first",) + (("second", "keys") if keys else ()) + ("quit",):
            v = times[name]
            print(f"RESULT {label} {name} median={statistics.median(v):.3f} min={min(v):.3f} "
                  f"max={max(v):.3f} n={len(v)}", flush=True)
    finally:
        if control:
            control.close()
        subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
