#pragma once
// The option records of a dropdown list, as the engine UI keeps them: a text and an
// optional image per option, and the list a dropdown takes its options from.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/AssetBundle.h"

namespace ui {

struct OptionData {
    std::string text;
    std::shared_ptr<engine::Sprite> image;

    OptionData() = default;
    explicit OptionData(std::string t) : text(std::move(t)) {}
};

// A list of option records (the class library's list, for the options).
class OptionDataList {
public:
    void Add(OptionData option) { items_.push_back(std::move(option)); }
    int Count() const { return static_cast<int>(items_.size()); }
    // The record at index (0 first), or nullptr outside the list.
    OptionData* At(int index) { return index >= 0 && index < Count() ? &items_[static_cast<size_t>(index)] : nullptr; }
    void RemoveAt(int index) {
        if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
    }
    void Clear() { items_.clear(); }
    const std::vector<OptionData>& items() const { return items_; }

private:
    std::vector<OptionData> items_;
};

}  // namespace ui
