/*
 * Keeps the screen's size in one function-local static, built with the defaults at first use, so
 * static initialisers elsewhere can already read or set it.
 */
#include "platform/engine/Screen.h"

#include <algorithm>

namespace engine {
namespace {

struct Size {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
};

Size& TheSize() {
    static Size size;
    return size;
}

}  // namespace

int Screen::width() { return TheSize().width; }
int Screen::height() { return TheSize().height; }

void Screen::SetResolution(int width, int height) {
    TheSize() = Size{std::max(width, 1), std::max(height, 1)};
}

}  // namespace engine
