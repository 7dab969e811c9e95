"""Text-level operations on query text: the cleanup that gives the parser its
text, and the quote, comment and parenthesis helpers other modules use."""

from velmora._engine._core import parser_utils as _impl

clean_query = _impl.clean_query
remove_quotes = _impl.remove_quotes
strip_sql_comments = _impl.strip_sql_comments
find_matching_paren = _impl.find_matching_paren
xml_encode = _impl.xml_encode
remove_enclosing_parentheses = _impl.remove_enclosing_parentheses
remove_unnecessary_parentheses = _impl.remove_unnecessary_parentheses
_preceded_by_keyword = _impl._preceded_by_keyword
_preserve_function_content = _impl._preserve_function_content
_preserve_content = _impl._preserve_content
_feature_name_enclose = _impl._feature_name_enclose
