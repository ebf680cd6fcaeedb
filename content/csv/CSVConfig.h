/*
 * Turns CSV text into a lookup table whose key and value types are template arguments. The
 * constructor or FromText gets the text, CSVTokenizer cuts it into lines of trimmed tokens, and a
 * line goes either to ParseComment, for column names, or to ParseData. There the key and then the
 * value read their columns through one shared cursor, so the value starts where the key stopped.
 * Rows stay in a vector in line order, and a hash index maps a key to its row's position.
 */
#pragma once
// Typed tables read from one CSV text: row key K -> row value V, in line order.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/csv/CSVTokenizer.h"
#include "content/resources/ResourceManager.h"
#include "foundation/debug/Debug.h"
#include "platform/engine/Resources.h"

namespace BX::CSV {

namespace detail {
// ToInt32 and ToFloat give 0 for text they can't read, so a bad cell doesn't fail its row; a
// missing column does.
template <class A>
A Convert(const std::string& token) {
    if constexpr (std::is_same_v<A, std::string>) {
        return token;
    } else if constexpr (std::is_same_v<A, int32_t>) {
        return ToInt32(token);
    } else if constexpr (std::is_same_v<A, float>) {
        return ToFloat(token);
    } else {
        // The condition depends on A, so it fires only when Convert is instantiated with another
        // type.
        static_assert(sizeof(A) == 0, "unsupported CSV part type");
    }
}
// XOR ignores order: Mix(5, 3) and Mix(3, 5) are both 6. Keys with swapped parts can therefore
// share a hash, and operator== tells them apart.
inline size_t Mix(size_t a, size_t b) { return a ^ b; }
}  // namespace detail

// Every row is a key of its own.
struct CSVEmptyKey {
    // Drawn anew for a default-constructed key, while a copy keeps its source's id. The copy in
    // the index therefore still equals the one in the row.
    uint64_t id = NextId();
    // Takes no column and leaves the cursor alone, so the value begins at the first column that
    // isn't skipped.
    bool Parse(std::span<const std::string>, int&, int) { return true; }
    bool operator==(const CSVEmptyKey& o) const { return id == o.id; }
    size_t Hash() const { return std::hash<uint64_t>{}(id); }
    static uint64_t NextId() {
        static uint64_t next = 0;
        return ++next;
    }
};

template <class... Parts>
struct CSVKey;

template <class A>
struct CSVKey<A> {
    A Item1{};
    bool Parse(std::span<const std::string> t, int& i, int len) {
        if (i >= len) return false;
        Item1 = detail::Convert<A>(t[static_cast<size_t>(i)]);
        i += 1;
        return true;
    }
    bool operator==(const CSVKey& o) const { return Item1 == o.Item1; }
    size_t Hash() const { return std::hash<A>{}(Item1); }
    // Returns one static key per key type, overwritten by the next call. Use it at once, as for a
    // Find, and don't hold two results together: both would refer to the same object.
    static CSVKey& GetTemporal(A a) {
        static CSVKey temp;
        temp.Item1 = std::move(a);
        return temp;
    }
};

template <class A, class B>
struct CSVKey<A, B> {
    A Item1{};
    B Item2{};
    bool Parse(std::span<const std::string> t, int& i, int len) {
        // Both columns must exist before either is read. With i = 3 and len = 4, i + 1 is 4 and
        // the parse fails, leaving the items and the cursor unchanged.
        if (i + 1 >= len) return false;
        Item1 = detail::Convert<A>(t[static_cast<size_t>(i)]);
        Item2 = detail::Convert<B>(t[static_cast<size_t>(i + 1)]);
        i += 2;
        return true;
    }
    bool operator==(const CSVKey& o) const { return Item1 == o.Item1 && Item2 == o.Item2; }
    size_t Hash() const { return detail::Mix(std::hash<A>{}(Item1), std::hash<B>{}(Item2)); }
    static CSVKey& GetTemporal(A a, B b) {
        static CSVKey temp;
        temp.Item1 = std::move(a);
        temp.Item2 = std::move(b);
        return temp;
    }
};

template <class A, class B, class C>
struct CSVKey<A, B, C> {
    A Item1{};
    B Item2{};
    C Item3{};
    bool Parse(std::span<const std::string> t, int& i, int len) {
        if (i + 2 >= len) return false;
        Item1 = detail::Convert<A>(t[static_cast<size_t>(i)]);
        Item2 = detail::Convert<B>(t[static_cast<size_t>(i + 1)]);
        Item3 = detail::Convert<C>(t[static_cast<size_t>(i + 2)]);
        i += 3;
        return true;
    }
    bool operator==(const CSVKey& o) const { return Item1 == o.Item1 && Item2 == o.Item2 && Item3 == o.Item3; }
    size_t Hash() const {
        return detail::Mix(detail::Mix(std::hash<A>{}(Item1), std::hash<B>{}(Item2)), std::hash<C>{}(Item3));
    }
    static CSVKey& GetTemporal(A a, B b, C c) {
        static CSVKey temp;
        temp.Item1 = std::move(a);
        temp.Item2 = std::move(b);
        temp.Item3 = std::move(c);
        return temp;
    }
};

template <class... Parts>
struct CSVData;

// Values follow the same Parse contract as keys but need no hash or equality. Columns left over
// after the last item are ignored.
template <class A>
struct CSVData<A> {
    A Item1{};
    bool Parse(std::span<const std::string> t, int& i, int len) {
        if (i >= len) return false;
        Item1 = detail::Convert<A>(t[static_cast<size_t>(i)]);
        i += 1;
        return true;
    }
};

template <class A, class B>
struct CSVData<A, B> {
    A Item1{};
    B Item2{};
    bool Parse(std::span<const std::string> t, int& i, int len) {
        if (i + 1 >= len) return false;
        Item1 = detail::Convert<A>(t[static_cast<size_t>(i)]);
        Item2 = detail::Convert<B>(t[static_cast<size_t>(i + 1)]);
        i += 2;
        return true;
    }
};

template <class A>
struct CSVArrayData {
    std::vector<A> Items;
    bool Parse(std::span<const std::string> t, int& i, int len) {
        // At least one column must remain, though it may be empty: the cells "1,,3" read as
        // int32_t give 1, 0, 3.
        if (i >= len) return false;
        Items.clear();
        Items.reserve(static_cast<size_t>(len - i));
        for (int k = i; k < len; ++k) Items.push_back(detail::Convert<A>(t[static_cast<size_t>(k)]));
        return true;
    }
};

template <class K, class V>
class CSVConfig {
    struct KeyHash {
        size_t operator()(const K& k) const { return k.Hash(); }
    };

public:
    // Reads and parses the whole text: from the resource manager (scrambled twin first) or,
    // with useResourceLoad, from the engine's built-in resources.
    CSVConfig(std::string name, int skipColumns, bool useResourceLoad)
        : filename(std::move(name)), columnsToSkip(skipColumns < 0 ? 0 : skipColumns) {
        std::optional<std::string> text;
        if (useResourceLoad) {
            if (auto t = engine::Resources::Load<engine::TextAsset>(filename)) text = t->text();
        } else if (ResourceManager* rm = ResourceManager::Instance()) {
            text = rm->LoadEncryptText(filename);
        }
        // A missing manager, a missing resource and an empty text all end here, with an error
        // logged and a table without rows.
        if (!text || text->empty()) {
            Debug::LogErrorFormat("[CSVConfig] {0} not found", filename);
            return;
        }
        LoadText(*text);
    }
    // A table over a text given directly.
    static CSVConfig FromText(std::string name, int skipColumns, std::string_view text) {
        // The private constructor only stores the name and the clamped skip count; the rows come
        // from LoadText.
        CSVConfig c(std::move(name), skipColumns);
        c.LoadText(text);
        return c;
    }

