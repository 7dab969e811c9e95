"""The native query-text utilities agree with the step-by-step transcription with `re`
on random texts made of the pieces every step reacts to."""

import pytest

import query_text_reference as reference
from velmora._engine.components.parser import utils

FUNCTIONS = ["clean_query", "strip_sql_comments", "remove_unnecessary_parentheses", "remove_enclosing_parentheses"]


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_random_texts_match_the_transcription(seed):
    for text in reference.random_texts(seed, 1000):
        for name in FUNCTIONS:
            assert getattr(utils, name)(text) == getattr(reference, name)(text), (name, text)
