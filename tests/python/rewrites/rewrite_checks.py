"""Reading a container back in plain terms, for the rewrite tests."""

from fetch_support import built


def plain(expr):
    """An identifier as its name, an array as the list of its items, the
    empty expression as None, any other literal as its value."""
    if expr.is_identifier():
        return expr.get_value()
    if expr.is_array():
        return [plain(e) for e in expr.get_inner_exprs()]
    if expr.is_empty():
        return None
    return expr.get_value()


def shape(lf, name):
    """(function, {parameter: plain value}) of the feature `name`."""
    feature = lf[name]
    return feature.function, {key: plain(value) for key, value in feature.params.items()}


def container(query):
    """The features the query's last statement builds."""
    return built(query)[0]
