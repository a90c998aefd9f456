#!/usr/bin/env python3
"""Soak: play vtrx3 or vtrx2 against the game host simulator with random
keys for a while and watch it.

The program runs on a pseudo-terminal of its own, the simulator serves its
COM line on another and logs every line typed. Keys come in spells with
quiet spells between them; the simulator is paused once for a while (the
line takes nothing then, and a paste of command lines fills it) and the
terminal is resized now and then. Every
second the program's memory, CPU and liveness (keys it has not read yet)
are sampled, and the lines the host received are counted. At the end the
terminal stops reading, SIGTERM comes, and the terminal must be given
back once it reads again.

Findings: the program stops answering (keys left unread, or it ended),
a command rate that stays above what the keys explain (above all in a quiet
spell), memory that keeps growing, and a terminal not given back.
Exit status 0 when the run is clean, 1 with findings, 2 when it could not run.
"""
import argparse
import fcntl
import os
import random
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

# The whole key set, as xterm sends it (Alt-X, the exit, is left out: the
# run ends by signal).
LETTERS = "abcdefghijklmnopqrstuvwxyz"
KEYS = ([c for c in LETTERS + LETTERS.upper() + "0123456789 -=.,"] +
        ["\x1b" + c for c in LETTERS.replace("x", "") + "0123456789-="] +
        ["\r", "\x7f", "\x1b", "\t", "\x00", "\x11", "\x13", "\n"] + ["\r"] * 4 +
        ["\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
         "\x1b[20~", "\x1b[21~", "\x1b[1;2P", "\x1b[1;5P", "\x1b[1;3P", "\x1b[15;2~", "\x1b[15;5~"] +
        ["\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[H", "\x1b[F", "\x1b[5~", "\x1b[6~", "\x1b[2~",
         "\x1b[3~", "\x1b[1;5C", "\x1b[1;5D", "\x1b[5;5~", "\x1b[6;5~", "\x1b[1;5H", "\x1b[1;5F"])

TAKE = b"\x1b[?1049h"
GIVE_BACK = b"\x1b[?1049l"
CURSOR_SHOWN = b"\x1b[?25h"


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--edition", choices=["vtrx3", "vtrx2"], default="vtrx3")
    p.add_argument("--seconds", type=int, default=180, help="how long to play (default 180)")
    p.add_argument("--scenario", default="demo", help="the simulator's scenario (default demo)")
    p.add_argument("--seed", type=int, default=1, help="the dice of the game and of the keys")
    p.add_argument("--tick", type=int, default=100, help="the game's time step in ms (default 100)")
    p.add_argument("--keys-per-second", type=float, default=8.0)
    p.add_argument("--host-pause", type=float, help="how long the simulator stops halfway (default a tenth of the run, at most 15 s)")
    p.add_argument("--commands-per-key", type=float, default=6.0,
                   help="commands one key may explain (default 6; a scan of every ship is more, for a moment)")
    p.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build", "release"))
    p.add_argument("--keep", help="a directory to keep the host's log and the program's output in")
    return p.parse_args()


class Terminal:
    """The program's terminal: a pseudo-terminal whose output is read in a
    thread (unless paused) and kept."""

    def __init__(self, cols, rows):
        self.master, self.slave = os.openpty()
        os.set_blocking(self.master, False)
        self.resize(cols, rows)
        self.found = termios.tcgetattr(self.slave)
        self.output = bytearray()
        self.last_output = time.monotonic()
        self.paused = False
        self.lock = threading.Lock()
        self.done = False
        threading.Thread(target=self.pump, daemon=True).start()

    def resize(self, cols, rows):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

    def pump(self):
        while not self.done:
            if self.paused:
                time.sleep(0.05)
                continue
            r, _, _ = select.select([self.master], [], [], 0.1)
            if not r:
                continue
            try:
                data = os.read(self.master, 65536)
            except OSError:
                time.sleep(0.05)
                continue
            with self.lock:
                self.output += data
                if len(self.output) > 4 << 20:
                    del self.output[:len(self.output) - (1 << 20)]
                self.last_output = time.monotonic()

    def quiet_for(self):
        with self.lock:
            return time.monotonic() - self.last_output

    def unread(self):
        """Bytes typed that the program has not read yet."""
        try:
            return struct.unpack("i", fcntl.ioctl(self.slave, termios.TIOCINQ, b"\0\0\0\0"))[0]
        except OSError:
            return 0

    def type(self, text, wait_s=0.0):
        """Types text; what the program leaves unread for wait_s is lost,
        so that a program that stands still never holds the soak."""
        data = text.encode("latin-1")
        deadline = time.monotonic() + wait_s
        while data:
            try:
                n = os.write(self.master, data)
                data = data[n:]
                continue
            except BlockingIOError:
                pass
            except OSError:
                return
            left = deadline - time.monotonic()
            if left <= 0:
                return
            select.select([], [self.master], [], min(left, 0.1))


