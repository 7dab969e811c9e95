"""Writes the function reference of the manual from the catalogue's own
documentation records: one page per public function and documented
operator, at

    docs/website/generated/olvex/syntax_reference/all_functions/<category>/<name>/+page.md

where <category> is the entry's documentation category and <name> its
registry name, both in lower case (the display order of these pages comes
from the same records, by that name).

    python scripts/generate_function_docs.py           # rewrites the reference
    python scripts/generate_function_docs.py --check   # exit status 1 when it is stale

Pages of entries that left the catalogue are removed. After a change, run
scripts/build_docs_data.py to refresh the packaged archive.
"""

import argparse
import os
import shutil
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REFERENCE = os.path.join("docs", "website", "generated", "olvex", "syntax_reference", "all_functions")


def _cell(text):
    return str(text).replace("|", "\\|").replace("\n", " ")


def _code(text):
    text = str(text).replace("\n", " ")
    fence = "``" if "`" in text else "`"
    return f"{fence}{text}{fence}" if fence == "`" else f"{fence} {text} {fence}"


def _page(name, shown, category, function_row, signatures, tests):
    lines = ["---", f"title: {shown}", "category: SYNTAX_REFERENCE",
             f"function_category: {' / '.join(function_row['CATEGORY'])}", "---", "", f"# {shown}", ""]
    if function_row.get("DESCRIPTION"):
        lines += [function_row["DESCRIPTION"].strip(), ""]
    if function_row.get("ALIASES"):
        lines += ["Also written " + ", ".join(_code(alias) for alias in function_row["ALIASES"]) + ".", ""]
    if signatures:
        lines += ["## Signatures", ""]
        for row in signatures:
            lines += ["```", row["SIGNATURE"], "```", ""]
            if row.get("DESCRIPTION") and row["DESCRIPTION"] != function_row.get("DESCRIPTION"):
                lines += [row["DESCRIPTION"].strip(), ""]
            if row.get("RETURN_DESCRIPTION"):
                lines += ["Returns: " + row["RETURN_DESCRIPTION"].strip(), ""]
    if tests:
        lines += ["## Examples", "", "| Call | Result |", "|---|---|"]
        lines += [f"| {_cell(_code(row['CALL']))} | {_cell(_code(row['EXPECTED_OUTPUT']))} |" for row in tests]
        lines.append("")
    if function_row.get("NOTES"):
        lines += ["## Notes", "", function_row["NOTES"].strip(), ""]
    if function_row.get("SEE_ALSO"):
        lines += ["## See also", "", ", ".join(_code(item) for item in function_row["SEE_ALSO"]), ""]
    return "\n".join(lines).rstrip("\n") + "\n"


def reference_pages():
    """Relative path (under the reference folder) -> page text."""
    from velmora._engine.components.actions import show_entities
    from velmora._engine.datamodel.functions.registry import get_global_function_registry
    from velmora.cli import load_catalogue

    load_catalogue()
    registry = get_global_function_registry()
    functions = registry.get_all_functions()
    operators = {}
    for name, config in registry.operators.items():
        operators.setdefault(config.display_name or name, (name, config))
    signatures, tests = {}, {}
    for row in show_entities.generate_dict_for_show_function_signatures():
        signatures.setdefault(row["NAME"], []).append(row)
    for row in show_entities.generate_dict_for_show_function_tests():
        tests.setdefault(row["NAME"], []).append(row)
    pages = {}
    for row in show_entities.generate_dict_for_show_functions():
        shown = row["NAME"]
        if shown in functions:
            name, config = shown, functions[shown]
        elif shown in operators:
            name, config = operators[shown]
        else:
            continue
        category = config.category.value.split("__")[0].lower()
        path = os.path.join(category, name.lower(), "+page.md")
        pages[path] = _page(name, shown, category, row, signatures.get(shown, []), tests.get(shown, []))
    return pages


def written_pages(folder):
    out = {}
    for base, _, files in os.walk(folder):
        for file in files:
            path = os.path.join(base, file)
            with open(path, encoding="utf-8") as text:
                out[os.path.relpath(path, folder)] = text.read()
    return out


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="only tell whether the reference is up to date")
    args = parser.parse_args(argv)
    os.chdir(ROOT)
    pages = reference_pages()
    if args.check:
        current = written_pages(REFERENCE) == pages
        print("up to date" if current else f"stale: run python {os.path.relpath(__file__, ROOT)}")
        return 0 if current else 1
    shutil.rmtree(REFERENCE, ignore_errors=True)
    for path, text in sorted(pages.items()):
        target = os.path.join(REFERENCE, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8") as out:
            out.write(text)
    print(f"{len(pages)} pages -> {REFERENCE}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
