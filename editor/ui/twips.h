#pragma once

#include <QRect>

namespace kestrin {

// The windows were laid out in twips; at 96 dots per inch fifteen make a pixel.
constexpr int px(int twips) {
    return twips / 15;
}
constexpr QRect twips(int left, int top, int width, int height) {
    return {px(left), px(top), px(width), px(height)};
}

} // namespace kestrin
