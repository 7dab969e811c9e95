#include "parser/listener/debug_listener.hpp"

#include <random>

#include "shared/list_utils.hpp"
#include "shared/printed.hpp"
#include "shared/sql_text.hpp"

namespace velmora {

namespace {

std::string field(std::string_view name, std::string_view value) {
    return "\n" + std::string(name) + "=\"" + std::string(value) + "\"";
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += '.';
        out += p;
    }
    return out;
}

// The node's accessors (or labels), each with the ids of its nodes.
Value member_map(const ParseNode& node, MemberSource source) {
    Value out = Value::dict();
    const ParseTree& tree = node.tree();
    const ParseTree::Member* members = tree.members_begin(node.index());
    const uint32_t count = tree.data(node.index()).members_count;
    for (uint32_t i = 0; i < count; ++i) {
        if (members[i].source != source) continue;
        Value ids = Value::list();
        for (const ParseNode& target : node.member(tree.name(members[i].name)).nodes) ids.items().push_back(Value(target.id()));
        out.as_dict().set(Value(tree.name(members[i].name)), ids);
    }
    return out;
}

std::string encoded(std::string_view text) { return xml_encode(text); }

std::string position_part(const std::optional<TokenPosition>& p, bool line) {
    if (!p) return "";
    return std::to_string(line ? p->line : p->column);
}

}  // namespace

int64_t terminal_text_hash(std::string_view text) {
    static const uint64_t salt = std::random_device{}() * 0x9E3779B97F4A7C15ULL + std::random_device{}();
    uint64_t h = salt ^ 1469598103934665603ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return static_cast<int64_t>(h);
}

DebugListener::DebugListener(DebugSink& sink, std::shared_ptr<const ParseScopes> scopes)
    : sink_(sink), scopes_(scopes ? std::move(scopes) : default_parse_scopes()) {}

void DebugListener::enterEveryRule(const ParseNode& ctx) {
    const ParseNode node = ctx.as_record();
    const std::string& id = node.id();
    global_path.push_back(id);
    const std::string class_name(node.class_name());
    Value path_values = Value::list();
    for (const auto& p : global_path) path_values.items().push_back(Value(p));
    std::vector<std::string> local_path;
    const Value unique = deduplicate_preserve_order(path_values);
    for (const Value& v : unique.items()) local_path.push_back(v.as_str());
    const std::string value = encoded(node.text());
    ParseNode parent_node = node.parent();
    const std::string parent = parent_node ? parent_node.id() : std::string();
    Value methods = member_map(node, MemberSource::Accessor);
    Value attributes = member_map(node, MemberSource::Label);
    Value children = Value::dict();
    for (const ParseNode& child : node.children()) {
        if (child.is_terminal_child() || child.is_error_child()) continue;
        children.as_dict().set(Value(child.id()), Value::tuple(ValueList{Value(encoded(child.text())), Value(std::string(child.class_name()))}));
    }
    std::vector<std::string> path = node.path();
    Value path_list = Value::list();
    for (const auto& p : path) path_list.items().push_back(Value(p));
    Value local_list = Value::list();
    for (const auto& p : local_path) local_list.items().push_back(Value(p));
    global_nodes.items().push_back(make_dict({{"len", Value(static_cast<int64_t>(global_nodes.items().size()))},
                                              {"hash", Value(id)},
                                              {"class_name", Value(class_name)},
                                              {"path", path_list},
                                              {"local_path", local_list},
                                              {"value", Value(value)},
                                              {"parent", Value(parent)}}));
    std::optional<TokenPosition> start = node.start();
    std::optional<TokenPosition> stop = node.stop();
    std::string text = "\n<Rule";
    text += field("hash", id);
    text += field("class_name", encoded(class_name));
    text += field("path", encoded(joined(path)));
    text += field("local_path", encoded(joined(local_path)));
    text += field("value", value);
    text += field("parent", encoded(parent));
    text += field("children", encoded(py_repr(children)));
    text += field("methods", encoded(py_repr(methods)));
    text += field("attributes", encoded(py_repr(attributes)));
    text += field("start_line", position_part(start, true));
    text += field("start_column", position_part(start, false));
    text += field("stop_line", position_part(stop, true));
    text += field("stop_column", position_part(stop, false));
    text += "\n>";
    write_log(text);
}

void DebugListener::exitEveryRule(const ParseNode&) {
    if (!global_path.empty()) global_path.pop_back();
    write_log("</Rule>\n");
}

void DebugListener::visitTerminal(const ParseNode& node) {
    const std::string text = node.text();
    ParseNode parent = node.parent();
    std::string out = "\n<Terminal";
    out += field("hash", "terminal_" + std::to_string(terminal_text_hash(text)));
    out += field("value", encoded(text));
    out += field("parent", encoded(parent ? parent.id() : std::string()));
    out += "\n>\n</Terminal>\n";
    write_log(out);
}

void DebugListener::visitErrorNode(const ParseNode& node) {
    write_log("<visitErrorNode>" + scopes_->get_text(node).value_or("None") + "</visitErrorNode>");
}

}  // namespace velmora
