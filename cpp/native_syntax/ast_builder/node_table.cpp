/*
 * Reads a node record from its own slot once it has been changed, and otherwise computes it afresh
 * from the compact parse data. Copying a table duplicates the changed records but shares the
 * read-only tree. A Ref co-owns the storage, so it sees later changes and can outlive its table.
 */
#include "native_syntax/ast_builder/node_table.hpp"

#include <utility>

namespace velmora::native_syntax {

ASTNode NodeTable::Ref::record() const {
    if (const ASTNode* record = changed()) return *record;
    return storage_->tree->record(index());
}

const ASTNode* NodeTable::Ref::changed() const {
    return storage_->changed.empty() ? nullptr : storage_->changed[index_].get();
}

ASTNode& NodeTable::Ref::change() {
    Storage& storage = *storage_;
    // The slots come with the first change, so an empty vector means that nothing was changed and
    // a table that is only read pays nothing.
    if (storage.changed.empty()) storage.changed.resize(storage.size);
    std::unique_ptr<ASTNode>& slot = storage.changed[index_];
    if (slot == nullptr) slot = std::make_unique<ASTNode>(storage.tree->record(index()));
    return *slot;
}

NodeTable::NodeTable() : storage_(std::make_shared<Storage>()) {}

NodeTable::NodeTable(std::vector<ASTNode> records) : storage_(std::make_shared<Storage>()) {
    storage_->size = records.size();
    storage_->changed.reserve(records.size());
    for (ASTNode& record : records) storage_->changed.push_back(std::make_unique<ASTNode>(std::move(record)));
}

NodeTable::NodeTable(std::shared_ptr<const ParseTreeData> tree) : storage_(std::make_shared<Storage>()) {
    // Must come before the move, which leaves `tree` null.
    storage_->size = tree->size();
    storage_->tree = std::move(tree);
}

std::shared_ptr<NodeTable::Storage> NodeTable::copy_of(const Storage& storage) {
    auto copy = std::make_shared<Storage>();
    copy->tree = storage.tree;  // read-only: shared, not copied
    copy->size = storage.size;
    copy->changed.reserve(storage.changed.size());
    for (const auto& record : storage.changed) {
        copy->changed.push_back(record ? std::make_unique<ASTNode>(*record) : nullptr);
    }
    return copy;
}

NodeTable::NodeTable(const NodeTable& other) : storage_(copy_of(*other.storage_)) {}

// The source is left with fresh empty storage, not null, because size() and tree() dereference the
// pointer unchecked.
NodeTable::NodeTable(NodeTable&& other) noexcept
    : storage_(std::exchange(other.storage_, std::make_shared<Storage>())) {}

NodeTable& NodeTable::operator=(const NodeTable& other) {
    if (this != &other) storage_ = copy_of(*other.storage_);
    return *this;
}

NodeTable& NodeTable::operator=(NodeTable&& other) noexcept {
    if (this != &other) storage_ = std::exchange(other.storage_, std::make_shared<Storage>());
    return *this;
}

std::shared_ptr<NodeTable::Ref> NodeTable::shared_ref(size_t i) const {
    Storage& storage = *storage_;
    if (storage.handed_out.empty()) storage.handed_out.resize(storage.size);
    if (auto held = storage.handed_out[i].lock()) return held;
    auto made = std::make_shared<Ref>(storage_, i);
    // Held weakly: a Ref owns the storage, so a strong pointer here would form a cycle that is
    // never freed.
    storage.handed_out[i] = made;
    return made;
}

// The temporary table dies here; the Ref keeps its storage alive.
NodeTable::Ref NodeTable::standalone() { return NodeTable(std::vector<ASTNode>(1)).share(0); }

}  // namespace velmora::native_syntax
