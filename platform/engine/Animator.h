#pragma once
// The animator stand-in: a component with a parameter list and, per layer, the current
// state, and the next state while a transition runs. Nothing animates: the state
// machine is driven by Play, CrossFade and FinishTransition (by tests, or by the code
// that stands in for an animation controller).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/SceneObject.h"

namespace engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    int nameHash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
};

struct AnimatorStateInfo {
    int fullPathHash = 0;   // hash of "Layer.State"
    int shortNameHash = 0;  // hash of "State"
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
    bool operator==(const AnimatorStateInfo&) const = default;
};

class Animator : public Component {
public:
    // The engine's hash of a state or parameter name: CRC-32 (IEEE) of its UTF-8
    // bytes, as a signed 32-bit value.
    static int StringToHash(std::string_view name);

    void AddParameter(std::string name, AnimatorControllerParameterType type);
    const std::vector<AnimatorControllerParameter>& parameters() const { return parameters_; }
    int parameterCount() const { return static_cast<int>(parameters_.size()); }

    int layerCount() const { return static_cast<int>(layers_.size()); }
    // Information of a layer outside [0, layerCount()) is all zero.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Makes "Layer.State" (the text after the last '.' is the short name) the current
    // state of the layer at once, ending any transition; adds layers as needed.
    void Play(std::string_view fullPath, int layer = 0, float length = 1, bool loop = false);
    // Starts a transition of the layer to the state; the current state stays until
    // FinishTransition.
    void CrossFade(std::string_view fullPath, int layer = 0, float length = 1, bool loop = false);
    // The next state becomes the current one.
    void FinishTransition(int layer = 0);

private:
    struct Layer {
        AnimatorStateInfo current;
        AnimatorStateInfo next;
        bool inTransition = false;
    };
    static AnimatorStateInfo MakeInfo(std::string_view fullPath, float length, bool loop);
    Layer* EnsureLayer(int layer);

    std::vector<AnimatorControllerParameter> parameters_;
    std::vector<Layer> layers_;
};

}  // namespace engine
