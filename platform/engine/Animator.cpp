/*
 * Keeps a parameter list and, for each layer, a current state and the state a transition leads to.
 * Play replaces the current state directly; CrossFade fills in the next one, and FinishTransition
 * moves it over. Play and CrossFade create missing layers through EnsureLayer, while the queries
 * and FinishTransition never add one. States are held as hashes of their names, not as text.
 */
#include "platform/engine/Animator.h"

#include <array>

#include "platform/engine/Log.h"

namespace engine {
namespace {

// Works out the CRC of each byte value bit by bit, lowest bit first, so that StringToHash can take
// a whole byte per step. The table is built at compile time.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr auto kCrcTable = MakeCrcTable();

}  // namespace

int Animator::StringToHash(std::string_view name) {
    // Starting from all ones and inverting at the end belong to standard CRC-32: "123456789" gives
    // 0xCBF43926, returned as -873187034.
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : name) crc = kCrcTable[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

void Animator::AddParameter(std::string name, AnimatorControllerParameterType type) {
    // Hashed before the next line moves the name away.
    const int hash = StringToHash(name);
    parameters_.push_back(AnimatorControllerParameter{std::move(name), hash, type});
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return layers_[static_cast<size_t>(layer)].current;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount() || !layers_[static_cast<size_t>(layer)].inTransition) return {};
    return layers_[static_cast<size_t>(layer)].next;
}

bool Animator::IsInTransition(int layer) const {
    if (layer < 0 || layer >= layerCount()) return false;
    return layers_[static_cast<size_t>(layer)].inTransition;
}

AnimatorStateInfo Animator::MakeInfo(std::string_view fullPath, float length, bool loop) {
    // "Base.Run" has the short name "Run"; a path without a dot is its own short name, so both
    // hashes are equal.
    const size_t dot = fullPath.rfind('.');
    const std::string_view shortName = dot == std::string_view::npos ? fullPath : fullPath.substr(dot + 1);
    AnimatorStateInfo info;
    info.fullPathHash = StringToHash(fullPath);
    info.shortNameHash = StringToHash(shortName);
    info.length = length;
    info.loop = loop;
    return info;
}

Animator::Layer* Animator::EnsureLayer(int layer) {
    if (layer < 0 || layer > 255) {
        Log::Error("Animator: layer index out of range");
        return nullptr;
    }
    // Asking for layer 3 when only layer 0 exists adds 1, 2 and 3, the lower ones with zeroed
    // states. Growing the vector can move it, so a Layer pointer must not be kept across calls.
    if (layer >= layerCount()) layers_.resize(static_cast<size_t>(layer) + 1);
    return &layers_[static_cast<size_t>(layer)];
}

void Animator::Play(std::string_view fullPath, int layer, float length, bool loop) {
    if (Layer* l = EnsureLayer(layer)) {
        l->current = MakeInfo(fullPath, length, loop);
        l->next = {};
        l->inTransition = false;
    }
}

void Animator::CrossFade(std::string_view fullPath, int layer, float length, bool loop) {
    if (Layer* l = EnsureLayer(layer)) {
        // A transition already running is redirected: the earlier next state is replaced and never
        // becomes current.
        l->next = MakeInfo(fullPath, length, loop);
        l->inTransition = true;
    }
}

void Animator::FinishTransition(int layer) {
    if (layer < 0 || layer >= layerCount()) return;
    Layer& l = layers_[static_cast<size_t>(layer)];
    if (!l.inTransition) return;
    l.current = l.next;
    l.next = {};
    l.inTransition = false;
}

}  // namespace engine
