#pragma once
// A first-in first-out queue on one growing ring buffer: pushing and popping in steady
// state allocate nothing (a deque allocates a block every few dozen moves). Main thread only.
#include <cstddef>
#include <utility>
#include <vector>

namespace BX::Pool::detail {

template <class T>
class RingQueue {
public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T& front() { return items_[head_]; }
    const T& operator[](size_t i) const { return items_[(head_ + i) % items_.size()]; }

    void push_back(T value) {
        if (count_ == items_.size()) Grow();
        items_[(head_ + count_) % items_.size()] = std::move(value);
        ++count_;
    }
    void pop_front() {
        items_[head_] = T{};
        head_ = (head_ + 1) % items_.size();
        --count_;
    }
    void clear() {
        while (!empty()) pop_front();
        head_ = 0;
    }

private:
    void Grow() {
        std::vector<T> bigger(items_.empty() ? 8 : items_.size() * 2);
        for (size_t i = 0; i < count_; ++i) bigger[i] = std::move(items_[(head_ + i) % items_.size()]);
        items_ = std::move(bigger);
        head_ = 0;
    }

    std::vector<T> items_;
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace BX::Pool::detail
