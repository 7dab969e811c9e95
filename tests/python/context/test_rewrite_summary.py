import sys
import types

from velmora._engine.shared import context_state as cs

REGISTRY = "velmora._engine.components.registry.functions"


def test_parameter_order_asks_the_function_registry_module(monkeypatch):
    # Without the registry module the order is ascending.
    assert cs._get_param_order_for_function("F", ["c", "a", "b"]) == ["a", "b", "c"]
    fake = types.ModuleType(REGISTRY)
    fake.get_function_positions = lambda name: ["b", "a"] if name == "F" else 1 / 0
    monkeypatch.setitem(sys.modules, REGISTRY, fake)
    assert cs._get_param_order_for_function("F", ["c", "a", "b"]) == ["b", "a", "c"]
    assert cs._get_param_order_for_function("G", ["c", "a", "b"]) == ["a", "b", "c"]


def test_feature_lines_and_summaries_from_the_host():
    feature = {
        "function": "F",
        "feature_type": "BIGINT",
        "params": {"x": {"kind": "LITERAL", "value": 1.0, "type": "DOUBLE"}},
    }
    assert cs._format_feature_for_txt("N", feature, prefix="  ") == [
        "  N : BIGINT := F(",
        "      x = LITERAL[1.0, DOUBLE]",
        "  )",
    ]
    assert cs._format_expr_for_txt({"kind": "IDENTIFIER", "value": "A", "type": "INT"}, indent=1) == "  IDENTIFIER[A, INT]"
    steps = [{"step_name": "s", "has_changes": True, "added": ["N"], "removed": [], "final_features": {"N": feature}}]
    assert cs._generate_rewrite_summary_json(steps) == {
        "steps": [
            {
                "step_name": "s",
                "has_changes": True,
                "added": {"N": feature},
                "removed": [],
                "modified": {},
                "is_starting_point": True,
            }
        ],
        "final_state": {"feature_count": 1, "features": {"N": feature}},
    }
    assert cs._process_local_features_for_summary({"query_sql": "x"}, {}, "default") == ([], None)
