#pragma once
// Integer cells and boxes of cells: the coordinates of a tile layer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine {

struct Vector3Int {
    int x = 0, y = 0, z = 0;
    constexpr Vector3Int() = default;
    constexpr Vector3Int(int x_, int y_, int z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr bool operator==(const Vector3Int&) const = default;
    static constexpr Vector3Int zero() { return {0, 0, 0}; }
};

// A box of cells: `position` is its smallest corner, `size` its extent on each axis;
// the cells inside have position <= cell < position + size (the max is exclusive).
struct BoundsInt {
    Vector3Int position;
    Vector3Int size;
    constexpr int xMin() const { return position.x; }
    constexpr int yMin() const { return position.y; }
    constexpr int zMin() const { return position.z; }
    constexpr int64_t xMax() const { return int64_t{position.x} + size.x; }
    constexpr int64_t yMax() const { return int64_t{position.y} + size.y; }
    constexpr int64_t zMax() const { return int64_t{position.z} + size.z; }
    constexpr bool Contains(Vector3Int c) const {
        return c.x >= xMin() && c.x < xMax() && c.y >= yMin() && c.y < yMax() && c.z >= zMin() && c.z < zMax();
    }
    constexpr bool operator==(const BoundsInt&) const = default;
};

struct Vector3IntHash {
    size_t operator()(Vector3Int v) const {
        uint64_t h = static_cast<uint32_t>(v.x);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(v.y);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(v.z);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

}  // namespace engine
