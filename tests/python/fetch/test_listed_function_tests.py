"""SHOW FUNCTION TESTS against the catalogue: the listing holds every
documented example of the library, and every listed test, run as a query
(`SELECT <call> AS x`) through the engine's entry, gives its listed result on
DuckDB. A test that needs a piece not installed yet follows the catalogue
walk's rule (test_catalogue_examples.REFUSED): it is asserted as the refusal
listed there, so the walk fails once the piece lands. So is a test that holds
for Trino only, and a test of an entry DuckDB has no form of, as the walk
asserts them."""

from show_support import answer
from test_catalogue_examples import (
    FAULTS,
    REFUSED,
    TRINO_ONLY_ARGUMENT,
    assert_documented,
    call_refusal,
    interval_matches,
    only_value,
    refused_with,
    translate,
    trino_only,
)

from catalogue_support import examples_of
from sql_support import duckdb_rows
from velmora._engine.datamodel.functions.registry import get_function_registry, get_global_function_registry
from velmora._engine.datamodel.functions.registry import is_function_public
from velmora._engine.shared.enums import DataTypeEnum as T
from velmora._engine.shared.enums import LanguageEnum as L


def registry_names():
    """Listed name -> registered name: operators are listed by their surface form."""
    names = {name: name for name, config in get_function_registry().get_all_functions().items()
             if is_function_public(config)}
    for key, op in get_global_function_registry().operators.items():
        if op.doc is not None and op.category is not None:
            names[op.display_name or key] = key
    return names


def test_every_listed_function_test_gives_its_listed_result_on_duckdb():
    rows = answer("SHOW FUNCTION TESTS")["entities"]
    names = registry_names()
    everything = dict(get_function_registry().get_all_functions().items()) | dict(
        get_global_function_registry().operators.items())
    documented = sorted((listed, example.call) for listed, key in names.items()
                        for example in examples_of(everything[key]))
    assert sorted((row["NAME"], row["COMMAND_CALL"]) for row in rows) == documented
    assert len(rows) > 300

    examples = {(key, example.call): example for key in names.values() for example in examples_of(everything[key])}
    failures = []
    for row in rows:
        entry, call = names[row["NAME"]], row["COMMAND_CALL"]
        out = (row["EXPECTED_OUTPUT"], T[row["EXPECTED_TYPE"]] if row["EXPECTED_TYPE"] else None, None)
        try:
            if (entry, call) in REFUSED:
                assert refused_with(call, L.DUCKDB) == REFUSED[(entry, call)]
                continue
            if trino_only(examples[(entry, call)]):
                assert refused_with(call, L.DUCKDB) == TRINO_ONLY_ARGUMENT[entry]
                continue
            if (code := call_refusal(entry, everything[entry], call, L.DUCKDB)) is not None:
                assert refused_with(call, L.DUCKDB) == code
                continue
            sql = translate(call, L.DUCKDB)
            if out[1] == T.INTERVAL:
                assert interval_matches(sql, out[0], duckdb_rows), f"{call}\n{sql}"
            else:
                assert_documented(only_value(duckdb_rows(sql)), out, f"{call}\n{sql}")
            assert (entry, call, "duckdb") not in FAULTS, "a listed fault passes now"
        except Exception as error:  # noqa: BLE001 - every failing test is reported at once
            if (entry, call, "duckdb") not in FAULTS:
                failures.append(f"{row['NAME']}: {call}: {type(error).__name__}: {error}")
    assert not failures, "\n".join(failures)
