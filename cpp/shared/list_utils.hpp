// List helpers shared by the engine. Each returns a new list and leaves its
// arguments unchanged; elements are carried over as they are (engine objects,
// lists and maps by reference). A list argument of another kind is a TypeError.
#pragma once

#include "shared/value.hpp"

namespace velmora {

// An empty map when `value` is None, otherwise {key: value}.
Value empty_dict_if_none(const Value& key, const Value& value);

// The element at `idx`, or `fallback` when `idx` is negative or past the end
// (no counting from the end).
Value get_item_at_idx(const Value& arr, int64_t idx, const Value& fallback = Value());

// First occurrence of each group of equal elements, in order. Elements must
// be hashable.
Value deduplicate_preserve_order(const Value& arr);

// First element for each distinct `value` text of identifier expressions
// (objects whose type is named "IdentifierExpr"). Any fault is reported as
// ApplicationException "IMPOSSIBLE-TO-DEDUPLICATE".
Value deduplicate_identifier_expr_preserve_order(const Value& arr);

Value remove_nones(const Value& arr);

// Nested lists replaced by their elements, at any depth up to
// kMaxNestingDepth (RecursionError beyond); tuples stay whole. A list that
// contains itself is a ValueError.
Value flatten_nested_array(const Value& arr);

// Maps merged in order: the last value wins, a key keeps its first position.
Value flatten_dicts(const Value& dict_list);

// Every element equal to `item_to_replace` replaced by all of `replacements`.
Value replace_item_by_items(const Value& lst, const Value& item_to_replace, const Value& replacements);

// Multiset difference: each text of `to_remove` cancels the earliest remaining
// equal text of `main`.
Value subtract_arrays_ordered(const Value& main, const Value& to_remove);

// The texts of `main` that occur nowhere in `to_remove`.
Value subtract_arrays_all(const Value& main, const Value& to_remove);

}  // namespace velmora
