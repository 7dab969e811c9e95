/*
 * Finds the table entry of a parse tree node by its dynamic type, through a hash index built from
 * context_classes() on the first lookup, and finds a member within an entry by scanning its names
 * in order.
 */
#include "native_syntax/ast_builder/context_classes.hpp"

#include <typeindex>
#include <unordered_map>

#include "antlr4-runtime.h"

namespace velmora::native_syntax {

namespace {

using ClassIndex = std::unordered_map<std::type_index, const ContextClass*>;

ClassIndex build_class_index() {
    ClassIndex index;
    // The index stores pointers into the table, so its entries must stay in place.
    for (const ContextClass& cls : context_classes()) index.emplace(*cls.type, &cls);
    return index;
}

}  // namespace

const ContextClass* find_context_class(const antlr4::tree::ParseTree& node) {
    static const ClassIndex index = build_class_index();
    auto it = index.find(std::type_index(typeid(node)));
    return it == index.end() ? nullptr : it->second;
}

const ContextMember* find_member(std::span<const ContextMember> members, std::string_view name) {
    for (const ContextMember& member : members) {
        if (member.name == name) return &member;
    }
    return nullptr;
}

}  // namespace velmora::native_syntax
