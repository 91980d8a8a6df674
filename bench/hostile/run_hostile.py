#!/usr/bin/python3
"""Runs the readers and writers of ordavix-probe over the hostile set and
reports, for each file and command, the wall time, the peak resident memory
and how it ended (its JSON size or its error's last line).

    /usr/bin/python3 bench/hostile/run_hostile.py [BUILD_DIR] [--small]

The set is generated into a temporary folder first (make_hostile.py). Each
run is held to 60 s and 4 GiB of address space so that a regression cannot
take the machine down; a run that hits either is reported as such.
"""
import json
import os
import resource
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TIME_LIMIT = 60
MEMORY_LIMIT = 4 << 30


def limits():
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))


def run(cmd):
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=limits)
    try:
        out, err = proc.communicate(timeout=TIME_LIMIT)
        timed_out = False
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        timed_out = True
    elapsed = time.monotonic() - start
    # The peak of this child alone: wait4 on a finished Popen is no longer
    # possible, so read the children's maximum, which only grows with each run.
    peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    if timed_out:
        outcome = "TIMED OUT after %d s" % TIME_LIMIT
    elif proc.returncode == 0:
        outcome = "ok, %d bytes of JSON" % len(out)
    else:
        lines = err.decode("utf-8", "replace").strip().splitlines()
        outcome = "exit %d: %s" % (proc.returncode, lines[-1][:150] if lines else "")
    return elapsed, peak_kib, outcome


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    build = args[0] if args else os.path.join(ROOT, "build")
    probe = os.path.join(build, "bin", "ordavix-probe")
    with tempfile.TemporaryDirectory() as work:
        files = os.path.join(work, "set")
        subprocess.run(["/usr/bin/python3", os.path.join(HERE, "make_hostile.py"), files]
                       + (["--small"] if "--small" in sys.argv else []), check=True)
        with open(os.path.join(work, "none.json"), "w") as f:
            json.dump([], f)
        with open(os.path.join(work, "map.json"), "w") as f:
            json.dump({"[[PII_PERSON_001]]": "Anna"}, f)
        with open(os.path.join(work, "terms.json"), "w") as f:
            json.dump(["Hello"], f)
        print("%-30s %-12s %9s %10s  %s" % ("file", "command", "seconds", "peak MiB", "outcome"))
        for name in sorted(os.listdir(files)):
            path = os.path.join(files, name)
            out = os.path.join(work, "out.docx")
            commands = [("extract", [probe, "extract", path])]
            if name.endswith(".docx"):
                commands += [
                    ("redact-docx", [probe, "redact-docx", path, out, "--entities",
                                     os.path.join(work, "none.json")]),
                    ("restore-docx", [probe, "restore-docx", path, out, "--map",
                                      os.path.join(work, "map.json")]),
                    ("underline", [probe, "underline", path, out, "--terms",
                                   os.path.join(work, "terms.json")]),
                ]
            for label, cmd in commands:
                # Each run in its own child so that the peak is its own.
                report = subprocess.run(
                    ["/usr/bin/python3", __file__, "--one"] + cmd, stdout=subprocess.PIPE, check=True)
                elapsed, peak, outcome = json.loads(report.stdout)
                print("%-30s %-12s %9.2f %10.0f  %s" % (name, label, elapsed, peak / 1024, outcome),
                      flush=True)
                if os.path.exists(out):
                    os.remove(out)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--one":
        print(json.dumps(run(sys.argv[2:])))
    else:
        main()
