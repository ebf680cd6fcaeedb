#pragma once
// GraphicsUtil: script helpers for looks and pictures: colour a player's mesh, make a
// sprite of a Base64 image, and capture a screen rectangle as a Base64 PNG at the end of
// the frame. Main thread only.
//
// Screen rectangles are taken once, in screen pixels: the corner rounded down, the size
// truncated, then clamped to the screen, and that one rectangle is both what is read and
// the size of the picture. A rectangle with nothing on the screen is logged and calls
// nothing.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace BX {

class GraphicsUtil {
public:
    using CaptureAction = std::function<void(const std::string& base64Png)>;

    // "_Color" of the own material of the player's mesh renderer becomes the colour.
    // Without a player or a mesh renderer with a material: nothing (logged).
    static void SetPlayerColor(engine::SceneObject* player, engine::Color color);

    // A sprite over the whole image the Base64 text holds: pivot (0, 0), 100 pixels a
    // unit. Text that is not Base64 is an error to the caller: none, with `error` set.
    // Base64 of bytes that are no image gives none (the decoder logs why), error empty.
    static std::shared_ptr<engine::Sprite> CreateSpriteByString(std::string_view text, std::string* error = nullptr);

    // Captures the rectangle centred on `center` (screen pixels) of `size` reference
    // pixels (1080 x 1920; the size is scaled to the screen, the centre is not), at the
    // end of this frame, through the coroutine manager.
    static void DoScreenCapture(engine::Vector2 center, engine::Vector2 size, CaptureAction action);

    // The capture itself: waits for the end of the frame, reads the rectangle (x, y,
    // width, height in screen pixels, bottom-left origin) of the screen into an RGB
    // picture and hands its PNG as Base64 to the action. Also used by skeleton snapshots.
    static engine::Routine CaptureScreenRect(float x, float y, float width, float height, CaptureAction action);
    // Starts CaptureScreenRect through the coroutine manager (nothing, logged, without one).
    static void StartCapture(float x, float y, float width, float height, CaptureAction action);
};

}  // namespace BX
