#pragma once
// The presentation's entries of the program's list of script classes (BindCustom): the
// component tweens (ITweener and its five tweens: timing, play direction, the finished
// callback), the audio managers, the billboard, the sprite packer and its runtime image,
// the post-processing stack, the shader identifiers, and the panel helpers and widgets
// of presentation/ui/UIScriptClasses.h.
#include <vector>

#include "platform/lua/LuaSetup.h"

namespace BX::Presentation {

std::vector<lua::BindEntry> PresentationScriptClasses();

}  // namespace BX::Presentation
