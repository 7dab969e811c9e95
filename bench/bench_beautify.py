#!/usr/bin/env python3
"""Time of `beautify` (and of `indent`) on generated-style queries of growing
size: a WITH chain of CTEs named like the engine's, each selecting a few dozen
features with casts, CASE, window functions, arrays, structs and string
literals, as the CTE writers leave them (template white space, blank lines).

The target: a 1 MB query takes a few milliseconds. Each figure is the median
of several runs; the text is built once per size.

    .venv/bin/python bench/bench_beautify.py [--sizes 0.1 1 10] [--runs 7]
"""
import argparse
import statistics
import time

from velmora._engine.components.translator.utils import beautify, indent
from velmora._engine.shared.enums import LanguageEnum
from build_report import describe_build

CTE = """
    CTE_4KD9QZ2A_{layer} AS (
        SELECT
            *,
{items}
        FROM CTE_4KD9QZ2A_{previous}
        WHERE "VL.sales.ds_{layer}" >= DATE '2024-01-01' AND "LOCAL.flag" IN (SELECT 'a' UNION ALL SELECT 'b')
    ), 
"""
ITEM = (
    "            CASE WHEN \"VL.sales.amount_{i}\" > {i} THEN 'big -- it''s' ELSE '/* small */' END"
    " AS \"LOCAL.size_{i}\",\n"
    "            SUM(CAST(\"VL.sales.amount_{i}\" AS DECIMAL(10, 2))) OVER (PARTITION BY \"LOCAL.customer\""
    " ORDER BY \"VL.sales.ds\") AS \"LOCAL.running_{i}\",\n"
    "            ARRAY[{i}, {i} + 1] AS \"LOCAL.arr_{i}\", ROW('x y', {i}) AS \"LOCAL.row_{i}\",\n\n"
)


def generated_query(size_bytes):
    parts = ["/* START_OF_QUERY reference: default */\nWITH\n"]
    total = len(parts[0])
    layer = 1
    while total < size_bytes:
        items = "".join(ITEM.format(i=i) for i in range(24)).rstrip(",\n") + "\n"
        cte = CTE.format(layer=layer, previous=layer - 1, items=items)
        parts.append(cte)
        total += len(cte)
        layer += 1
    parts.append(
        f"\nSELECT \"LOCAL.size_1\", \"LOCAL.running_1\" FROM CTE_4KD9QZ2A_{layer - 1}\nLIMIT 10\n"
        "/* END_OF_QUERY reference: default */\n"
    )
    return "".join(parts)


def median_ms(fn, runs):
    times = []
    for _ in range(runs):
        started = time.perf_counter()
        fn()
        times.append(time.perf_counter() - started)
    return statistics.median(times) * 1000


def main():
    print(describe_build())
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", type=float, nargs="+", default=[0.1, 1, 10], help="query sizes in MB")
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    print(f"{'MB':>6} {'beautify ms':>12} {'MB/s':>8} {'(DuckDB rules) ms':>18} {'again ms':>9} {'indent ms':>10}")
    for mb in args.sizes:
        sql = generated_query(int(mb * 1_000_000))
        laid_out = beautify(sql)
        unknown = median_ms(lambda: beautify(sql), args.runs)
        known = median_ms(lambda: beautify(sql, language=LanguageEnum.DUCKDB), args.runs)
        again = median_ms(lambda: beautify(laid_out), args.runs)
        indented = median_ms(lambda: indent(sql, 1), args.runs)
        size = len(sql) / 1_000_000
        print(f"{size:>6.2f} {unknown:>12.2f} {size / unknown * 1000:>8.0f} {known:>18.2f} {again:>9.2f} {indented:>10.2f}")


if __name__ == "__main__":
    main()
