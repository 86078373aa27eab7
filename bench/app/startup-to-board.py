#!/usr/bin/env python3
"""Times the headless remote against the controller simulator over loopback.

For each run: start the simulator, then the remote, and measure from the remote's launch to the
first scene dump that shows the board's buttons (dumps every 10 ms). The remote waits 1.0 s before
discovery and 1.0 s from the connection to its requests by design; the rest is our own cost.
Then the simulator is killed and restarted, and the time from the restart to the rebuilt board is
measured the same way (bounded by the 3 s discovery interval).

    bench/app/startup-to-board.py BUILD_DIR [RUNS]
"""
import json, os, random, statistics, subprocess, sys, tempfile, time

build = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
talk = os.path.join(build, "src/app/orvane-talk")
sim = os.path.join(build, "tools/controller-sim/orvane-controller-sim")
scenario = os.path.join(root, "tools/controller-sim/example-scenario.toml")
BUTTON = "Canvas/Board/Viewport/Content/ResponseButton(Clone)"


def start_sim(settings, events):
    process = subprocess.Popen([sim, scenario, "--events", events, "--listen", "127.0.0.1"] + settings,
                               stdout=subprocess.PIPE, text=True)
    for line in process.stdout:
        if line.startswith("listening on"):
            return process
    raise RuntimeError("the simulator did not start")


def first_board(folder, prefix, since):
    best = None
    for name in os.listdir(folder):
        if not name.startswith(prefix):
            continue
        path = os.path.join(folder, name)
        try:
            with open(path) as file:
                dump = json.load(file)
        except (OSError, ValueError):
            continue
        if any(o["path"] == BUTTON for o in dump["objects"]):
            stamp = os.stat(path).st_mtime
            best = stamp if best is None else min(best, stamp)
    return None if best is None else best - since


first, restart = [], []
for run in range(runs):
    with tempfile.TemporaryDirectory() as folder:
        handshake = str(random.randrange(1, 2**31))
        port = str(40000 + random.randrange(20000))
        settings = ["--set", "discovery.handshake=" + handshake, "--set", "discovery.port=" + port,
                    "--set", "transport.port=" + str(int(port) + 1)]
        actions = [f"{1.95 + i * 0.01:.2f} dump {folder}/a{i:03}.json" for i in range(120)]
        actions += [f"{6.0 + i * 0.02:.2f} dump {folder}/b{i:03}.json" for i in range(300)]
        actions.append("12.5 quit")
        with open(os.path.join(folder, "actions.txt"), "w") as file:
            file.write("\n".join(actions) + "\n")
        simulator = start_sim(settings, os.path.join(folder, "e1.jsonl"))
        launched = time.time()
        remote = subprocess.Popen([talk, "--headless", "--actions", os.path.join(folder, "actions.txt"),
                                   "--set", "discovery.broadcastAddress=127.255.255.255",
                                   "--set", "discovery.interfaces=none", "--set", "controller.remember=false", "--set", "session.record=false",
                                   "--set", "link.timeout=1.0", "--set", "logLevel=error"] + settings)
        time.sleep(4.0)
        simulator.kill()
        simulator.wait()
        time.sleep(2.5)
        restarted = time.time()
        simulator = start_sim(settings, os.path.join(folder, "e2.jsonl"))
        remote.wait(timeout=30)
        simulator.terminate()
        simulator.wait()
        a = first_board(folder, "a", launched)
        b = first_board(folder, "b", restarted)
        if a is not None:
            first.append(a)
        if b is not None:
            restart.append(b)
        shown = lambda t: "not within the dumps" if t is None else f"{t:.3f} s"
        print(f"run {run + 1}: start to board {shown(a)}, restart to board {shown(b)}", flush=True)

# A run whose board came after the last dump is missing from a median, so it is counted here.
if not first or not restart:
    sys.exit(f"no board seen: start {len(first)} of {runs} runs, restart {len(restart)} of {runs}")
median = statistics.median(first)
print(f"start to board: median {median * 1000:.0f} ms over {len(first)} of {runs} runs; "
      f"own cost (minus the fixed 2.0 s) {(median - 2.0) * 1000:.0f} ms")
print(f"restart to board: median {statistics.median(restart) * 1000:.0f} ms, max {max(restart) * 1000:.0f} ms "
      f"over {len(restart)} of {runs} runs")
