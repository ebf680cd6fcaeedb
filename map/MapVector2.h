#pragma once
// A map cell or size as the scripts and the tile layer pass it: two floats that
// normally hold whole numbers (the tile layer's column and row; z is always 0).
namespace BX::Map {

struct MapVector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr MapVector2() = default;
    constexpr MapVector2(float px, float py) : x(px), y(py) {}

    friend constexpr bool operator==(MapVector2 a, MapVector2 b) {
        // The engine's vector equality: squared distance below 1e-10 (exact for whole numbers).
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        return dx * dx + dy * dy < 1e-10f;
    }
};

}  // namespace BX::Map
