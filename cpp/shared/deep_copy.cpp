#include "shared/deep_copy.hpp"

#include "shared/nesting.hpp"

namespace velmora {

Value deep_copy(const Value& value) {
    DeepCopyMemo memo;
    return deep_copy(value, memo);
}

Value deep_copy(const Value& value, DeepCopyMemo& memo) {
    using K = Value::Kind;
    if (!value.identity()) return value;
    NestingGuard guard("while copying a value");
    switch (value.kind()) {
        case K::List:
        case K::Tuple: {
            auto seen = memo.copies.find(value.identity());
            if (seen != memo.copies.end()) return seen->second;
            Value copy = value.is_tuple() ? Value::tuple() : Value::list();
            memo.copies.emplace(value.identity(), copy);
            for (const Value& item : value.items()) copy.items().push_back(deep_copy(item, memo));
            return copy;
        }
        case K::Dict: {
            auto seen = memo.copies.find(value.identity());
            if (seen != memo.copies.end()) return seen->second;
            Value copy = Value::dict();
            memo.copies.emplace(value.identity(), copy);
            for (const auto& [k, v] : value.as_dict().items()) copy.as_dict().set(deep_copy(k, memo), deep_copy(v, memo));
            return copy;
        }
        case K::Object: {
            auto* copyable = dynamic_cast<const DeepCopyable*>(value.as_object().get());
            if (!copyable) return value;
            auto seen = memo.copies.find(copyable->memo_identity());
            if (seen != memo.copies.end()) return seen->second;
            return copyable->deep_copy(memo);
        }
        default:
            return value;
    }
}

}  // namespace velmora
