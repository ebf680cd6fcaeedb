#pragma once
// Stand-ins for the class-library types the scripts reach by name, and for the binding
// layer's debugger support. Main thread only.
#include <string>
#include <string_view>
#include <vector>

namespace lua {

// A list of integers (the class library's list, for integers): 0-based like the
// library's.
class IntList {
public:
    void Add(int v) { items_.push_back(v); }
    int Count() const { return static_cast<int>(items_.size()); }
    // The value at index, or 0 outside the list.
    int Get(int index) const { return InRange(index) ? items_[static_cast<size_t>(index)] : 0; }
    // False outside the list.
    bool Set(int index, int v);
    bool Contains(int v) const;
    int IndexOf(int v) const;
    bool Remove(int v);
    void Clear() { items_.clear(); }
    const std::vector<int>& items() const { return items_; }

private:
    bool InRange(int i) const { return i >= 0 && i < Count(); }
    std::vector<int> items_;
};

// Text helpers of the class library.
struct TextHelpers {
    static bool IsNullOrEmpty(const char* s) { return !s || !*s; }
    // "{0}", "{1}" ... replaced by the arguments' texts (a placeholder without an
    // argument stays as written; "{{" and "}}" give single braces).
    static std::string Format(std::string_view format, const std::vector<std::string>& args);
};

// The debugger support of the binding layer. No debugger can attach to this build:
// IsAttached is false, and Break does nothing but count, so scripts that call them keep
// running.
struct Debugger {
    static bool IsAttached() { return false; }
    static void Break() { ++breaks; }
    static inline int breaks = 0;
};

// What a script can ask about the main state: the call stack as text and the memory.
struct DebugInfo {
    static std::string Traceback();
    static int MemoryKb();
};

}  // namespace lua
