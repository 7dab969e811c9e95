"""FORMAT of the window case files: the formatted text translates to the same
SQL as the case's own text, in every dialect the case names."""

import contextvars
import re

import pytest

from case_files import all_cases
from sql_support import duckdb_rows
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.shared.enums import LanguageEnum as L
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context
from velmora.cli import load_catalogue

load_catalogue()


def query_sql(text, language):
    def request():
        cv_user_context.set(IdentityScope.local())
        response = query_vl_helper(text, language, reference="default")
        return response["data"][response["reference"]]["query_sql"]

    return contextvars.copy_context().run(request)


WINDOW_CASES = [c for c in all_cases() if c.name.startswith("window_")]
_UNNAMED = re.compile(r"UNNAMED_FEATURE_\w+")


def with_generated_names_in_order(sql):
    # An unnamed feature is named after where it stands in the text.
    names = {}
    return _UNNAMED.sub(lambda m: names.setdefault(m.group(0), f"UNNAMED_{len(names)}"), sql)


@pytest.mark.parametrize("case", WINDOW_CASES, ids=[c.name for c in WINDOW_CASES])
def test_format_of_window_calls_reads_back_to_the_same_sql(case):
    (formatted,), = duckdb_rows(query_sql("FORMAT " + case.text, L.DUCKDB))
    for language in (L[d.upper()] for d in case.dialects):
        original, again = (with_generated_names_in_order(query_sql(text, language))
                           for text in (case.text, formatted))
        assert original == again, (language, formatted)
