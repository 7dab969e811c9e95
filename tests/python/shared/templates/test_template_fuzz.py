"""Random templates of the supported subset render as Jinja2 renders them, or
fail with an error of the same kind. Fixed seeds, small templates, a few
thousand cases; tests/fuzz/fuzz_templates.py runs many more, and larger."""

import pytest

import template_fuzz

CHUNK = 500


# Jinja2 warns about some generated constant subscripts while compiling them.
@pytest.mark.filterwarnings("ignore::SyntaxWarning")
@pytest.mark.parametrize("first", range(0, 2500, CHUNK))
def test_random_templates_render_as_jinja2(first):
    mismatches = [m for seed in range(first, first + CHUNK) if (m := template_fuzz.check_seed(seed, size=12))]
    assert not mismatches, "\n".join(mismatches[:5])
