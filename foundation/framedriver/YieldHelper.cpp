/*
 * Hands out shared wait objects from two function-local static maps, one keyed by rounded seconds
 * and one by frame count, creating an entry the first time its key is asked for. Clear() empties
 * both, while callers keep the objects they hold.
 */
#include "foundation/framedriver/YieldHelper.h"

#include <cmath>

namespace BX::Yield {
namespace {
std::map<float, std::shared_ptr<engine::WaitForSeconds>>& SecondsMap() {
    static std::map<float, std::shared_ptr<engine::WaitForSeconds>> m;
    return m;
}
std::map<int, std::shared_ptr<WaitForFrames>>& FramesMap() {
    static std::map<int, std::shared_ptr<WaitForFrames>> m;
    return m;
}
}  // namespace

float YieldHelper::SecondsKey(float duration) {
    // NaN compares false with every key and would break the map's ordering.
    if (std::isnan(duration)) return 0;
    float scaled = duration * 100.0f;
    // For example, 1.239 scales to 123.9, floors to 123 and keys as 1.23.
    return std::floor(scaled) / 100.0f;
}

std::shared_ptr<engine::WaitForSeconds> YieldHelper::GetWaitForSeconds(float duration) {
    float key = SecondsKey(duration);
    auto& m = SecondsMap();
    auto it = m.find(key);
    if (it != m.end()) return it->second;
    auto wait = std::make_shared<engine::WaitForSeconds>(engine::WaitForSeconds{key});
    m.emplace(key, wait);
    return wait;
}

std::shared_ptr<WaitForFrames> YieldHelper::GetWaitForFrames(int frame) {
    auto& m = FramesMap();
    auto it = m.find(frame);
    if (it != m.end()) return it->second;
    auto wait = std::make_shared<WaitForFrames>(frame);
    m.emplace(frame, wait);
    return wait;
}

void YieldHelper::Clear() {
    SecondsMap().clear();
    FramesMap().clear();
}

}  // namespace BX::Yield
