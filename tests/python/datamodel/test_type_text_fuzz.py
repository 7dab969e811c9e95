"""Random type texts, generated and damaged, with fixed seeds: each reads back as the type
it stands for or is refused as unreadable (tests/fuzz/fuzz.py runs more)."""

import pytest

import type_text_fuzz


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_type_texts_read_back_or_are_refused(seed):
    read, refused = type_text_fuzz.run(seed, 1000)
    # Damaged texts come out both ways, so both paths ran.
    assert read > 50 and refused > 50
