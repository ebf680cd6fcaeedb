#pragma once
// BX::Math hit shapes: areas of the screen that answer whether a point lies inside them
// (the tutorial mask keeps its click areas as shapes). Edges count as inside.
#include <string>

#include "platform/engine/Math.h"

namespace BX::Math {

class Shape {
public:
    explicit Shape(std::string targetPath) : targetPath_(std::move(targetPath)) {}
    virtual ~Shape() = default;

    // The path of the scene object the shape stands for.
    const std::string& targetPath() const { return targetPath_; }
    void SetTargetPath(std::string path) { targetPath_ = std::move(path); }

    virtual bool Contains(engine::Vector2 point) const = 0;

private:
    std::string targetPath_;
};

// An axis-aligned rectangle from its lower-left to its upper-right corner.
class Rectangle final : public Shape {
public:
    Rectangle(engine::Vector2 lb, engine::Vector2 rt, std::string targetPath)
        : Shape(std::move(targetPath)), lb(lb), rt(rt) {}
    bool Contains(engine::Vector2 p) const override;

    engine::Vector2 lb, rt;
};

// A quadrilateral given by four corners, convex, in order around it: for each edge the
// point must lie on the side of the next corner, or on the edge's line.
class Diamond final : public Shape {
public:
    Diamond(engine::Vector2 top, engine::Vector2 right, engine::Vector2 bottom, engine::Vector2 left,
            std::string targetPath)
        : Shape(std::move(targetPath)), left(left), right(right), bottom(bottom), top(top) {}
    bool Contains(engine::Vector2 p) const override;

    engine::Vector2 left, right, bottom, top;
};

}  // namespace BX::Math
