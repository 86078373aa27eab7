#!/usr/bin/env python3
"""Whole-process time from the remote's launch to its connection with the controller, on loopback
inside a network namespace of its own (nothing reaches the machine's interfaces), two ways:

- remembered: the remote tries the controller it remembered from its last run at its first frame,
  without waiting for discovery (target: under 50 ms, all of it our own cost);
- discovery: a remote that remembers nothing finds the controller by LAN discovery, which starts
  1.0 s after the first frame by design; the figure is shown with and without that wait.

The time is taken when the remote's "Connected to the controller" line arrives on its standard
output. Needs root for the namespace (the script runs itself again under `unshare -n`).

    bench/net/start-to-connected.py BUILD_DIR [RUNS]
"""
import os, random, statistics, subprocess, sys, tempfile, time

DISCOVERY_WAIT = 1.0

# Not ORVANE_*: the programs take every such variable for a setting.
if os.environ.pop("START_TO_CONNECTED_IN_NAMESPACE", None) != "1":
    os.execvpe("unshare", ["unshare", "-n", sys.executable] + sys.argv,
               dict(os.environ, START_TO_CONNECTED_IN_NAMESPACE="1"))
subprocess.run(["ip", "link", "set", "lo", "up"], check=True)

build = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
talk = os.path.join(build, "src/app/orvane-talk")
sim = os.path.join(build, "tools/controller-sim/orvane-controller-sim")
scenario = os.path.join(root, "tools/controller-sim/example-scenario.toml")
handshake = str(random.randrange(1, 2**31))
link = ["--set", "discovery.handshake=" + handshake, "--set", "discovery.port=47951",
        "--set", "transport.port=47952"]


def start_sim():
    process = subprocess.Popen([sim, scenario, "--listen", "127.0.0.1", "--set", "logLevel=error"] + link,
                               stdout=subprocess.PIPE, text=True)
    for line in process.stdout:
        if line.startswith("listening on"):
            return process
    raise RuntimeError("the simulator did not start")


def connect_once(state):
    """Seconds from launch to the connected line, and how the remote says it connected."""
    environment = dict(os.environ, XDG_STATE_HOME=state, SDL_AUDIODRIVER="dummy")
    launched = time.perf_counter()
    remote = subprocess.Popen([talk, "--headless", "--set", "discovery.broadcastAddress=127.255.255.255",
                               "--set", "logLevel=debug"] + link,
                              stdout=subprocess.PIPE, text=True, env=environment)
    try:
        for line in remote.stdout:
            if "Connected to the controller at" in line:
                return time.perf_counter() - launched, line.strip()
        raise RuntimeError("the remote ended without connecting")
    finally:
        remote.terminate()
        remote.wait()


def report(name, seconds, less=0.0):
    ms = sorted((s - less) * 1000 for s in seconds)
    print(f"{name}: median {statistics.median(ms):.1f} ms, best {ms[0]:.1f} ms, "
          f"worst {ms[-1]:.1f} ms over {len(ms)} runs")


simulator = start_sim()
remembered, discovered = [], []
try:
    with tempfile.TemporaryDirectory() as folder:
        kept = os.path.join(folder, "kept")
        connect_once(kept)  # finds the controller once and remembers it
        for _ in range(runs):
            seconds, line = connect_once(kept)
            assert "remembered" in line, line
            remembered.append(seconds)
            seconds, line = connect_once(tempfile.mkdtemp(dir=folder))
            assert "found by discovery" in line, line
            discovered.append(seconds)
finally:
    simulator.terminate()
    simulator.wait()

report("through the remembered address", remembered)
report("through discovery", discovered)
report(f"through discovery, less its {DISCOVERY_WAIT:.1f} s wait", discovered, DISCOVERY_WAIT)
