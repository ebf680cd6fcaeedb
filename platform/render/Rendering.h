#pragma once
// The frame's rendering. Once attached to an engine run, the frame pass runs every frame
// after LateUpdate (before end-of-frame waits resume): it renders every active, enabled
// camera in render order (depth ascending, then creation order), then destroys idle
// temporaries.
//
// One camera renders in this order: the before-camera callbacks; the clear; the command
// buffers after forward opaque; the command buffers after the skybox; the scene's
// sprite renderers, tile layers' tiles, UI images and raw images on the camera's culling
// layers and its camera canvases' images (CanvasSource.h), as textured quads
// alpha-blended in sorting order (sorting layer, then sorting order, then scene order);
// the after-camera callbacks; then the command buffers' temporaries go back to the
// pool. After every camera the frame pass draws the overlay canvases into the screen. Every camera projects orthographically (half the target's height
// spans orthographicSize world units), from its position and rotation.
// Main thread only.
#include <functional>
#include <vector>

#include "platform/engine/Camera.h"

namespace engine::render {

// A list of callbacks that get the camera about to render (or just rendered). A
// callback added while the list runs first runs at the next camera; one removed while
// it runs is not called after its removal.
class CameraCallbacks {
public:
    using Callback = std::function<void(Camera&)>;
    int Add(Callback callback);
    void Remove(int id);
    size_t size() const;
    void Invoke(Camera& camera);

private:
    std::vector<std::pair<int, Callback>> entries_;
    int nextId_ = 1;
    int depth_ = 0;
};

class Rendering {
public:
    // Adds the frame pass to the current engine run (once per run; later calls do
    // nothing). The host calls it at start; components that need frames may too.
    static void AttachToEngine();
    // The frame pass, for a test or a host that steps it by hand.
    static void RenderFrame();
    // Renders one camera now, enabled or not (a capture into its target).
    static void Render(Camera& camera);
    // The cameras the frame pass would render now, in order.
    static std::vector<Camera*> RenderOrder();

    static CameraCallbacks& beforeCamera();
    static CameraCallbacks& afterCamera();
};

}  // namespace engine::render