def start_host(args, log):
    host = os.path.join(args.build, "tools", "host", "vantarion_host")
    cmd = [host, "--pty", "--quick", "--scenario", args.scenario, "--seed", str(args.seed),
           "--tick", str(args.tick), "--log", log]
    if args.edition == "vtrx2":
        cmd += ["--release", "older"]
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    line = proc.stdout.readline().decode(errors="replace")
    m = re.search(r"COM line: (\S+)", line)
    if not m:
        proc.kill()
        sys.exit("the simulator did not start: " + line)
    threading.Thread(target=lambda: proc.stdout.read(), daemon=True).start()
    return proc, m.group(1)


def start_program(args, term, device, workdir):
    binary = os.path.join(args.build, args.edition)
    argv = [binary, "1", device] if args.edition == "vtrx2" else [binary, "p1", "d" + device]
    env = dict(os.environ, TERM="xterm-256color")
    env.pop("COLORTERM", None)

    def as_terminal():
        os.setsid()
        fcntl.ioctl(term.slave, termios.TIOCSCTTY, 0)

    return subprocess.Popen(argv, stdin=term.slave, stdout=term.slave, stderr=term.slave, cwd=workdir,
                            env=env, preexec_fn=as_terminal)


def sample(pid):
    """Resident memory in KB and CPU seconds so far; None when gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            rss = int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        cpu = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        return rss, cpu
    except (OSError, AttributeError, IndexError):
        return None


def where(pid):
    """The main thread's state and what it waits in."""
    try:
        with open("/proc/%d/wchan" % pid) as f:
            wchan = f.read()
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        return "state %s, waiting in %s" % (state, wchan or "-")
    except OSError:
        return "gone"


def threads_where(pid):
    """Each thread's state and what it waits in."""
    out = []
    try:
        for tid in sorted(os.listdir("/proc/%d/task" % pid)):
            with open("/proc/%d/task/%s/wchan" % (pid, tid)) as f:
                wchan = f.read()
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            out.append("%s %s %s" % (tid, state, wchan or "-"))
    except OSError:
        pass
    return "; ".join(out)


def count_lines(path):
    try:
        with open(path, "rb") as f:
            return f.read().count(b"\n")
    except OSError:
        return 0


