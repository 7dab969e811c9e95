"""Whole requests through the engine's entry, in parallel worker processes:
texts generated from the grammar, catalogue calls with arguments of every
kind and mutated copies of the request corpus, on all four dialects
(tests/python/orchestrator/request_fuzz.py makes them). Reports crashes
(a worker that dies in a request), hangs (a request that does not return
within --timeout seconds), uncoded errors (an exception without an engine
code), writes on standard output, and memory peaks (how far a request
raised its worker's peak resident size).

    .venv/bin/python tests/fuzz/fuzz_requests.py [--count 200000] [--jobs 4] [--seed 1] [--first 0]
    .venv/bin/python tests/fuzz/fuzz_requests.py --show SEED:INDEX     (print one case, then run it)

Run it pinned, e.g. `taskset -c 0-12 ...`; each worker takes a share of the
indexes [first, first + count). Findings go to --out (JSON lines) and the
summary to standard output; the exit status is 1 when there is a finding.
"""

import argparse
import json
import os
import selectors
import shutil
import subprocess
import sys
import tempfile
import time
from collections import Counter, defaultdict
from pathlib import Path

HERE = Path(__file__).resolve().parent
SUPPORT = HERE.parents[0] / "python" / "orchestrator"
sys.path.insert(0, str(SUPPORT))

FINDINGS = ("crash", "hang", "uncoded", "stdout", "memory")


# ------------------------------------------------------------------ worker

