#pragma once
// Small services the scripts call directly: numbers and localised terms into text
// components, one float property of a material read, set and tweened, the shared grey
// materials for disabled-looking images, and the bundle version. Main thread only.
#include <memory>
#include <span>
#include <string>

#include "platform/engine/Handle.h"
#include "platform/engine/Material.h"
#include "platform/engine/RichText.h"
#include "platform/engine/UI.h"
#include "platform/script/ScriptFunction.h"
#include "shell/ui/BXImage.h"

namespace BX::Util {

class LuaUtil {
public:
    // The number's text into the component; nothing for a missing or destroyed one.
    static void SetTextIntValue(engine::Handle<engine::Text> text, int value);
    static void SetTextFloatValue(engine::Handle<engine::Text> text, float value);
    static void SetTextProIntValue(engine::Handle<engine::RichText> text, int value);
    static void SetTextProFloatValue(engine::Handle<engine::RichText> text, float value);

    // The current language's text of the term with that hash ("" when the term is
    // missing or empty). The component is required: a missing one is logged.
    static void SetTextWithTerm(engine::Text* text, int termHash);
    static void SetTextWithTerm(engine::RichText* text, int termHash);
    // The same with the term's "{0}", "{1}" ... filled from the values.
    static void SetTextWithTermArgs(engine::Text* text, int termHash, std::span<const BX::ScriptValue> args);
    static void SetRichTextWithTermArgs(engine::RichText* text, int termHash, std::span<const BX::ScriptValue> args);

    // Starts a linear tween of the property to value over duration seconds, unless the
    // property already has that value. Running tweens of the property are left alone.
    static void DOMatFloat(engine::Material* mat, int propertyHashID, float value, float duration);
    static float MatFloatGetter(engine::Material* mat, int propertyHashID);
    static void MatFloatSetter(engine::Material* mat, int propertyHashID, float value);

    // The bundle version of the manifest in force.
    static std::string GetABVersion();

    // Grey: the grey material for the image's kind; not grey: its default material.
    static void SetImageMaterial(BX::UI::BXImage* vImage, bool IsGray);

    // Shared materials, made on first read and kept (never saved) for the rest of the run.
    static const std::shared_ptr<engine::Material>& defaultGreyMaterial();
    static const std::shared_ptr<engine::Material>& defaultSplitGreyMaterial();
    static const std::shared_ptr<engine::Material>& defaultSplitGreyMaterialUV2();

    // The texts the setters write: decimal for integers, the general form with up to
    // seven significant digits for floats ("0.1", "1234567", "1.234568E+07", "1E-05").
    static std::string IntText(int value);
    static std::string FloatText(float value);
    // A script value as a format argument's text.
    static std::string ValueText(const BX::ScriptValue& value);
    static std::string TermText(int termHash, std::span<const BX::ScriptValue> args);
};

}  // namespace BX::Util
