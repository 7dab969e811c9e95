// The records of one parse: node records of the flattened tree, syntax errors
// and grammar diagnostics, and the tokens off the default channel. They are
// plain data, copied member by member; nothing in them points into the tree.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::native_syntax {

// One node of the flattened parse tree: a rule context, a token leaf
// ("Terminal") or an error leaf ("Error"). Nodes name each other by id
// (`hash`): `parent`, `children_order`, `path` and the JSON arrays of label
// and accessor values hold ids.
struct ASTNode {
    std::string hash;
    std::string class_name;
    std::string value;
    std::vector<std::string> path;
    std::string parent;
    std::vector<std::string> children_order;
    std::map<std::string, bool> method_is_vector;
    std::map<std::string, bool> method_is_terminal;
    std::map<std::string, bool> attribute_is_vector;
    std::map<std::string, bool> attribute_is_terminal;
    std::map<std::string, std::string> method_values;
    std::map<std::string, std::string> attribute_values;
    int32_t start_line = 0;
    int32_t start_column = 0;
    int32_t stop_line = 0;
    int32_t stop_column = 0;
    int32_t rule_index = 0;
    int32_t child_count = 0;
    std::string input_stream;
};

// A syntax error, a prediction diagnostic or the exception that ended a parse.
struct ParseError {
    std::string code;
    std::string message;
    int32_t line = 0;
    int32_t column = 0;
    int32_t start_index = -1;
    int32_t stop_index = -1;
    std::string offending_symbol;
    std::string expected_tokens;
    std::string rule_stack;
};

// A token off the default channel: whitespace or a comment.
struct HiddenToken {
    int32_t type = 0;
    std::string text;
    int32_t line = 0;
    int32_t column = 0;
    int32_t start_index = 0;
    int32_t stop_index = 0;
    int32_t channel = 0;
};

// A list of records with value semantics whose storage can also be shared:
// `share` hands out a pointer to one record that keeps the storage alive, so
// a view of a record stays valid even after the list is replaced. Records can
// be changed in place but not added or removed, so shared records never move.
template <typename T>
class RecordList {
public:
    RecordList() : items_(std::make_shared<std::vector<T>>()) {}
    RecordList(std::vector<T> items) : items_(std::make_shared<std::vector<T>>(std::move(items))) {}
    RecordList(const RecordList& other) : items_(std::make_shared<std::vector<T>>(*other.items_)) {}
    RecordList(RecordList&& other) noexcept : items_(std::exchange(other.items_, std::make_shared<std::vector<T>>())) {}
    // Assignment gives the list new storage; views of the old records keep theirs.
    RecordList& operator=(const RecordList& other) {
        if (this != &other) items_ = std::make_shared<std::vector<T>>(*other.items_);
        return *this;
    }
    RecordList& operator=(RecordList&& other) noexcept {
        if (this != &other) items_ = std::exchange(other.items_, std::make_shared<std::vector<T>>());
        return *this;
    }

    size_t size() const { return items_->size(); }
    bool empty() const { return items_->empty(); }
    const T& operator[](size_t i) const { return (*items_)[i]; }
    T& operator[](size_t i) { return (*items_)[i]; }
    const T& front() const { return items_->front(); }
    const T& back() const { return items_->back(); }
    typename std::vector<T>::const_iterator begin() const { return items_->cbegin(); }
    typename std::vector<T>::const_iterator end() const { return items_->cend(); }
    typename std::vector<T>::iterator begin() { return items_->begin(); }
    typename std::vector<T>::iterator end() { return items_->end(); }
    const std::vector<T>& items() const { return *items_; }

    std::shared_ptr<T> share(size_t i) const { return std::shared_ptr<T>(items_, &(*items_)[i]); }

private:
    std::shared_ptr<std::vector<T>> items_;
};

}  // namespace velmora::native_syntax
