// The interpreter-side parse tree, read once into node records shaped as the
// native parser writes them. Rule contexts keep their class name without
// "Context", their start and stop tokens, the source slice between them and
// the values of their grammar accessors and labels; tokens and error leaves
// keep their token's position and text.
#include <unordered_map>

#include "bindings/parser_trees.hpp"
#include "parser/tree/native_adapter.hpp"
#include "shared/errors.hpp"

namespace velmora::bindings {

namespace {

struct Visit {
    py::object node;
    uint32_t parent;
};

std::optional<TokenPosition> position_of(const py::object& token) {
    if (token.is_none()) return std::nullopt;
    return TokenPosition{token.attr("line").cast<int32_t>(), token.attr("column").cast<int32_t>()};
}

std::string hex_id(const py::handle& o) {
    char buf[2 + 2 * sizeof(void*) + 1];
    std::snprintf(buf, sizeof buf, "0x%lx", reinterpret_cast<unsigned long>(o.ptr()));
    return buf;
}

std::string class_key(const py::handle& node) {
    std::string name = py::str(py::type::of(node).attr("__name__")).cast<std::string>();
    if (name.size() > 7 && name.ends_with("Context")) name.resize(name.size() - 7);
    return name;
}

// The host's generated names escape its reserved words with a trailing "_"
// ("in_", "with_") and name the holder of a list label's last element "_x"
// where the C++ contexts have "xContext"; the C++ side writes the token NULL
// as NULL_. The native tables use the C++ names.
py::object host_member(const py::handle& node, std::string_view name) {
    std::string plain(name);
    if (py::hasattr(node, plain.c_str())) return node.attr(plain.c_str());
    std::string escaped = plain + "_";
    if (py::hasattr(node, escaped.c_str())) return node.attr(escaped.c_str());
    if (name.size() > 1 && name.ends_with('_')) {
        std::string unescaped(name.substr(0, name.size() - 1));
        if (py::hasattr(node, unescaped.c_str())) return node.attr(unescaped.c_str());
    }
    constexpr std::string_view kContext = "Context";
    if (name.size() > kContext.size() && name.ends_with(kContext)) {
        std::string holder = "_" + std::string(name.substr(0, name.size() - kContext.size()));
        if (py::hasattr(node, holder.c_str())) return node.attr(holder.c_str());
    }
    return py::none();
}

}  // namespace

std::shared_ptr<ParseTree> convert_runtime_tree(py::handle root, py::handle text) {
    py::module_ tree_module = py::module_::import("antlr4.tree.Tree");
    py::object terminal_type = tree_module.attr("TerminalNode");
    py::object error_type = tree_module.attr("ErrorNode");
    py::str source = py::reinterpret_borrow<py::str>(text);
    const auto source_length = static_cast<int64_t>(py::len(source));

    ParseTreeBuilder builder;
    auto texts = std::make_unique<StoredTexts>();
    std::vector<py::object> nodes;
    std::vector<uint32_t> parents;
    std::unordered_map<PyObject*, uint32_t> index_of;

    // Pre-order, as the native records are listed.
    std::vector<Visit> stack{{py::reinterpret_borrow<py::object>(root), kNoNode}};
    while (!stack.empty()) {
        Visit visit = std::move(stack.back());
        stack.pop_back();
        const py::object& node = visit.node;
        const bool is_error = py::isinstance(node, error_type);
        const bool is_leaf = is_error || py::isinstance(node, terminal_type);
        const NodeKind kind = is_error ? NodeKind::Error : is_leaf ? NodeKind::Terminal : NodeKind::Rule;
        const uint32_t i = builder.add(kind, hex_id(node), is_error ? "Error" : is_leaf ? "Terminal" : class_key(node));
        index_of.emplace(node.ptr(), i);
        nodes.push_back(node);
        parents.push_back(visit.parent);
        texts->texts.emplace_back();
        texts->input_streams.emplace_back();
        if (visit.parent != kNoNode) builder.add_child(visit.parent, i);
        if (is_leaf) {
            py::object symbol = node.attr("symbol");
            std::string leaf_text = node.attr("getText")().cast<std::string>();
            std::optional<TokenPosition> at = position_of(symbol);
            std::optional<TokenPosition> end = at;
            if (at) end->column = terminal_stop_column(at->column, leaf_text);
            builder.set_positions(i, at, end);
            builder.set_rule_index(i, symbol.is_none() ? 0 : symbol.attr("type").cast<int32_t>());
            texts->texts.back() = std::move(leaf_text);
            continue;
        }
        // Token and error records carry no parent link; rule records do.
        if (visit.parent != kNoNode) builder.set_parent(i, visit.parent);
        py::object start = node.attr("start");
        py::object stop = node.attr("stop");
        builder.set_positions(i, position_of(start), position_of(stop));
        builder.set_rule_index(i, node.attr("getRuleIndex")().cast<int32_t>());
        if (!start.is_none() && !stop.is_none()) {
            const int64_t first = start.attr("start").cast<int64_t>();
            const int64_t last = stop.attr("stop").cast<int64_t>();
            if (first >= 0 && last >= first && last < source_length)
                texts->input_streams.back() = source[py::slice(first, last + 1, 1)].cast<std::string>();
        }
        py::object children = node.attr("children");
        if (children.is_none()) continue;
        py::list child_list(children);
        for (size_t k = child_list.size(); k-- > 0;) stack.push_back(Visit{child_list[k], i});
    }

    const auto count = static_cast<uint32_t>(nodes.size());
    auto index = [&](const py::handle& o) {
        auto it = index_of.find(o.ptr());
        return it == index_of.end() ? kNoNode : it->second;
    };
    std::vector<std::vector<uint32_t>> children(count);
    for (uint32_t i = 1; i < count; ++i)
        if (parents[i] != kNoNode) children[parents[i]].push_back(i);
    // A rule's text is its leaves' texts, children first.
    for (uint32_t i = count; i-- > 0;) {
        if (py::isinstance(nodes[i], terminal_type)) continue;
        std::string joined;
        for (uint32_t c : children[i]) joined += texts->texts[c];
        texts->texts[i] = std::move(joined);
    }

    for (uint32_t i = 0; i < count; ++i) {
        const py::object& node = nodes[i];
        if (py::isinstance(node, terminal_type)) continue;
        for (const GrammarMember& member : grammar_members(class_key(node))) {
            ParseTreeBuilder::MemberSpec spec;
            spec.name = std::string(member.name);
            spec.source = member.source;
            spec.is_vector = member.is_vector;
            spec.is_terminal = member.is_terminal;
            py::object value = host_member(node, member.name);
            if (member.source == MemberSource::Accessor) {
                if (value.is_none()) continue;
                value = value();
            }
            if (value.is_none()) continue;
            if (member.source == MemberSource::Label && member.is_terminal) {
                // A token label holds the token: its node is the leaf child holding it.
                for (uint32_t c : children[i]) {
                    py::object child = nodes[c];
                    if (py::isinstance(child, terminal_type) && py::object(child.attr("symbol")).is(value)) {
                        spec.targets.push_back(c);
                        break;
                    }
                }
            } else if (py::isinstance<py::list>(value)) {
                for (py::handle item : value)
                    if (uint32_t t = index(item); t != kNoNode) spec.targets.push_back(t);
                if (spec.targets.empty()) continue;
            } else if (uint32_t t = index(value); t != kNoNode) {
                spec.targets.push_back(t);
            } else {
                continue;
            }
            builder.add_member(i, std::move(spec));
        }
    }
    return builder.build(std::move(texts), count == 0 ? kNoNode : 0);
}

}  // namespace velmora::bindings
