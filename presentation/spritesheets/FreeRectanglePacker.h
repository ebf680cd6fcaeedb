#pragma once
// BX::SpritePacker::FreeRectanglePacker: the free-rectangle packer that the sprite sheets
// and the runtime skeleton atlas share. Rectangles are placed at the corner of a free
// area; the area with the smallest x wins (y plays no part; among equal x the one nearer
// the end of the free list; an exact fit ends the search at once). Free areas may
// overlap; a placement splits every area it touches into the parts outside the placed
// rectangle grown by the padding, and drops parts that lie inside another part.
//
// Templated on the rectangle type (any record with x, y, width, height and the edges
// that RectangleEdges<Rect> reaches) and on a policy:
// - kTouchSlack: added to the padded right and bottom when finding the areas a
//   placement touches (1 also splits areas that only touch it on those sides);
// - kPoolSizes: size requests travel as pooled SortableSize records.
// Every list holds copies: a placed rectangle handed out is the caller's own value, and
// is recognised again by its position and size, never by address. Spare records go to
// last-in, first-out pools (a rectangle taken from the pool keeps the fields the packer
// does not set), so placements allocate nothing once the lists have grown.
#include <algorithm>
#include <optional>
#include <vector>

#include "presentation/spritesheets/IntRectangle.h"

namespace BX::SpritePacker {

template <class Rect>
struct RectangleEdges;

template <>
struct RectangleEdges<IntRectangle> {
    static int& Right(IntRectangle& r) { return r.right; }
    static int& Bottom(IntRectangle& r) { return r.bottom; }
    static int Right(const IntRectangle& r) { return r.right; }
    static int Bottom(const IntRectangle& r) { return r.bottom; }
};

template <class Rect, class Policy>
class FreeRectanglePacker {
    using Edges = RectangleEdges<Rect>;

public:
    FreeRectanglePacker(int width, int height, int padding) {
        outside_ = AllocateRectangle(width + 1, height + 1, 0, 0);
        Reset(width, height, padding);
    }

    void Reset(int width, int height, int padding) {
        while (!inserted_.empty()) {
            FreeRectangle(std::move(inserted_.back()));
            inserted_.pop_back();
        }
        while (!free_.empty()) {
            FreeRectangle(std::move(free_.back()));
            free_.pop_back();
        }
        width_ = width;
        height_ = height;
        packedWidth_ = packedHeight_ = 0;
        free_.push_back(AllocateRectangle(0, 0, width, height));
        padding_ = padding;
    }

    Rect AllocateRectangle(int x, int y, int width, int height) {
        Rect r{};
        if (!rectanglePool_.empty()) {
            r = std::move(rectanglePool_.back());
            rectanglePool_.pop_back();
        }
        r.x = x;
        r.y = y;
        r.width = width;
        r.height = height;
        Edges::Right(r) = x + width;
        Edges::Bottom(r) = y + height;
        return r;
    }
    void FreeRectangle(Rect r) { rectanglePool_.push_back(std::move(r)); }

    SortableSize AllocateSize(int width, int height)
        requires(Policy::kPoolSizes)
    {
        SortableSize s{};
        if (!sizePool_.empty()) {
            s = sizePool_.back();
            sizePool_.pop_back();
        }
        s.width = width;
        s.height = height;
        return s;
    }
    void FreeSize(SortableSize s)
        requires(Policy::kPoolSizes)
    {
        sizePool_.push_back(s);
    }

    // Places one rectangle of the size; none when nothing fits. The size record goes back
    // to its pool either way.
    std::optional<Rect> PackRectangle(SortableSize size)
        requires(Policy::kPoolSizes)
    {
        std::optional<Rect> r = Place(size.width, size.height);
        FreeSize(size);
        return r;
    }
    std::optional<Rect> PackRectangle(int width, int height)
        requires(!Policy::kPoolSizes)
    {
        return Place(width, height);
    }

    // Turns placed rectangles back into free areas, grown by the padding (no merging);
    // a rectangle that is not placed is ignored.
    void RecyclingRectangles(const std::vector<Rect>* rects) {
        if (!rects) return;
        for (const Rect& r : *rects) RecyclingRectangle(r);
    }
    void RecyclingRectangle(const Rect& rect) {
        auto it = std::find_if(inserted_.begin(), inserted_.end(), [&](const Rect& p) {
            return p.x == rect.x && p.y == rect.y && p.width == rect.width && p.height == rect.height;
        });
        if (it == inserted_.end()) return;
        Rect r = std::move(*it);
        inserted_.erase(it);
        r.width += padding_;
        r.height += padding_;
        Edges::Right(r) += padding_;
        Edges::Bottom(r) += padding_;
        free_.push_back(std::move(r));
    }

