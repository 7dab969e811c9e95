"""Memory of renders that tie values into reference cycles, over 100,000
renders of each kind: the resident size is printed every 10,000 renders and
must stay flat (leaking cost about 0.5 KB per render).

    .venv/bin/python bench/bench_template_cycles.py [renders]

Kinds: a namespace and a list that hold each other, made by the template; a
list that contains itself, passed as a parameter; a self-containing list
printed; a namespace that holds itself.
"""

import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "python"))

from velmora._engine.shared.jinja import TemplateCompiled  # noqa: E402
from build_report import describe_build


def resident_mb():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4096 / 2**20


def main():
    print(describe_build())
    renders = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    cyclic = []
    cyclic.append(cyclic)
    kinds = [
        ("namespace <-> list in the template",
         TemplateCompiled("{% set ns = namespace(a=1) %}{% set l = [ns] %}{% set ns.a = l %}x"), {}),
        ("self-containing parameter", TemplateCompiled("{{ x|length }}"), {"x": cyclic}),
        ("self-containing list, printed", TemplateCompiled("{% set a = [1] %}{{ a.append(a) }}{{ a }}"), {}),
        ("namespace holding itself", TemplateCompiled("{% set ns = namespace(a=1) %}{% set ns.a = ns %}{{ ns }}"), {}),
    ]
    step = max(renders // 10, 1)
    print(f"{'kind':38} " + " ".join(f"{i * step // 1000:>5}k" for i in range(11)) + "   (resident MB)")
    for name, template, params in kinds:
        for _ in range(1_000):  # warm the allocator
            template.render(**params)
        sizes = [resident_mb()]
        started = time.perf_counter()
        for done in range(1, renders + 1):
            template.render(**params)
            if done % step == 0:
                sizes.append(resident_mb())
        per_render = (time.perf_counter() - started) / renders * 1e6
        print(f"{name[:38]:38} " + " ".join(f"{s:6.1f}" for s in sizes) +
              f"   +{sizes[-1] - sizes[0]:.1f} MB, {per_render:.1f} us/render")


if __name__ == "__main__":
    main()
