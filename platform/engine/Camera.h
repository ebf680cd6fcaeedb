#pragma once
// A camera as the scene knows it: headless, it only keeps what scripts and the boot read
// and set (depth, culling mask, orthographic size). The object tree type is "Camera".
#include <cstdint>

#include "platform/engine/SceneObject.h"

namespace engine {

class Camera : public Component {
public:
    // The first enabled camera on an active object tagged "MainCamera"; nullptr when
    // there is none (CameraMain.cpp).
    static Camera* main();

    float depth = 0;
    uint32_t cullingMask = 0xffffffffu;
    bool orthographic = true;
    float orthographicSize = 5;
};

}  // namespace engine
