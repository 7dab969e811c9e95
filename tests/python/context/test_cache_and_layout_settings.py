import pytest

from velmora._engine.shared import cache
from velmora._engine.shared.layout_settings import FORMAT_BEFORE_EXEC, FormatBeforeExecSettings


def test_wrapper_presents_the_wrapped_function():
    def listing(a, b=None):
        """Doc."""
        return [a, b]

    listing.tag = "t"
    wrapped = cache.cached_function(300)(listing)
    assert wrapped.__name__ == "listing" and wrapped.__doc__ == "Doc."
    assert wrapped.__qualname__ == listing.__qualname__ and wrapped.__module__ == listing.__module__
    assert wrapped.__wrapped__ is listing and wrapped.tag == "t"


def test_hits_return_the_stored_object_and_keys_follow_the_arguments():
    calls = []

    @cache.cached_function(ttl_seconds=300)
    def build_listing_for_keys(*args, **kwargs):
        calls.append((args, kwargs))
        return {"rows": list(args)}

    first = build_listing_for_keys(1, x=1, y=2)
    again = build_listing_for_keys(1, y=2, x=1)  # keyword order does not matter
    assert again is first
    first["rows"].append("changed")
    assert build_listing_for_keys(1, x=1, y=2)["rows"] == [1, "changed"]
    # The same value by position and by name makes two keys.
    build_listing_for_keys(x=1)
    build_listing_for_keys(1)
    assert len(calls) == 3
    # Unhashable arguments are fine: the key hashes their printed form.
    build_listing_for_keys([1], {"a": []})
    assert build_listing_for_keys([1], {"a": []}) == {"rows": [[1], {"a": []}]}
    assert len(calls) == 4


def test_none_is_cached_and_failures_are_not():
    calls = []

    @cache.cached_function()
    def fetch_none_or_fail(fail):
        calls.append(fail)
        if fail:
            raise LookupError("down")
        return None

    assert fetch_none_or_fail(False) is None and fetch_none_or_fail(False) is None
    for _ in range(2):
        with pytest.raises(LookupError):
            fetch_none_or_fail(True)
    assert calls == [False, True, True]


def test_functions_with_the_same_name_share_an_entry():
    def make(result):
        def same_named_listing():
            return result

        return cache.cached_function()(same_named_listing)

    assert make("first")() == "first"
    assert make("second")() == "first"


@pytest.mark.parametrize("ttl", [1.5, "300", None, True])
def test_ttl_must_be_a_whole_number(ttl):
    with pytest.raises(TypeError):
        cache.cached_function(ttl)
    with pytest.raises(TypeError):
        cache._cached_function_decorator(len, ttl)


def test_format_settings_defaults_and_type_checks():
    assert FORMAT_BEFORE_EXEC is __import__(
        "velmora._engine.shared.layout_settings", fromlist=["x"]
    ).FORMAT_BEFORE_EXEC
    fresh = FormatBeforeExecSettings()
    assert (fresh.enabled, fresh.width, fresh.escaped, fresh.logging, fresh.fix) == (False, 80, False, False, False)
    s = FormatBeforeExecSettings(True, 100, fix=True)
    assert (s.enabled, s.width, s.escaped, s.fix) == (True, 100, False, True)
    for width in (0, -5):
        s.width = width
        assert s.width == width
    for field in ("enabled", "escaped", "logging", "fix"):
        for bad in (1, "yes", None):
            with pytest.raises(TypeError, match="bool"):
                setattr(s, field, bad)
        with pytest.raises(TypeError, match="bool"):
            FormatBeforeExecSettings(**{field: 1})
    assert s.enabled is True and s.fix is True
    for bad in (1.0, "80", True):
        with pytest.raises(TypeError, match="int"):
            s.width = bad
    assert s.width == -5
