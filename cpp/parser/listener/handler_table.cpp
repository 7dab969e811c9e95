#include "parser/listener/handler_table.hpp"

#include "shared/exceptions.hpp"

namespace velmora {

namespace {

void claim(RuleHandler& slot, std::string_view rule, std::string_view direction, RuleHandler handler) {
    if (slot != nullptr && slot != handler) {
        throw ApplicationException("LISTENER-HANDLER-TWICE", "Two " + std::string(direction) +
                                                                  " handlers for the rule " + std::string(rule));
    }
    slot = handler;
}

}  // namespace

void ListenerHandlerTable::add_enter(std::string_view rule, RuleHandler handler) {
    claim(entries_[std::string(rule)].enter, rule, "enter", handler);
}

void ListenerHandlerTable::add_exit(std::string_view rule, RuleHandler handler) {
    claim(entries_[std::string(rule)].exit, rule, "exit", handler);
}

void ListenerHandlerTable::replace_enter(std::string_view rule, RuleHandler handler) {
    entries_[std::string(rule)].enter = handler;
}

void ListenerHandlerTable::replace_exit(std::string_view rule, RuleHandler handler) {
    entries_[std::string(rule)].exit = handler;
}

RuleHandler ListenerHandlerTable::enter(std::string_view rule) const {
    auto it = entries_.find(rule);
    return it == entries_.end() ? nullptr : it->second.enter;
}

RuleHandler ListenerHandlerTable::exit(std::string_view rule) const {
    auto it = entries_.find(rule);
    return it == entries_.end() ? nullptr : it->second.exit;
}

const ListenerHandlerTable::Entry* ListenerHandlerTable::find(std::string_view rule) const {
    auto it = entries_.find(rule);
    return it == entries_.end() ? nullptr : &it->second;
}

bool ListenerHandlerTable::handles(std::string_view rule) const {
    auto it = entries_.find(rule);
    return it != entries_.end() && (it->second.enter != nullptr || it->second.exit != nullptr);
}

}  // namespace velmora
