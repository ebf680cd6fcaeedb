/*
 * Removes the component on waking while the application plays; without an engine it stays.
 */
#include "content/templates/TemplateSaver.h"

#include "platform/engine/Engine.h"

namespace BX::Template {

void TemplateSaver::Awake() {
    engine::Engine* eng = engine::Engine::TryCurrent();
    if (eng && eng->application().isPlaying) engine::Destroy(this);
}

}  // namespace BX::Template
