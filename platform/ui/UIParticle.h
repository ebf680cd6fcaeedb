#pragma once
// The UI particle package's particle graphic: shows the particle systems of its object
// and of the objects below it among the UI's graphics, at `scale` UI units per world
// unit. Headless it draws nothing of its own (an empty mesh); it keeps whether its
// particles play and which systems it shows, so code and scripts can drive it.
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/ui/Graphic.h"

namespace ui {

class UIParticle : public Graphic {
public:
    float scale = 100;

    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_ && isActiveAndEnabled(); }
    // The particle systems it shows, found again at every call (systems come and go).
    std::vector<engine::ParticleSystem*> particles() const;

protected:
    void OnPopulateMesh(VertexHelper& vh) override { vh.Clear(); }

private:
    bool playing_ = true;
};

}  // namespace ui
