/*
 * Builds two maps from class key to member names, one from the labels and one from the accessors
 * in context_classes(), with a shared template that is told which span to read. Each map is built
 * on its first request and then reused.
 */
#include "native_syntax/ast_builder/context_name_tables.hpp"

#include "native_syntax/ast_builder/context_classes.hpp"

namespace velmora::native_syntax {

namespace {

template <typename Members>
ContextNameTable build_table(Members members_of) {
    ContextNameTable table;
    for (const ContextClass& cls : context_classes()) {
        const auto members = members_of(cls);
        // Skipped before the lookup below, since operator[] would create an empty entry.
        if (members.empty()) continue;
        std::vector<std::string>& names = table[std::string(cls.key)];
        for (const ContextMember& member : members) names.emplace_back(member.name);
    }
    return table;
}

}  // namespace

const ContextNameTable& contextAttributeNames() {
    static const ContextNameTable table = build_table([](const ContextClass& cls) { return cls.labels; });
    return table;
}

const ContextNameTable& contextMethodNames() {
    static const ContextNameTable table = build_table([](const ContextClass& cls) { return cls.accessors; });
    return table;
}

}  // namespace velmora::native_syntax