def worker(args):
    """Runs the indexes given, writing one JSON line per event to the
    descriptor `args.report`: {"start": i} before a request, the outcome
    after it."""
    import logging
    import warnings

    import structlog

    # The engine logs every refusal; the fuzzer only sorts outcomes.
    structlog.configure(wrapper_class=structlog.make_filtering_bound_logger(logging.CRITICAL))
    logging.disable(logging.CRITICAL)
    warnings.simplefilter("ignore")
    report = os.fdopen(args.report, "w", buffering=1)
    # Standard output goes to a file of its own, whose growth is a finding.
    spill = tempfile.TemporaryFile()
    os.dup2(spill.fileno(), 1)

    from velmora.cli import load_catalogue

    load_catalogue()
    import request_fuzz
    from velmora._engine.components.registry.local_registry import SQLiteRegistryStore

    request_fuzz.corpus()
    folder = tempfile.mkdtemp(prefix="fuzz-requests-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    store, used = None, 0
    for index in range(args.start, args.stop, args.step):
        if store is None or used >= 500:
            # A fresh registry now and then: feature statements keep adding to it.
            if store is not None:
                store.close()
            path = os.path.join(folder, f"registry-{index}.db")
            store, used = SQLiteRegistryStore(path), 0
        used += 1
        case = request_fuzz.make_case(args.seed, index)
        before = _status("VmHWM")
        report.write(json.dumps({"start": index}) + "\n")
        started = time.perf_counter()
        outcome = request_fuzz.run_case(case, store)
        seconds = time.perf_counter() - started
        # How far the request raised the worker's peak: a request that
        # takes much memory shows, one that stays under the peak does not.
        peak = max(_status("VmHWM") - before, 0)
        line = {"index": index, "kind": outcome.kind, "detail": outcome.detail, "where": outcome.where,
                "seconds": round(seconds, 4), "peak_mb": round(peak / 1024, 1), "rss_mb": round(_status("VmHWM") / 1024)}
        if outcome.kind == "uncoded" or outcome.kind == "stdout":
            line["signature"] = request_fuzz.signature(outcome)
        report.write(json.dumps(line) + "\n")
    if store is not None:
        store.close()
    shutil.rmtree(folder, ignore_errors=True)
    report.write(json.dumps({"end": True}) + "\n")


def _status(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


# ------------------------------------------------------------------ parent

class Run:
    def __init__(self, args):
        self.args = args
        self.counts = Counter()
        self.kinds = Counter()
        self.codes = Counter()
        self.findings = []
        self.groups = defaultdict(list)
        self.peak = (0.0, None)
        self.rss = 0
        self.slowest = (0.0, None)
        self.done = 0
        self.out = open(args.out, "w") if args.out else None

    def record(self, kind, index, detail, **extra):
        import request_fuzz

        case = request_fuzz.make_case(self.args.seed, index)
        finding = {"finding": kind, "case": f"{self.args.seed}:{index}", "dialect": case.dialect,
                   "source": case.kind, "text": case.text, "detail": detail, **extra}
        self.findings.append(finding)
        key = extra.get("signature") or f"{kind}: {detail[:100]}"
        self.groups[key].append(finding)
        if self.out:
            self.out.write(json.dumps(finding) + "\n")
            self.out.flush()
        print(f"{kind} {finding['case']} [{case.dialect}] {detail[:200]}\n    {case.text[:300]!r}", flush=True)

    def outcome(self, line):
        self.done += 1
        self.counts[line["kind"]] += 1
        if line["kind"] == "coded":
            self.codes[line["detail"]] += 1
        self.rss = max(self.rss, line["rss_mb"])
        if line["peak_mb"] > self.peak[0]:
            self.peak = (line["peak_mb"], line["index"])
        if line["seconds"] > self.slowest[0]:
            self.slowest = (line["seconds"], line["index"])
        if line["kind"] in ("uncoded", "stdout"):
            self.record(line["kind"], line["index"], line["detail"], where=line["where"], signature=line["signature"])
        if line["peak_mb"] > self.args.memory_mb:
            self.record("memory", line["index"], f"the request took {line['peak_mb']} MB at its peak")
        if self.done % 10000 == 0:
            print(f"... {self.done} requests, {len(self.findings)} findings, {time.monotonic() - self.started:.0f}s",
                  flush=True)


def spawn(args, start, step):
    read, write = os.pipe()
    command = [sys.executable, __file__, "--worker", "--report", str(write), "--seed", str(args.seed),
               "--start", str(start), "--stop", str(args.first + args.count), "--step", str(step)]
    # Standard error to a file: a pipe nobody reads would stop a chatty worker.
    errors = tempfile.TemporaryFile()
    process = subprocess.Popen(command, pass_fds=(write,), stdin=subprocess.DEVNULL, stderr=errors)
    process.errors = errors
    os.close(write)
    return process, os.fdopen(read, "r")


def parent(args):
    run = Run(args)
    run.started = time.monotonic()
    selector = selectors.DefaultSelector()
    # Worker w takes the indexes first + w, first + w + jobs, ...
    live = {}

    def start(first_index):
        process, report = spawn(args, first_index, args.jobs)
        state = {"process": process, "report": report, "current": None, "since": time.monotonic(), "buffer": ""}
        live[report.fileno()] = state
        selector.register(report, selectors.EVENT_READ, state)

    for w in range(min(args.jobs, args.count)):
        start(args.first + w)
    while live:
        events = selector.select(timeout=1.0)
        for key, _ in events:
            state = key.data
            chunk = os.read(key.fileobj.fileno(), 1 << 16).decode()
            if not chunk:
                finish(run, state, selector, live, start, args)
                continue
            state["buffer"] += chunk
            *lines, state["buffer"] = state["buffer"].split("\n")
            for text in lines:
                line = json.loads(text)
                if "start" in line:
                    state["current"], state["since"] = line["start"], time.monotonic()
                elif "index" in line:
                    state["current"] = None
                    run.outcome(line)
                elif "end" in line:
                    state["ended"] = True
        now = time.monotonic()
        for state in list(live.values()):
            if state["current"] is not None and now - state["since"] > args.timeout:
                index = state["current"]
                state["process"].kill()
                state["process"].wait()
                state["hung"] = index
                run.record("hang", index, f"no answer within {args.timeout}s")
                run.done += 1
                run.counts["hang"] += 1
                finish(run, state, selector, live, start, args)
    summary(run, time.monotonic() - run.started)
    return 1 if run.findings else 0


def finish(run, state, selector, live, start, args):
    """A worker's report closed: it ended, hung (killed above) or crashed."""
    selector.unregister(state["report"])
    live.pop(state["report"].fileno(), None)
    process = state["process"]
    status = process.wait()
    process.errors.seek(0)
    stderr = process.errors.read().decode(errors="replace")
    process.errors.close()
    state["report"].close()
    if state.get("ended") and status == 0:
        return
    index = state["current"]
    if "hung" not in state:
        if index is None:
            sys.exit(f"a worker failed outside a request (status {status}):\n{stderr[-3000:]}")
        run.done += 1
        run.counts["crash"] += 1
        run.record("crash", index, f"the worker died with status {status}: {stderr.strip()[-500:]}")
    else:
        index = state["hung"]
    # Carry on after the failing request with a fresh worker.
    if index + args.jobs < args.first + args.count:
        start(index + args.jobs)


def summary(run, seconds):
    args = run.args
    print(f"\n{run.done} requests (seed {args.seed}, indexes {args.first}..{args.first + args.count - 1}) "
          f"in {seconds:.0f}s with {args.jobs} processes")
    print("outcomes: " + ", ".join(f"{kind} {run.counts[kind]}" for kind in
                                   ("ok", "coded", "uncoded", "stdout", "crash", "hang")))
    findings = Counter(f["finding"] for f in run.findings)
    print("findings: " + ", ".join(f"{kind} {findings[kind]}" for kind in FINDINGS))
    peak, where = run.peak
    print(f"memory: worker peak {run.rss} MB; largest rise in one request {peak} MB (case {args.seed}:{where})")
    slowest, where = run.slowest
    print(f"slowest request: {slowest:.2f}s (case {args.seed}:{where})")
    print("most frequent codes: " + ", ".join(f"{code} {n}" for code, n in run.codes.most_common(12)))
    for key, group in sorted(run.groups.items(), key=lambda item: -len(item[1])):
        shortest = min(group, key=lambda f: len(f["text"]))
        print(f"\n{len(group)} x {key}\n    e.g. {shortest['case']} [{shortest['dialect']}] {shortest['text'][:400]!r}")


def show(args):
    from velmora.cli import load_catalogue

    load_catalogue()
    import request_fuzz
    from velmora._engine.components.registry.local_registry import SQLiteRegistryStore

    seed, _, index = args.show.partition(":")
    case = request_fuzz.make_case(int(seed), int(index))
    print(f"{case.kind} [{case.dialect}] debug={case.debug}\n{case.text}")
    store = SQLiteRegistryStore(os.path.join(tempfile.mkdtemp(), "registry.db"))
    print(request_fuzz.run_case(case, store))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--count", type=int, default=200_000, help="how many requests")
    parser.add_argument("--first", type=int, default=0, help="the first index")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4, help="worker processes (at most 4 on a shared machine)")
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds after which a request counts as hung")
    parser.add_argument("--memory-mb", type=float, default=500.0, help="a rise above this in one request is a finding")
    parser.add_argument("--out", default="fuzz-requests-findings.jsonl", help="findings, one JSON line each")
    parser.add_argument("--show", metavar="SEED:INDEX", help="print and run one case")
    parser.add_argument("--worker", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--report", type=int, help=argparse.SUPPRESS)
    parser.add_argument("--start", type=int, help=argparse.SUPPRESS)
    parser.add_argument("--stop", type=int, help=argparse.SUPPRESS)
    parser.add_argument("--step", type=int, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.worker:
        worker(args)
        return 0
    if args.show:
        show(args)
        return 0
    return parent(args)


if __name__ == "__main__":
    sys.exit(main())
