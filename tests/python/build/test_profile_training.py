"""The set-up trains the optimised build's profiles by running
scripts/pgo_train.py over the benchmarks' shapes. A training that fails is
not fatal to the set-up (it builds without profiles and says so in a log line
that nobody reads), so a benchmark whose helpers change under it silently
takes the optimisation away: run the training here, where a failure shows."""
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]


def test_profile_training_runs_to_its_end():
    done = subprocess.run([sys.executable, str(ROOT / "scripts" / "pgo_train.py")], capture_output=True, text=True,
                          timeout=600, cwd=ROOT)
    assert done.returncode == 0, done.stderr[-4000:]
    assert "[setup] trained the profile in" in done.stdout
