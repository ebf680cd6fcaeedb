#pragma once
// Ease curves of the tweening library: each maps the progress p of a tween (0 at its
// start, 1 at its end) to the share of the way its value has gone. Every ease gives 0
// at p = 0; all but the flash eases with an even flash count give 1 at p = 1 (see
// README.md for the numbered table). Back and elastic eases overshoot between the ends.
#include <string_view>

namespace tween {

// The numbers are the ones scripts and data pass (0 is "not set": the library's default).
enum class Ease : int {
    Unset = 0,
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InQuint = 14,
    OutQuint = 15,
    InOutQuint = 16,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InCirc = 20,
    OutCirc = 21,
    InOutCirc = 22,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31,
    Flash = 32,
    InFlash = 33,
    OutFlash = 34,
    InOutFlash = 35,
};

inline constexpr int kFirstEaseNumber = 1;
inline constexpr int kLastEaseNumber = 35;

// Shape settings of the eases that have them.
struct EaseOptions {
    float overshoot = 1.70158f;  // back eases: how far they pull back / run past
    float amplitude = 1;         // elastic eases: swing size (values below 1 count as 1)
    float period = 0;            // elastic eases: swing period; 0 picks 0.3 (0.45 in-out)
    int flashes = 3;             // flash eases: passes between the ends (at least 1)
};

// The ease's value at progress p (clamped to 0..1). Unset reads as the default ease.
float Evaluate(Ease ease, float p, const EaseOptions& options = {});

// The ease with that number (1..35); `fallback` for any other number.
Ease EaseFromNumber(int number, Ease fallback = Ease::Linear);

// The ease of tweens that set none, and of Ease::Unset: OutQuad unless changed.
Ease DefaultEase();
void SetDefaultEase(Ease ease);

std::string_view EaseName(Ease ease);

}  // namespace tween
