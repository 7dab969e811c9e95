"""The module native_syntax as the interpreter sees it: its import, its record
classes and their fields, and the views that a parse result hands out."""
import gc
import importlib
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

from native_syntax_support import LIBRARY_DIR, native_syntax, parse

RECORD_FIELDS = {
    "ASTNode": {
        "hash": "", "class_name": "", "path": [], "value": "", "method_values": {}, "attribute_values": {},
        "method_is_vector": {}, "method_is_terminal": {}, "attribute_is_vector": {}, "attribute_is_terminal": {},
        "parent": "", "children_order": [], "start_line": 0, "start_column": 0, "stop_line": 0, "stop_column": 0,
        "rule_index": 0, "child_count": 0, "input_stream": "",
    },
    "ParseError": {
        "code": "", "message": "", "line": 0, "column": 0, "start_index": -1, "stop_index": -1,
        "offending_symbol": "", "expected_tokens": "", "rule_stack": "",
    },
    "HiddenToken": {"type": 0, "text": "", "line": 0, "column": 0, "start_index": 0, "stop_index": 0, "channel": 0},
    "ParseResult": {"nodes": [], "warnings": [], "errors": [], "hidden_tokens": [], "trace_output": ""},
}


def test_compiled_time_and_classes():
    assert re.fullmatch(r"(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3]\d \d{4} \d\d:\d\d:\d\d",
                        native_syntax.__compiled__)
    assert native_syntax.__doc__ is None
    names = [name for name in vars(native_syntax) if not name.startswith("__")]
    assert names == ["ASTNode", "ParseError", "HiddenToken", "ParseResult", "ASTBuilder"]


@pytest.mark.parametrize("class_name", RECORD_FIELDS)
def test_new_records_hold_initial_values_in_declaration_order(class_name):
    cls = getattr(native_syntax, class_name)
    record = cls()
    declared = [name for name in vars(cls) if not name.startswith("_")]
    assert declared == list(RECORD_FIELDS[class_name])
    assert {name: getattr(record, name) for name in declared} == RECORD_FIELDS[class_name]


def test_builder_has_only_parse():
    assert [name for name in vars(native_syntax.ASTBuilder) if not name.startswith("_")] == ["parse"]
    assert native_syntax.ASTBuilder.parse.__doc__.rstrip().endswith(
        "Parse input string using specified grammar rule, optionally with tracing and error recovery")


def test_fields_read_as_copies_and_assign_by_conversion():
    node = native_syntax.ASTNode()
    node.path = ["0x1", "0x2"]
    path = node.path
    path.append("0x3")
    assert node.path == ["0x1", "0x2"]

    node.method_values = {"b": "[]", "a": "[]", "C": "[]"}
    node.attribute_is_vector = {"z": True, "_": False}
    assert list(node.method_values) == ["C", "a", "b"]
    assert list(node.attribute_is_vector) == ["_", "z"]

    node.rule_index = -2**31
    assert node.rule_index == -2**31
    for bad in [2**31, "1", None]:
        with pytest.raises(TypeError):
            node.rule_index = bad
    assert node.rule_index == -2**31
    with pytest.raises(TypeError):
        node.path = ["0x1", 2]
    assert node.path == ["0x1", "0x2"]
    node.value = "é"
    assert node.value == "é"


def test_result_lists_are_views_of_the_records_inside_the_result():
    result = parse("SELECT 1")
    result.nodes[0].value = "changed"
    assert result.nodes[0].value == "changed"
    result.errors = [native_syntax.ParseError()]
    result.errors[0].code = "X"
    assert result.errors[0].code == "X"
    with pytest.raises(TypeError):
        result.nodes = [native_syntax.ParseError()]


def test_views_stay_valid_after_the_result_and_its_lists_go():
    result = parse("SELECT 1")
    root, last = result.nodes[0], result.nodes[-1]
    result.nodes = [native_syntax.ASTNode()]
    assert root.class_name == "SingleStatement"
    assert result.nodes[0].class_name == ""
    del result
    gc.collect()
    assert last.value == "<EOF>"
    assert last.path[0] == root.hash


def test_assigned_records_are_copies():
    node = native_syntax.ASTNode()
    node.value = "A"
    result = native_syntax.ParseResult()
    result.nodes = [node]
    node.value = "B"
    assert result.nodes[0].value == "A"


def test_parse_arguments():
    builder = native_syntax.ASTBuilder()
    result = builder.parse(input="1", rule="expression", trace=None, error_recovery=0)
    assert result.nodes[0].class_name == "Expression"
    assert result.trace_output == ""
    for bad in [dict(input=1), dict(input="1", rule=None), dict(input="1", unknown=True)]:
        with pytest.raises(TypeError):
            builder.parse(**bad)


def test_second_import_gives_back_the_same_module():
    module = sys.modules.pop("native_syntax")
    try:
        assert importlib.import_module("native_syntax") is module
    finally:
        sys.modules["native_syntax"] = module


def _other_interpreter():
    """The newest interpreter of another minor version than this one, if the machine has one."""
    candidates = list(Path.home().glob(".pyenv/versions/3.*/bin/python3"))
    candidates += [Path(p) for p in (shutil.which("python3.11"), shutil.which("python3.12")) if p]
    found = []
    for candidate in candidates:
        probe = subprocess.run([str(candidate), "-c", "import sys; print(*sys.version_info[:2])"],
                               capture_output=True, text=True)
        version = tuple(int(part) for part in probe.stdout.split())
        if len(version) == 2 and version >= (3, 8) and version != sys.version_info[:2]:
            found.append((version, candidate))
    return max(found)[1] if found else None


def test_import_under_another_interpreter_version_fails():
    interpreter = _other_interpreter()
    if interpreter is None:
        pytest.skip("no interpreter of another version on this machine")
    module_file = next(LIBRARY_DIR.glob("native_syntax.*.so"))
    script = (
        "import importlib.util, sys\n"
        f"spec = importlib.util.spec_from_file_location('native_syntax', {str(module_file)!r})\n"
        "try:\n"
        "    importlib.util.module_from_spec(spec)\n"
        "except ImportError as e:\n"
        "    print(e)\n"
        "    print(sys.version)\n"
    )
    output = subprocess.run([str(interpreter), "-c", script], capture_output=True, text=True).stdout
    message, version = output.split("\n", 1)
    compiled = f"{sys.version_info[0]}.{sys.version_info[1]}"
    assert message == (f"Python version mismatch: module was compiled for Python {compiled}, "
                       f"but the interpreter version is incompatible: {version.rstrip()}.")