    int rectangleCount() const { return static_cast<int>(inserted_.size()); }
    int packedWidth() const { return packedWidth_; }
    int packedHeight() const { return packedHeight_; }
    int padding() const { return padding_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<Rect>& freeAreas() const { return free_; }
    const std::vector<Rect>& insertedRectangles() const { return inserted_; }
    size_t rectanglePoolSize() const { return rectanglePool_.size(); }
    size_t sizePoolSize() const { return sizePool_.size(); }

private:
    std::optional<Rect> Place(int width, int height) {
        const int i = GetFreeAreaIndex(width, height);
        if (i < 0) return std::nullopt;
        const int fx = free_[size_t(i)].x, fy = free_[size_t(i)].y;
        Rect target = AllocateRectangle(fx, fy, width, height);
        GenerateNewFreeAreas(target, free_, newFree_);
        // Taken from the end, so the new areas arrive in reverse order.
        while (!newFree_.empty()) {
            free_.push_back(std::move(newFree_.back()));
            newFree_.pop_back();
        }
        inserted_.push_back(target);
        packedWidth_ = std::max(packedWidth_, Edges::Right(target));
        packedHeight_ = std::max(packedHeight_, Edges::Bottom(target));
        return target;
    }

    int GetFreeAreaIndex(int width, int height) const {
        const int paddedWidth = width + padding_, paddedHeight = height + padding_;
        int bestX = outside_.x;
        int index = -1;
        for (int i = static_cast<int>(free_.size()) - 1; i >= 0; --i) {
            const Rect& f = free_[size_t(i)];
            // An area that starts inside the extent used so far needs room for the padding.
            const bool inside = f.x < packedWidth_ || f.y < packedHeight_;
            const int w = inside ? paddedWidth : width, h = inside ? paddedHeight : height;
            if (!(f.x < bestX && w <= f.width && h <= f.height)) continue;
            index = i;
            if ((w == f.width && f.width <= f.height && Edges::Right(f) < width_) ||
                (h == f.height && f.height <= f.width))
                return i;
            bestX = f.x;
        }
        return index;
    }

    void GenerateNewFreeAreas(const Rect& target, std::vector<Rect>& areas, std::vector<Rect>& results) {
        const int x = target.x, y = target.y;
        const int right = Edges::Right(target) + padding_ + Policy::kTouchSlack;
        const int bottom = Edges::Bottom(target) + padding_ + Policy::kTouchSlack;
        std::optional<Rect> padded;
        const Rect* divider = padding_ == 0 ? &target : nullptr;
        for (int i = static_cast<int>(areas.size()) - 1; i >= 0; --i) {
            const Rect& a = areas[size_t(i)];
            if (!(x < Edges::Right(a) && right > a.x && y < Edges::Bottom(a) && bottom > a.y)) continue;
            if (!divider) {
                padded = AllocateRectangle(target.x, target.y, target.width + padding_, target.height + padding_);
                divider = &*padded;
            }
            GenerateDividedAreas(*divider, std::move(areas[size_t(i)]), results);
            RemoveAt(areas, i);
        }
        if (padded) FreeRectangle(std::move(*padded));
        FilterSelfSubAreas(results);
    }

    // The parts of `area` outside the divider, right, left, bottom, top.
    void GenerateDividedAreas(const Rect& divider, Rect area, std::vector<Rect>& results) {
        int count = 0;
        const int dRight = Edges::Right(divider), dBottom = Edges::Bottom(divider);
        const int aRight = Edges::Right(area), aBottom = Edges::Bottom(area);
        if (aRight - dRight > 0) {
            results.push_back(AllocateRectangle(dRight, area.y, aRight - dRight, area.height));
            ++count;
        }
        if (divider.x - area.x > 0) {
            results.push_back(AllocateRectangle(area.x, area.y, divider.x - area.x, area.height));
            ++count;
        }
        if (aBottom - dBottom > 0) {
            results.push_back(AllocateRectangle(area.x, dBottom, area.width, aBottom - dBottom));
            ++count;
        }
        if (divider.y - area.y > 0) {
            results.push_back(AllocateRectangle(area.x, area.y, area.width, divider.y - area.y));
            ++count;
        }
        if (count == 0 && (divider.width < area.width || divider.height < area.height)) {
            results.push_back(std::move(area));
        } else {
            FreeRectangle(std::move(area));
        }
    }

    // Drops every area that lies inside another; of two equal areas the one nearer the
    // end goes.
    void FilterSelfSubAreas(std::vector<Rect>& areas) {
        for (int i = static_cast<int>(areas.size()) - 1; i >= 0; --i) {
            const Rect& f = areas[size_t(i)];
            for (int j = static_cast<int>(areas.size()) - 1; j >= 0; --j) {
                if (j == i) continue;
                const Rect& a = areas[size_t(j)];
                if (f.x >= a.x && f.y >= a.y && Edges::Right(f) <= Edges::Right(a) &&
                    Edges::Bottom(f) <= Edges::Bottom(a)) {
                    FreeRectangle(std::move(areas[size_t(i)]));
                    RemoveAt(areas, i);
                    break;
                }
            }
        }
    }

    // Removes position i by moving the last element there (the order is not kept).
    static void RemoveAt(std::vector<Rect>& list, int i) {
        Rect last = std::move(list.back());
        list.pop_back();
        if (i < static_cast<int>(list.size())) list[size_t(i)] = std::move(last);
    }

    int width_ = 0, height_ = 0, padding_ = 0;
    int packedWidth_ = 0, packedHeight_ = 0;
    Rect outside_{};  // sentinel at (width + 1, height + 1) of the size given at construction
    std::vector<Rect> inserted_, free_, newFree_;
    std::vector<Rect> rectanglePool_;
    std::vector<SortableSize> sizePool_;
};

}  // namespace BX::SpritePacker
