/*
 * Describes the shell's Lua components, text utilities and UI images to the binding layer. Each
 * Register function opens a ClassBuilder on the script state under the script-side name and chains
 * the base, methods and properties onto it. ScriptClasses pairs these functions with their names,
 * so nothing is bound until a caller runs an entry on a state. Lambdas stand in between where a
 * script argument must first become what the C++ call takes, such as a component of a certain kind
 * or a function cache.
 */
#include "shell/ScriptClasses.h"

#include <stdexcept>

#include "platform/engine/RectTransform.h"
#include "platform/engine/RichText.h"
#include "platform/engine/UI.h"
#include "platform/lua/ClassBuilder.h"
#include "shell/components/BxLuaComponent.h"
#include "shell/components/BxLuaSeldomComponent.h"
#include "shell/components/LuaEngineObject.h"
#include "shell/lua/LuaFacade.h"
#include "shell/ui/BXImage.h"
#include "shell/ui/BXImageVariants.h"
#include "shell/util/LuaUtil.h"

namespace BX::Shell {
namespace {

using engine::Component;
using lua::LuaState;

// With nothing chained to it, the builder registers the bare name.
void RegisterLuaFacade(LuaState& s) { lua::ClassBuilder<varnelo::Lua::LuaFacade>(s, "varnelo.Lua.LuaFacade"); }

// The term setters take a text or a rich-text component, told apart by its kind.
void SetTerm(const LuaEngineObject& target, int hash, const std::vector<BX::ScriptValue>* args, bool rich) {
    using BX::Util::LuaUtil;
    // The span is a view of the caller's vector, which has to outlive the call. A null args and an
    // empty list are different cases: null picks the setter without arguments, an empty list picks
    // the one with arguments and hands it no values.
    std::span<const BX::ScriptValue> values = args ? std::span<const BX::ScriptValue>(*args) : std::span<const BX::ScriptValue>();
    // A plain text is refused when rich is set, so SetRichTextWithTermArgs on one ends at the
    // throw below. A null object ends there too, since dynamic_cast of null gives null.
    if (auto* t = dynamic_cast<engine::Text*>(target.object); t && !rich) {
        args ? LuaUtil::SetTextWithTermArgs(t, hash, values) : LuaUtil::SetTextWithTerm(t, hash);
        return;
    }
    // A rich text is accepted by SetRichTextWithTermArgs and by SetTextWithTerm, which passes no
    // args; SetTextWithTermArgs on a rich text fails this test and throws.
    if (auto* t = dynamic_cast<engine::RichText*>(target.object); t && (rich || !args)) {
        args ? LuaUtil::SetRichTextWithTermArgs(t, hash, values) : LuaUtil::SetTextWithTerm(t, hash);
        return;
    }
    throw std::invalid_argument(rich ? "a rich-text component is required" : "a text component is required");
}

void RegisterLuaUtil(LuaState& s) {
    using BX::Util::LuaUtil;
    // The three term entries all go through SetTerm and differ in the args pointer and the rich
    // flag. Their argument lists are taken by value, so the vector lives in the lambda for as long
    // as SetTerm looks at it. The material entries take a reference and pass its address on, and
    // the three default materials are read through a getter call and have no setter.
    lua::ClassBuilder<LuaUtil>(s, "BX.Util.LuaUtil")
        .Static("SetTextIntValue", &LuaUtil::SetTextIntValue)
        .Static("SetTextFloatValue", &LuaUtil::SetTextFloatValue)
        .Static("SetTextProIntValue", &LuaUtil::SetTextProIntValue)
        .Static("SetTextProFloatValue", &LuaUtil::SetTextProFloatValue)
        .Static("SetTextWithTerm", [](LuaEngineObject t, int hash) { SetTerm(t, hash, nullptr, false); })
        .Static("SetTextWithTermArgs",
                [](LuaEngineObject t, int hash, std::vector<BX::ScriptValue> args) { SetTerm(t, hash, &args, false); })
        .Static("SetRichTextWithTermArgs",
                [](LuaEngineObject t, int hash, std::vector<BX::ScriptValue> args) { SetTerm(t, hash, &args, true); })
        .Static("DOMatFloat", [](engine::Material& m, int id, float v, float d) { LuaUtil::DOMatFloat(&m, id, v, d); })
        .Static("MatFloatGetter", [](engine::Material& m, int id) { return LuaUtil::MatFloatGetter(&m, id); })
        .Static("MatFloatSetter", [](engine::Material& m, int id, float v) { LuaUtil::MatFloatSetter(&m, id, v); })
        .Static("GetABVersion", &LuaUtil::GetABVersion)
        .Static("SetImageMaterial",
                [](engine::Handle<BX::UI::BXImage> image, bool grey) { LuaUtil::SetImageMaterial(image.Get(), grey); })
        .StaticProperty("defaultGreyMaterial", [] { return LuaUtil::defaultGreyMaterial(); })
        .StaticProperty("defaultSplitGreyMaterial", [] { return LuaUtil::defaultSplitGreyMaterial(); })
        .StaticProperty("defaultSplitGreyMaterialUV2", [] { return LuaUtil::defaultSplitGreyMaterialUV2(); });
}

void RegisterComponentBase(LuaState& s) {
    // Holds what scripts share between Lua components: BxLuaComponent names this class as its base
    // and so need not register GetLuaTable again.
    lua::ClassBuilder<BxLuaComponentBase>(s, "BxLuaComponentBase")
        .Base<Component>()
        .Method("GetLuaTable", &BxLuaComponentBase::GetLuaTable);
}

// A function passed as `func` is called as the method itself (a full cache).
void RegisterComponent(LuaState& s) {
    // BridgeFunction has three forms, chosen by the number of values after the function: none, one
    // or three. A call with two such values matches none of them, so a script has to pass a third.
    lua::ClassBuilder<BxLuaComponent>(s, "BxLuaComponent")
        .Base<BxLuaComponentBase>()
        .Method("GetLuaClassName", &BxLuaComponent::GetLuaClassName)
        .Method("SetLuaParam", [](BxLuaComponent& c, const lua::LuaRef& v) { c.SetLuaParam(v); })
        .Method("OnAniEvent", [](BxLuaComponent& c, const engine::AnimationEvent& e) { c.OnAniEvent(e); })
        .Method("NewEvent", [](BxLuaComponent& c, const engine::AnimationEvent& e) { c.NewEvent(e); })
        .Method("BridgeFunction",
                [](BxLuaComponent& c, const std::string& name, const lua::LuaFunction& func) {
                    // The cache is a local made from the function just passed, so it ends with
                    // this call and the next call starts again from its own function.
                    BxLuaFunctionCache cache = func;
                    return c.BridgeFunctionRef(name, cache);
                })
        .Method("BridgeFunction",
                [](BxLuaComponent& c, const std::string& name, const lua::LuaFunction& func, const lua::LuaRef& a) {
                    BxLuaFunctionCache cache = func;
                    return c.BridgeFunctionRef(name, cache, a);
                })
        .Method("BridgeFunction", [](BxLuaComponent& c, const std::string& name, const lua::LuaFunction& func,
                                     const lua::LuaRef& a, const lua::LuaRef& b, const lua::LuaRef& d) {
            // The third value is called d because c already names the component; the values go on
            // in the order the script gave them.
            BxLuaFunctionCache cache = func;
            return c.BridgeFunctionRef(name, cache, a, b, d);
        });
}

void RegisterSeldomComponent(LuaState& s) {
    // Registered directly on Component, as is BxLuaSeldomComponentBase, so in scripts neither of
    // the two builds on the other.
    lua::ClassBuilder<BxLuaSeldomComponent>(s, "BxLuaSeldomComponent").Base<Component>();
}

void RegisterSeldomComponentBase(LuaState& s) {
    lua::ClassBuilder<BxLuaSeldomComponentBase>(s, "BxLuaSeldomComponentBase").Base<Component>();
}

void RegisterImageBase(LuaState& s) {
    using BX::UI::BXImageBase;
    // Lua names are case-sensitive, so SpriteName, TrimSize and PolygonMode here are separate from
    // the spriteName, trimSize and polygonMode that BXImage adds. MaskInUV2 is the name both
    // classes register: here it leads to MaskUV2, in BXImage to that class's own MaskInUV2.
    lua::ClassBuilder<BXImageBase>(s, "Engine.UI.BXImageBase")
        .Base<engine::Image>()
        .Property("SpriteName", &BXImageBase::SpriteName)
        .Property("TrimSize", &BXImageBase::TrimSize)
        .Property("PolygonMode", &BXImageBase::PolygonMode)
        .Property("MaskInUV2", &BXImageBase::MaskUV2)
        .Property("MaterialName", &BXImageBase::MaterialName)
        .Property("meshQuadCount",
                  [](BXImageBase& i) {
                      // Without a RectTransform the trim size stands in for the rectangle. Every
                      // read builds a mesh just to count its entries, so a script that needs the
                      // number often should keep it.
                      const auto* rect = i.sceneObject()->GetComponent<engine::RectTransform>();
                      return static_cast<int>(i.BuildMesh(rect ? rect->size() : i.TrimSize()).size());
                  })
        // The rectangle takes the trim size.
        .Method("SetNativeSize", [](BXImageBase& i) {
            // Writes the size delta, while meshQuadCount above measures with size(); an object
            // without a RectTransform is left as it is.
            if (auto* rect = i.sceneObject()->GetComponent<engine::RectTransform>()) rect->SetSizeDelta(i.TrimSize());
        });
}

void RegisterImage(LuaState& s) {
    using BX::UI::BXImage;
    // The mask getter returns a copy of the shared pointer and the setter moves the script's copy
    // in, so image and caller each hold a share of the texture.
    lua::ClassBuilder<BXImage>(s, "Engine.UI.BXImage")
        .Base<BX::UI::BXImageBase>()
        .Property("MaskTexture", [](BXImage& i) { return i.MaskTexture; },
                  [](BXImage& i, std::shared_ptr<engine::Texture> t) { i.MaskTexture = std::move(t); })
        .Property("MaskInUV2", &BXImage::MaskInUV2)
        .Property("polygonMode", &BXImage::polygonMode)
        .Property("trimSize", &BXImage::trimSize)
        .Property("spriteName", &BXImage::spriteName);
}

void RegisterImageCustom(LuaState& s) {
    using BX::UI::BXImageCustom;
    // Builds on BXImageBase and not on BXImage, so scripts reach the mask as customMask and find
    // no MaskTexture here.
    lua::ClassBuilder<BXImageCustom>(s, "Engine.UI.BXImageCustom")
        .Base<BX::UI::BXImageBase>()
        .Property("customMask", [](BXImageCustom& i) { return i.customMask; },
                  [](BXImageCustom& i, std::shared_ptr<engine::Texture> t) { i.customMask = std::move(t); })
        .Property("customMaskUV2", &BXImageCustom::customMaskUV2)
        .Property("customTrimSize", &BXImageCustom::customTrimSize)
        .Property("customPolygonMode", &BXImageCustom::customPolygonMode);
}

void RegisterSkewedImage(LuaState& s) {
    using BX::UI::BXSkewedImage;
    // Building on BXImage gives scripts its mask, trim and sprite properties besides the two skew
    // values.
    lua::ClassBuilder<BXSkewedImage>(s, "Engine.UI.BXSkewedImage")
        .Base<BX::UI::BXImage>()
        .Property("skewX", &BXSkewedImage::skewX)
        .Property("skewY", &BXSkewedImage::skewY);
}

void RegisterRawImage(LuaState& s) {
    using BX::UI::BXRawImage;
    // Belongs to the RawImage line, so none of the BXImageBase entries, SetNativeSize among them,
    // come with it.
    lua::ClassBuilder<BXRawImage>(s, "Engine.UI.BXRawImage")
        .Base<engine::RawImage>()
        .Property("maskTexture", [](BXRawImage& i) { return i.maskTexture; },
                  [](BXRawImage& i, std::shared_ptr<engine::Texture> t) { i.maskTexture = std::move(t); })
        .Property("MaterialName", &BXRawImage::MaterialName);
}

void RegisterWaterRawImage(LuaState& s) {
    // Adds no members of its own; scripts get those of BXRawImage under a separate class name.
    lua::ClassBuilder<BX::UI::WaterRawImage>(s, "Engine.UI.WaterRawImage").Base<BX::UI::BXRawImage>();
}

void RegisterBlurRawImage(LuaState& s) {
    using BX::UI::BlurRawImage;
    // The base is Component despite the name, so a script sees the blur settings and Clamp but
    // none of the raw image's properties.
    lua::ClassBuilder<BlurRawImage>(s, "Engine.UI.BlurRawImage")
        .Base<Component>()
        .Property("saturation", &BlurRawImage::saturation)
        .Property("blurSize", &BlurRawImage::blurSize)
        .Property("iterations", &BlurRawImage::iterations)
        .Property("downSample", &BlurRawImage::downSample)
        .Method("Clamp", &BlurRawImage::Clamp);
}

}  // namespace

// Keep each base ahead of the classes that name it, as BXImageBase before BXImage before
// BXSkewedImage. The name in an entry repeats the one its function gives to ClassBuilder, so a
// rename has to change both.
std::vector<BindEntry> ScriptClasses() {
    return {
        {"varnelo.Lua.LuaFacade", RegisterLuaFacade},
        {"BX.Util.LuaUtil", RegisterLuaUtil},
        {"BxLuaComponentBase", RegisterComponentBase},
        {"BxLuaComponent", RegisterComponent},
        {"BxLuaSeldomComponent", RegisterSeldomComponent},
        {"BxLuaSeldomComponentBase", RegisterSeldomComponentBase},
        {"Engine.UI.BXImageBase", RegisterImageBase},
        {"Engine.UI.BXImage", RegisterImage},
        {"Engine.UI.BXImageCustom", RegisterImageCustom},
        {"Engine.UI.BXSkewedImage", RegisterSkewedImage},
        {"Engine.UI.BXRawImage", RegisterRawImage},
        {"Engine.UI.WaterRawImage", RegisterWaterRawImage},
        {"Engine.UI.BlurRawImage", RegisterBlurRawImage},
    };
}

}  // namespace BX::Shell
