// The node records of a parse result. Records are computed on demand from the
// parse's compact data; a record that is assigned to is kept whole from then
// on. Like RecordList, the table has value semantics, and a reference to one
// of its records (`share`) keeps the storage alive and sees later changes.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "native_syntax/ast_builder/parse_records.hpp"
#include "native_syntax/ast_builder/parse_tree_data.hpp"

namespace velmora::native_syntax {

class NodeTable {
    struct Storage;

public:
    // One record of a table, read field by field.
    class Ref {
    public:
        Ref(std::shared_ptr<Storage> storage, size_t index) : storage_(std::move(storage)), index_(index) {}

        // The record whole, and the record made writable (kept whole from then on).
        ASTNode record() const;
        ASTNode& change();
        // The record when it has been changed, else null: then read it from tree().
        const ASTNode* changed() const;
        const ParseTreeData& tree() const { return *storage_->tree; }
        uint32_t index() const { return static_cast<uint32_t>(index_); }

    private:
        std::shared_ptr<Storage> storage_;
        size_t index_;
    };

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ASTNode;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ASTNode;

        const_iterator(const NodeTable* table, size_t index) : table_(table), index_(index) {}
        ASTNode operator*() const { return (*table_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const NodeTable* table_;
        size_t index_;
    };

    NodeTable();
    explicit NodeTable(std::vector<ASTNode> records);
    explicit NodeTable(std::shared_ptr<const ParseTreeData> tree);
    NodeTable(const NodeTable& other);
    NodeTable(NodeTable&& other) noexcept;
    // Assignment gives the table new storage; references to the old records keep theirs.
    NodeTable& operator=(const NodeTable& other);
    NodeTable& operator=(NodeTable&& other) noexcept;

    size_t size() const { return storage_->size; }
    bool empty() const { return storage_->size == 0; }
    ASTNode operator[](size_t i) const { return share(i).record(); }
    ASTNode front() const { return (*this)[0]; }
    ASTNode back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    Ref share(size_t i) const { return Ref(storage_, i); }
    // The same, as one object per record for as long as anyone holds it, so
    // that two reads of a record give the same object. Not for use by two
    // threads at once.
    std::shared_ptr<Ref> shared_ref(size_t i) const;
    // The compact parse behind the records, or null for assigned records.
    // Records changed through the table keep their changes to themselves.
    std::shared_ptr<const ParseTreeData> tree() const { return storage_->tree; }

    // A record standing alone, as an interpreter constructs one.
    static Ref standalone();

private:
    struct Storage {
        std::shared_ptr<const ParseTreeData> tree;  // null for a table of assigned records
        size_t size = 0;
        std::vector<std::unique_ptr<ASTNode>> changed;  // empty until a record is assigned to
        std::vector<std::weak_ptr<Ref>> handed_out;     // see shared_ref
    };

    static std::shared_ptr<Storage> copy_of(const Storage& storage);

    std::shared_ptr<Storage> storage_;
};

}  // namespace velmora::native_syntax
