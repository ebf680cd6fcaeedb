#pragma once
// A renderer of a line through points. Headless it keeps what it would draw: the points
// (in world space, or in its object's space when useWorldSpace is off), whether the line
// closes back to its first point, and its widths. Main thread only.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    bool loop = false;
    bool useWorldSpace = true;
    float startWidth = 1, endWidth = 1;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // New points are (0, 0, 0); a count below 0 is 0.
    void SetPositionCount(int count) { positions_.resize(count > 0 ? static_cast<size_t>(count) : 0); }
    // (0, 0, 0) for an index outside the points.
    Vector3 GetPosition(int index) const {
        return index >= 0 && index < positionCount() ? positions_[static_cast<size_t>(index)] : Vector3{};
    }
    // An index outside the points is ignored.
    void SetPosition(int index, Vector3 position) {
        if (index >= 0 && index < positionCount()) positions_[static_cast<size_t>(index)] = position;
    }
    void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
    const std::vector<Vector3>& positions() const { return positions_; }

private:
    std::vector<Vector3> positions_;
};

}  // namespace engine
