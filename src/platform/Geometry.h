#pragma once

#include <algorithm>
#include <cstdint>

namespace gdi {

// A point in device pixels: x to the right, y downwards.
struct Point {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const Point& a, const Point& b) { return !(a == b); }
};

// A width and height in pixels.
struct Size {
    int32_t cx = 0;
    int32_t cy = 0;

    friend bool operator==(const Size& a, const Size& b) { return a.cx == b.cx && a.cy == b.cy; }
    friend bool operator!=(const Size& a, const Size& b) { return !(a == b); }
};

// A rectangle in pixels that covers left..right-1 and top..bottom-1: right and bottom lie just outside.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    // True when the rectangle covers no pixel (width or height zero or negative).
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Whether the pixel (p.x, p.y) lies inside: left <= x < right and top <= y < bottom.
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    Point TopLeft() const { return {left, top}; }
    Point BottomRight() const { return {right, bottom}; }

    // The same rectangle with left <= right and top <= bottom.
    Rect Normalized() const {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    }
    Rect Offset(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }

    // The common part of two rectangles; an empty rectangle (all zero) when they do not overlap.
    static Rect Intersect(const Rect& a, const Rect& b) {
        Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
        return r.IsEmpty() ? Rect{} : r;
    }

    friend bool operator==(const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
};

} // namespace gdi
