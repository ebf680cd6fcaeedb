/*
 * Helpers that scripts call to set label texts, read, write and tween material floats, and turn
 * images grey. The text setters first build a string and then hand it to the label. A tween only
 * starts here: DOMatFloat records it, and BXMatHelper steps it on later frames. The grey materials
 * are created on first use and shared by the images that use them.
 */
#include "shell/util/LuaUtil.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "content/bundles/BundleManager.h"
#include "foundation/debug/Debug.h"
#include "foundation/text/Format.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Localization.h"
#include "shell/util/BXMatHelper.h"

namespace BX::Util {
namespace {

// With keyword false the MASKINUV2 switch is left untouched and maskInUV2 has no effect; otherwise
// it is set explicitly either way.
std::shared_ptr<engine::Material> MakeShared(const char* shader, const char* name, bool maskInUV2, bool keyword) {
    auto mat = std::make_shared<engine::Material>(engine::Shader::Find(shader), name);
    mat->hideFlags = engine::HideFlags::DontSave;
    if (keyword) {
        if (maskInUV2)
            mat->EnableKeyword("MASKINUV2");
        else
            mat->DisableKeyword("MASKINUV2");
    }
    return mat;
}

// Logs the missing object under the calling function's name; the callers then skip their work, so
// a script's mistake does not become a null access.
bool Required(const void* p, const char* function) {
    if (p) return true;
    BX::Debug::LogErrorFormat("[LuaUtil] {0}: no component or material given", function);
    return false;
}

}  // namespace

std::string LuaUtil::IntText(int value) { return std::to_string(value); }

// Seven significant digits without trailing zeros: 0.5 gives "0.5" and 12345678 gives
// "1.234568E+07". The special values are handled first because printf would spell them
// differently.
std::string LuaUtil::FloatText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
    return buf;
}

// Whole numbers are tried before general ones, so they are written as plain integers. A value of
// none of these kinds, such as nil, becomes an empty text.
std::string LuaUtil::ValueText(const BX::ScriptValue& value) {
    if (const auto* s = value.AsString()) return *s;
    if (const auto* i = value.AsInt()) return std::to_string(*i);
    if (const auto* d = value.AsNumber()) return BX::DoubleToString(*d);
    if (const auto* b = value.AsBool()) return *b ? "True" : "False";
    return {};
}

// The arguments are turned into texts in their given order before the look-up. A term without a
// translation gives an empty text, which the setters then show.
std::string LuaUtil::TermText(int termHash, std::span<const BX::ScriptValue> args) {
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const auto& a : args) texts.push_back(ValueText(a));
    return engine::Localization::GetTranslation(termHash, texts).value_or(std::string());
}

void LuaUtil::SetTextIntValue(engine::Handle<engine::Text> text, int value) {
    // The handle is resolved at the time of the call, and a label that is gone or being destroyed
    // is skipped without a log, unlike the term setters below, which report a null pointer.
    if (engine::Text* t = text.Get(); t && !t->destroying()) t->SetText(IntText(value));
}

void LuaUtil::SetTextFloatValue(engine::Handle<engine::Text> text, float value) {
    if (engine::Text* t = text.Get(); t && !t->destroying()) t->SetText(FloatText(value));
}

void LuaUtil::SetTextProIntValue(engine::Handle<engine::RichText> text, int value) {
    if (engine::RichText* t = text.Get(); t && !t->destroying()) t->SetText(IntText(value));
}

void LuaUtil::SetTextProFloatValue(engine::Handle<engine::RichText> text, float value) {
    if (engine::RichText* t = text.Get(); t && !t->destroying()) t->SetText(FloatText(value));
}

void LuaUtil::SetTextWithTerm(engine::Text* text, int termHash) {
    if (Required(text, "SetTextWithTerm")) text->SetText(TermText(termHash, {}));
}

void LuaUtil::SetTextWithTerm(engine::RichText* text, int termHash) {
    if (Required(text, "SetTextWithTerm")) text->SetText(TermText(termHash, {}));
}

void LuaUtil::SetTextWithTermArgs(engine::Text* text, int termHash, std::span<const BX::ScriptValue> args) {
    if (Required(text, "SetTextWithTermArgs")) text->SetText(TermText(termHash, args));
}

void LuaUtil::SetRichTextWithTermArgs(engine::RichText* text, int termHash, std::span<const BX::ScriptValue> args) {
    if (Required(text, "SetRichTextWithTermArgs")) text->SetText(TermText(termHash, args));
}

// Even a duration of 0 writes nothing here; the target is set at the helper's next update.
void LuaUtil::DOMatFloat(engine::Material* mat, int propertyHashID, float value, float duration) {
    if (!Required(mat, "DOMatFloat")) return;
    // The tween starts from the value the material has now, so one started in the middle of
    // another continues from the value reached.
    float current = mat->GetFloat(propertyHashID);
    if (current == value) return;
    BXMatHelper* helper = BXMatHelper::Instance();
    if (!helper) return;  // the application is quitting
    // The values must follow the field order of DoMatFloatProperty: target, duration, origin
    // value, origin time. All four are floats, so a swap would still compile.
    helper->PushMatDoFloat(
        DoMatFloatProperty{engine::Handle<engine::Material>(mat), propertyHashID, value, duration, current, engine::Time::time()});
}

float LuaUtil::MatFloatGetter(engine::Material* mat, int propertyHashID) {
    // A missing material is logged and read as 0, which the caller cannot tell from a real 0.
    return Required(mat, "MatFloatGetter") ? mat->GetFloat(propertyHashID) : 0.0f;
}

void LuaUtil::MatFloatSetter(engine::Material* mat, int propertyHashID, float value) {
    if (Required(mat, "MatFloatSetter")) mat->SetFloat(propertyHashID, value);
}

std::string LuaUtil::GetABVersion() { return BundleManager::Instance()->BundleVersion(); }

void LuaUtil::SetImageMaterial(BX::UI::BXImage* vImage, bool IsGray) {
    if (!vImage) return;
    if (!IsGray) {
        // Without a material of its own the image falls back to the choice in
        // BXImageBase::MaterialName, which depends on its mask.
        vImage->SetMaterial(nullptr);
        return;
    }
    // The grey material must match where the mask is: none, second coordinate set, or first. The
    // choice is made once, so call this again after changing the mask.
    if (!vImage->MaskTexture)
        vImage->SetMaterial(defaultGreyMaterial());
    else if (vImage->MaskInUV2)
        vImage->SetMaterial(defaultSplitGreyMaterialUV2());
    else
        vImage->SetMaterial(defaultSplitGreyMaterial());
}

// One object serves every image it is set on, so changing a property on it shows on all of them.
const std::shared_ptr<engine::Material>& LuaUtil::defaultGreyMaterial() {
    static const auto mat = MakeShared("UI/Default(Grey)", "Default Grey Material", false, false);
    return mat;
}

const std::shared_ptr<engine::Material>& LuaUtil::defaultSplitGreyMaterial() {
    static const auto mat = MakeShared("UI/Default(AlphaSplitGrey)", "Default BXSpritesInfo Grey Material", false, true);
    return mat;
}

const std::shared_ptr<engine::Material>& LuaUtil::defaultSplitGreyMaterialUV2() {
    // Same shader as the material above but with the keyword on. The keyword belongs to the
    // material, so the two mask layouts need separate objects.
    static const auto mat =
        MakeShared("UI/Default(AlphaSplitGrey)", "Default BXSpritesInfo Grey Material(UV2)", true, true);
    return mat;
}

}  // namespace BX::Util