def main():
    args = parse_args()
    args.build = os.path.abspath(args.build)
    rng = random.Random(args.seed)
    workdir = args.keep or os.path.join("/tmp", "vtrx_soak_%d" % os.getpid())
    os.makedirs(workdir, exist_ok=True)
    log = os.path.join(workdir, "typed.log")
    if os.path.exists(log):
        os.remove(log)
    rows = 50 if args.edition == "vtrx3" else 25
    term = Terminal(80, rows)
    host, device = start_host(args, log)
    prog = start_program(args, term, device, workdir)
    findings = []
    samples = []  # (t, rss, cpu, lines, keys)
    keys = 0
    start = time.monotonic()
    time.sleep(2)
    host_paused_at = args.seconds * 0.5  # the line takes nothing for a while
    host_pause = args.host_pause if args.host_pause is not None else min(15.0, args.seconds * 0.1)
    paused = False
    fast_seconds = 0
    unread = 0
    was_typing = False
    prev = None
    next_sample = time.monotonic()
    try:
        while True:
            now = time.monotonic()
            t = now - start
            if t >= args.seconds:
                break
            if prog.poll() is not None:
                findings.append("the program ended by itself at %.0f s, status %s" % (t, prog.returncode))
                break
            # Spells of 20 s: 14 of keys, 6 quiet; Escape closes what the
            # last keys opened before the quiet.
            typing = (t % 20) < 14
            if was_typing and not typing:
                for _ in range(3):
                    term.type("\x1b")
                    time.sleep(0.15)
            was_typing = typing
            if typing:
                term.type(rng.choice(KEYS))
                keys += 1
            if rng.random() < 0.002:
                term.resize(80 + rng.randint(0, 40), rows + rng.randint(-5, 10))
                os.killpg(prog.pid, signal.SIGWINCH)
            if not paused and host_paused_at <= t < host_paused_at + host_pause:
                host.send_signal(signal.SIGSTOP)
                paused = True
                # Command lines pasted: more than the line's buffer holds.
                paste = ("sca sh " + "x" * 93 + "\r") * 250
                threading.Thread(target=term.type, args=(paste, host_pause), daemon=True).start()
                keys += len(paste)
            elif paused and t >= host_paused_at + host_pause:
                host.send_signal(signal.SIGCONT)
                paused = False
            if now >= next_sample:
                next_sample += 1.0
                s = sample(prog.pid)
                lines = count_lines(log)
                if s:
                    samples.append((t, s[0], s[1], lines, keys))
                # Keys left unread for three samples in a row: the program
                # stands still (a dialog or prompt reads and drops them).
                unread = unread + 1 if term.unread() > 0 else 0
                if unread == 3:
                    findings.append("keys unread for 3 s at %.0f s: the program stands still (%s)" %
                                    (t, where(prog.pid)))
                if prev:
                    rate = (lines - prev[3]) / (t - prev[0])
                    key_rate = (keys - prev[4]) / (t - prev[0])
                    allowed = key_rate * args.commands_per_key + 10
                    fast_seconds = fast_seconds + 1 if rate > allowed else 0
                    if fast_seconds == 5:
                        findings.append("%.0f commands a second for 5 s at %.0f s, with %.1f keys a second" %
                                        (rate, t, key_rate))
                prev = samples[-1] if samples else prev
            time.sleep(1.0 / args.keys_per_second if typing else 0.1)
        if paused:
            host.send_signal(signal.SIGCONT)
        # The end: a terminal that stops reading, then SIGTERM.
        term.paused = True
        for i in range(24):  # a full repaint each: more than the terminal's buffer holds
            term.resize(80 + i % 2, rows)
            os.killpg(prog.pid, signal.SIGWINCH)
            term.type(rng.choice(KEYS))
            time.sleep(0.05)
        time.sleep(1)
        end_signal = time.monotonic()
        prog.send_signal(signal.SIGTERM)
        try:
            status = prog.wait(timeout=3)
        except subprocess.TimeoutExpired:
            findings.append("still running 3 s after SIGTERM (%s)" % threads_where(prog.pid))
            if args.keep:  # where it stands, for the report
                with open(os.path.join(workdir, "stuck.txt"), "w") as f:
                    subprocess.call(["gdb", "-p", str(prog.pid), "-batch", "-ex", "thread apply all bt"],
                                    stdout=f, stderr=subprocess.STDOUT)
            prog.kill()
            status = prog.wait()
        took = time.monotonic() - end_signal
        term.paused = False
        time.sleep(1)
        with term.lock:
            out = bytes(term.output)
        if status != 128 + signal.SIGTERM and status != -signal.SIGTERM:
            findings.append("exit status %s after SIGTERM" % status)
        given = out.rfind(GIVE_BACK) > out.rfind(TAKE) and out.rfind(CURSOR_SHOWN) > out.rfind(TAKE)
        if not given:
            findings.append("the terminal was not given back (alternate screen or hidden cursor left)")
        if termios.tcgetattr(term.slave) != term.found:
            findings.append("the terminal's settings were not given back")
    finally:
        term.done = True
        if prog.poll() is None:
            prog.kill()
        host.send_signal(signal.SIGCONT)
        host.terminate()
        try:
            host.wait(timeout=3)
        except subprocess.TimeoutExpired:
            host.kill()

    # Memory that grows through the whole second half is a leak.
    rss = [s[1] for s in samples]
    half = rss[len(rss) // 2:]
    if len(half) > 20 and half[-1] > half[0] * 1.5 and half[-1] - half[0] > 4096:
        findings.append("memory grew from %d to %d KB in the second half" % (half[0], half[-1]))
    cpu_rates = [(b[2] - a[2]) / (b[0] - a[0]) * 100 for a, b in zip(samples, samples[1:]) if b[0] > a[0]]
    line_rates = [(b[3] - a[3]) / (b[0] - a[0]) for a, b in zip(samples, samples[1:]) if b[0] > a[0]]
    print("edition %s, scenario %s, seed %d, tick %d ms, %d s" %
          (args.edition, args.scenario, args.seed, args.tick, args.seconds))
    print("keys pressed: %d" % keys)
    if rss:
        print("resident memory: %d KB at start, %d KB at most, %d KB at the end" % (rss[0], max(rss), rss[-1]))
    if cpu_rates:
        print("CPU: %.1f %% of a core on average, %.1f %% at most in a second" %
              (sum(cpu_rates) / len(cpu_rates), max(cpu_rates)))
    if line_rates:
        print("commands the host received: %d, at most %.0f in a second" %
              (samples[-1][3] if samples else 0, max(line_rates)))
    print("SIGTERM with the terminal stalled: ended after %.2f s, status %s" % (took, status))
    for f in findings:
        print("FINDING: " + f)
    print("clean" if not findings else "%d findings" % len(findings))
    if args.keep:
        with open(os.path.join(workdir, "output.bin"), "wb") as f:
            f.write(out)
    else:
        subprocess.call(["rm", "-rf", workdir])
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
