"""The README's lists of what some dialects lack stay true: the entries it
names as refused in a dialect are exactly those the catalogue marks so, and
every function it tells a DataFusion user to provide is one the DataFusion
SQL calls."""

import importlib
import re
from pathlib import Path

import pytest

from velmora.cli import load_catalogue
from velmora._engine.components.translator import functions
from velmora._engine.components.translator.functions._declared import catalogue_modules, declared_builders
from velmora._engine.datamodel.functions.registry import get_global_function_registry
from velmora._engine.shared.enums import LanguageEnum as L

README = (Path(__file__).resolve().parents[3] / "README.md").read_text()


def table_rows(heading):
    """The rows of the first table after the column heading `heading`: its
    first cell -> the names in backticks of the others."""
    text = README[README.index(heading):]
    rows = {}
    for line in text.splitlines()[2:]:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip("|").split("|")]
        rows[cells[0]] = set(re.findall(r"`([^`]+)`", " ".join(cells[1:])))
    return rows


def catalogue():
    """The catalogue's own entries (other tests register entries of theirs)."""
    load_catalogue()
    declared = {getattr(importlib.import_module(f"{functions.__name__}.{module}"), builder)().name
                for module in catalogue_modules() for builder in declared_builders(module)}
    return {name: config for name, config in get_global_function_registry().get_all_functions().items()
            if name in declared}


@pytest.mark.parametrize("dialect, language", [("DuckDB", L.DUCKDB), ("Trino", L.TRINO), ("BigQuery", L.BIGQUERY),
                                               ("DataFusion", L.DATAFUSION)])
def test_the_entries_refused_in_a_dialect_are_those_the_readme_lists(dialect, language):
    refused = {name for name, config in catalogue().items()
               if language in config.templates and config.templates[language] is not None
               and config.templates[language].is_not_supported}
    assert table_rows("| dialect | entries refused |")[dialect] == refused


def test_the_functions_a_datafusion_user_provides_are_called_by_its_sql():
    provided = table_rows("| function | written for | what it returns |")
    names = {name for row in provided for name in re.findall(r"`([^`]+)`", row)}
    templates = [config.templates.get(L.DATAFUSION, config.templates.get(L.SQL)) for config in catalogue().values()]
    texts = " ".join(t.source for t in templates if t is not None and not t.is_not_supported)
    for name in names:
        assert re.search(r"\b" + re.escape(name) + r"\(", texts), name
