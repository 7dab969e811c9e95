// Objects the builder makes by the thousand and that live together to the
// end of the request (the prepared records, the definitions' maps): each is
// placed with its count in a block shared by the next few dozen, one
// allocation per block instead of one per object. A block is freed with the
// last of its objects; one the host keeps holds its block's neighbours'
// room only.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>

namespace velmora {

class PlacingBlock {
public:
    // A block for `count` objects, held by its allocators.
    static PlacingBlock* make(size_t count) { return new PlacingBlock(count); }
    void hold() noexcept { holders_.fetch_add(1, std::memory_order_relaxed); }
    void release() noexcept {
        if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    // Room for `bytes`, or null once the block is full. The room is made at
    // the first ask, whose size every ask of the block shares.
    void* take(size_t bytes) {
        const size_t rounded = (bytes + kAlign - 1) / kAlign * kAlign;
        if (!room_) {
            room_.reset(new std::byte[count_ * rounded]);
            next_ = room_.get();
            end_ = next_ + count_ * rounded;
        }
        if (static_cast<size_t>(end_ - next_) < rounded) return nullptr;
        void* out = next_;
        next_ += rounded;
        return out;
    }
    bool holds(const void* p) const {
        const auto* at = static_cast<const std::byte*>(p);
        return room_ && at >= room_.get() && at < end_;
    }

private:
    explicit PlacingBlock(size_t count) : count_(count) {}
    // What new gives an array of bytes is aligned for any object.
    static constexpr size_t kAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    size_t count_;
    std::unique_ptr<std::byte[]> room_;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    std::atomic<size_t> holders_{0};
};

// Places what allocate_shared makes in a block; past its room, as new does.
// Each object's count keeps a copy, which holds the block: a pointer and a
// count in the block, so that an object placed takes no more room than one
// made by make_shared.
template <class T>
class InBlock {
public:
    using value_type = T;
    explicit InBlock(PlacingBlock* block) noexcept : block_(block) { block_->hold(); }
    InBlock(const InBlock& other) noexcept : InBlock(other.block_) {}
    template <class U>
    InBlock(const InBlock<U>& other) noexcept : InBlock(other.block()) {}
    InBlock& operator=(const InBlock&) = delete;
    ~InBlock() { block_->release(); }
    T* allocate(size_t n) {
        if (void* room = block_->take(n * sizeof(T))) return static_cast<T*>(room);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (!block_->holds(p)) std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const InBlock<U>& other) const noexcept {
        return block_ == other.block();
    }
    PlacingBlock* block() const noexcept { return block_; }

private:
    PlacingBlock* block_;
};

// The allocator for each next object of one kind, a fresh block every
// kPerBlock objects; blocks are made for the count expected, no larger.
template <class T>
class Placer {
public:
    static constexpr size_t kPerBlock = 64;
    explicit Placer(size_t expected) : expected_(expected) {}
    const InBlock<T>& next() {
        if (placed_ % kPerBlock == 0) {
            const size_t left = expected_ > placed_ ? expected_ - placed_ : 1;
            current_.reset();
            current_.emplace(PlacingBlock::make(std::min(left, kPerBlock)));
        }
        ++placed_;
        return *current_;
    }
    template <class... Args>
    std::shared_ptr<T> make(Args&&... args) {
        return std::allocate_shared<T>(next(), std::forward<Args>(args)...);
    }

private:
    size_t expected_;
    size_t placed_ = 0;
    std::optional<InBlock<T>> current_;
};

}  // namespace velmora
