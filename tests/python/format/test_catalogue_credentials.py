"""The connection entries of the catalogue, printed for anyone but their
author, never show the credentials they hold."""

from format_support import S

from velmora._engine.datamodel.expr_and_features.classes import Expression

from velmora._engine.components.translator.format import query_layout as q
from velmora._engine.components.translator.functions.olvex import source  # noqa: F401  (registers the entries)
from velmora._engine.datamodel.misc.QueryAttributes import QueryAttributes
from velmora._engine.shared.enums import QueryClauseEnum as QC
from velmora._engine.shared.enums import StylisticFormEnum as SF

E = Expression.Empty()
SECRETS = ("s3cret", "pa55", "eyJhbGci")


def test_connection_entries_mask_passwords_addresses_and_authorisation_headers(features):
    f = features
    f.feature("JDBC", "SOURCE_JDBC", {"dsn": S("postgresql://app:pa55@db:5432/x"), "timeout": E, "tables": S("t")},
              stylistic_form=SF.SPECIAL, query_clause=QC.WITH, declaration_order=1)  # fmt: skip
    f.feature("REDIS", "SOURCE_REDIS", {"uri": S("redis://cache:6379"), "username": S("app"), "password": S("s3cret"), "timeout": E,
                                       "key_patterns": E},
              stylistic_form=SF.SPECIAL, query_clause=QC.WITH, declaration_order=2)  # fmt: skip
    f.feature("API", "SOURCE_HTTP", {"uri": S("https://api.example"), "method": E, "path": E,
                                     "headers": S('{"Authorization": "Bearer eyJhbGci.x", "Accept": "json"}'),
                                     "query_params": E, "body": E, "timeout": E},
              stylistic_form=SF.SPECIAL, query_clause=QC.WITH, declaration_order=3)  # fmt: skip
    names = ["JDBC", "REDIS", "API"]
    stored = q.format_olvex(QueryAttributes(), f.lf, features_to_format=names, is_create=True, width=200)
    assert "SOURCE_JDBC(" in stored and "SOURCE_REDIS(" in stored and "SOURCE_HTTP(" in stored
    for secret in SECRETS:
        assert secret not in stored
    own = q.format_olvex(QueryAttributes(), f.lf, features_to_format=names, mask_credentials=False, width=200)
    for secret in SECRETS:
        assert secret in own
