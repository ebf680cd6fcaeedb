/*
 * Keeps one process-wide atomic tally; relaxed order suffices because the count publishes no other
 * data.
 */
#include "platform/engine/Handheld.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int> vibrations{0};
}

void Handheld::Vibrate() { vibrations.fetch_add(1, std::memory_order_relaxed); }
int Handheld::VibrateCount() { return vibrations.load(std::memory_order_relaxed); }

}  // namespace engine
