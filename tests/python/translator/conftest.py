import pytest
from builder_support import ROADS, register_catalogue


@pytest.fixture(scope="session", autouse=True)
def catalogue():
    register_catalogue()


@pytest.fixture(params=ROADS, ids=["native", "interpreter"])
def parse(request):
    """Parses a query into its actions on one of the two roads."""
    return request.param