    static bool isComment(const std::string& token0) { return !token0.empty() && token0[0] == '#'; }

    // The index counts from the first column after the skipped ones: with one skipped column, the
    // header "#,id,hp" gives 0 for id and 1 for hp. The result is -1 when no header was read or no
    // name matches.
    int ColumnNameToIndex(const std::string& column) const {
        if (!columnName) return -1;
        for (size_t i = 0; i < columnName->size(); ++i)
            if ((*columnName)[i] == column) return static_cast<int>(i);
        return -1;
    }

    // The pointer leads into rows_, so it must not outlive the table. Rows are added only while
    // loading, so later lookups don't move it.
    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &rows_[it->second].second;
    }
    bool ContainsKey(const K& key) const { return index_.count(key) > 0; }
    size_t Count() const { return rows_.size(); }
    const std::vector<std::pair<K, V>>& Rows() const { return rows_; }
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

    const std::optional<std::vector<std::string>>& ColumnNames() const { return columnName; }
    const std::string& Filename() const { return filename; }

private:
    CSVConfig(std::string name, int skipColumns) : filename(std::move(name)), columnsToSkip(skipColumns < 0 ? 0 : skipColumns) {}

    void LoadText(std::string_view text) {
        int overflow = CSVTokenizer::Tokenize(text, columnsToSkip, [this](std::span<const std::string> tokens) {
            // tokens[0] exists because Tokenize passes on only lines with more tokens than
            // columnsToSkip, which is at least 0. The test looks at the first column even when
            // that column is skipped.
            if (isComment(tokens[0]))
                ParseComment(tokens);
            else
                ParseData(tokens);
        });
        if (overflow > 0)
            Debug::LogErrorFormat("[CSVConfig] {0}: {1} line(s) with more than 128 columns, extra columns dropped",
                                  filename, overflow);
    }

    void ParseComment(std::span<const std::string> tokens) {
        // The first comment line names the columns; later ones are plain comments.
        if (columnName) return;
        std::vector<std::string> names;
        for (size_t i = static_cast<size_t>(columnsToSkip); i < tokens.size(); ++i) names.push_back(tokens[i]);
        // Without skipped columns the first name still carries the comment mark, so "#id" becomes
        // "id". Otherwise the mark sits in a skipped column.
        if (columnsToSkip == 0 && !names.empty() && !names[0].empty()) names[0].erase(0, 1);
        columnName = std::move(names);
    }

    void ParseData(std::span<const std::string> tokens) {
        // For the line "x,7,sword,3" with one skipped column, an int32_t key moves start from 1 to
        // 2, and a value of a string and an int32_t moves it to 4.
        int start = columnsToSkip;
        int len = static_cast<int>(tokens.size());
        K key;
        V value;
        if (!key.Parse(tokens, start, len)) {
            Debug::LogErrorFormat("[CSVConfig] parse key failed: {0}", filename);
            return;
        }
        if (!value.Parse(tokens, start, len)) {
            Debug::LogErrorFormat("[CSVConfig] parse value failed: {0}", filename);
            return;
        }
        if (index_.count(key)) return;  // the first row of a key stays
        // The size before the append is the new row's position. The key is copied here first,
        // since the next line moves it away.
        index_.emplace(key, rows_.size());
        rows_.emplace_back(std::move(key), std::move(value));
    }

    // Unset until a comment line has been read.
    std::optional<std::vector<std::string>> columnName;
    std::string filename;
    int columnsToSkip;
    std::vector<std::pair<K, V>> rows_;
    std::unordered_map<K, size_t, KeyHash> index_;
};

}  // namespace BX::CSV
