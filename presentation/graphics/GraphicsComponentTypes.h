#pragma once
// Object-tree records of the graphics components (run by RegisterPresentationTypes):
//   "TextureSpriteRenderer": "TexutreRes" (a texture's asset path, loaded through the
//     resource manager), "CurrentSpriteSize" ([w, h]).
//   "WaterSurface": "parentScaleX", "parentScaleY".
//   "WaterRipple": no fields (its image is the child "RippleImage").
namespace BX::Presentation {

void RegisterGraphicsTypes();

}  // namespace BX::Presentation
