/*
 * Turns a tween's progress into the share of the way it has gone. Evaluate brings the progress
 * into 0..1, swaps Unset for the default ease and then works out simple curves in its switch, or
 * hands over to the power, bounce, elastic, back and flash helpers. The helpers rely on that
 * clamping and are not reachable from outside. The only changing state is the default ease, which
 * SetDefaultEase writes and Evaluate reads on each call for Unset, so a change also affects
 * running tweens that set no ease.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace tween {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2;
constexpr float kTwoPi = kPi * 2;

Ease g_default = Ease::OutQuad;

float Pow(float t, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

// The in, out and in-out forms of t^n.
float InPower(float t, int n) { return Pow(t, n); }
// The in form turned round in time and value: at t = 0.25 with n = 2 it gives 1 - 0.75 * 0.75 =
// 0.4375.
float OutPower(float t, int n) { return 1 - Pow(1 - t, n); }
// Both halves reach 0.5 at t = 0.5, so the curve has no jump there; n = 2 gives 0.125 at 0.25 and
// 0.875 at 0.75.
float InOutPower(float t, int n) {
    return t < 0.5f ? Pow(2 * t, n) / 2 : 1 - Pow(2 - 2 * t, n) / 2;
}

// Four parabolas of equal steepness, each moved to its own centre and raised. As k is d squared,
// the first reaches 1 at t = 1 / d, and the later ones touch 1 at both edges. At t = 0.5 the
// second applies: 7.5625 * 0.04545^2 + 0.75 = 0.765625.
float OutBounceCurve(float t) {
    constexpr float k = 7.5625f, d = 2.75f;
    if (t < 1 / d) return k * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

float Elastic(Ease e, float t, const EaseOptions& o) {
    // The decaying exponential is still about 0.001 at its far end, so the ends are returned
    // exactly instead of computed.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const bool inOut = e == Ease::InOutElastic;
    const float p = o.period > 0 ? o.period : (inOut ? 0.45f : 0.3f);
    // An amplitude below 1 would put 1 / a outside the range of asin and give NaN.
    const float a = std::max(o.amplitude, 1.0f);
    // This phase shift makes the sine -1 / a at u = 0, so the wave is exactly -1 there and the
    // curve meets its end value. With a = 1 it is a quarter period: 0.075 for p = 0.3.
    const float s = p / kTwoPi * std::asin(1 / a);
    auto wave = [&](float u) { return a * std::pow(2.0f, 10 * u) * std::sin((u - s) * kTwoPi / p); };
    switch (e) {
        case Ease::InElastic:
            return -wave(t - 1);
        case Ease::OutElastic:
            return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / p) + 1;
        default: {
            // u runs from -1 to 1, and both branches give 0.5 at u = 0.
            const float u = 2 * t - 1;
            if (u < 0) return -0.5f * wave(u);
            return 0.5f * a * std::pow(2.0f, -10 * u) * std::sin((u - s) * kTwoPi / p) + 1;
        }
    }
}

float Back(Ease e, float t, float s) {
    switch (e) {
        case Ease::InBack:
            // Negative while t < s / (s + 1), which is the pull back: up to about t = 0.63 for s =
            // 1.70158.
            return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            const float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        default: {
            // Each half is drawn at half height, so a larger s (1.70158 becomes about 2.595) keeps
            // the swing from shrinking as much.
            s *= 1.525f;
            const float u = 2 * t;
            if (u < 1) return 0.5f * u * u * ((s + 1) * u - s);
            const float v = u - 2;
            return 0.5f * (v * v * ((s + 1) * v + s) + 2);
        }
    }
}

// The value runs between the ends `flashes` times, each pass shaped by the quadratic
// ease of the same family; it ends at 1 for an odd count, at 0 for an even one.
float FlashCurve(Ease e, float t, int flashes) {
    const int n = std::max(flashes, 1);
    if (t >= 1) return n % 2 == 1 ? 1.0f : 0.0f;
    // The whole part of u picks the pass and the fraction is the place within it: t = 0.5 with 3
    // flashes gives pass 1, f = 0.5, and InFlash then returns 1 - 0.25 = 0.75.
    const float u = t * static_cast<float>(n);
    const int pass = static_cast<int>(u);
    const float f = u - static_cast<float>(pass);
    float shaped = f;
    if (e == Ease::InFlash) shaped = InPower(f, 2);
    else if (e == Ease::OutFlash) shaped = OutPower(f, 2);
    else if (e == Ease::InOutFlash) shaped = InOutPower(f, 2);
    // Odd passes run back from 1 to 0, so each pass starts where the one before it ended.
    return pass % 2 == 0 ? shaped : 1 - shaped;
}

}  // namespace

float Evaluate(Ease ease, float p, const EaseOptions& o) {
    // NaN is caught first because std::clamp would let it through.
    const float t = std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f);
    if (ease == Ease::Unset) ease = g_default == Ease::Unset ? Ease::OutQuad : g_default;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad: return InPower(t, 2);
        case Ease::OutQuad: return OutPower(t, 2);
        case Ease::InOutQuad: return InOutPower(t, 2);
        case Ease::InCubic: return InPower(t, 3);
        case Ease::OutCubic: return OutPower(t, 3);
        case Ease::InOutCubic: return InOutPower(t, 3);
        case Ease::InQuart: return InPower(t, 4);
        case Ease::OutQuart: return OutPower(t, 4);
        case Ease::InOutQuart: return InOutPower(t, 4);
        case Ease::InQuint: return InPower(t, 5);
        case Ease::OutQuint: return OutPower(t, 5);
        case Ease::InOutQuint: return InOutPower(t, 5);
        // Without the check, t = 0 would give 2^-10 rather than 0.
        case Ease::InExpo: return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 0.5f * (2 - std::pow(2.0f, -20 * t + 10));
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc: {
            const float u = 2 * t;
            if (u < 1) return -0.5f * (std::sqrt(1 - u * u) - 1);
            const float v = u - 2;
            return 0.5f * (std::sqrt(1 - v * v) + 1);
        }
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic: return Elastic(ease, t, o);
        case Ease::InBack:
        case Ease::OutBack:
        case Ease::InOutBack: return Back(ease, t, o.overshoot);
        // The out bounce turned round in time and value.
        case Ease::InBounce: return 1 - OutBounceCurve(1 - t);
        case Ease::OutBounce: return OutBounceCurve(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounceCurve(1 - 2 * t)) * 0.5f : OutBounceCurve(2 * t - 1) * 0.5f + 0.5f;
        case Ease::Flash:
        case Ease::InFlash:
        case Ease::OutFlash:
        case Ease::InOutFlash: return FlashCurve(ease, t, o.flashes);
        case Ease::Unset: break;
    }
    // A value cast from a number outside the enum matches no case and moves linearly.
    return t;
}

Ease EaseFromNumber(int number, Ease fallback) {
    // The range is checked before the cast, so 0 (Unset) gives the fallback too.
    if (number < kFirstEaseNumber || number > kLastEaseNumber) return fallback;
    return static_cast<Ease>(number);
}

Ease DefaultEase() { return g_default; }
// Unset is never stored, so DefaultEase always names a real curve.
void SetDefaultEase(Ease ease) { g_default = ease == Ease::Unset ? Ease::OutQuad : ease; }

std::string_view EaseName(Ease ease) {
    // Indexed by the enum's number: the order must follow the enum, with Unset at 0.
    static constexpr std::string_view kNames[] = {
        "Unset",      "Linear",      "InSine",       "OutSine",      "InOutSine",   "InQuad",    "OutQuad",
        "InOutQuad",  "InCubic",     "OutCubic",     "InOutCubic",   "InQuart",     "OutQuart",  "InOutQuart",
        "InQuint",    "OutQuint",    "InOutQuint",   "InExpo",       "OutExpo",     "InOutExpo", "InCirc",
        "OutCirc",    "InOutCirc",   "InElastic",    "OutElastic",   "InOutElastic", "InBack",   "OutBack",
        "InOutBack",  "InBounce",    "OutBounce",    "InOutBounce",  "Flash",       "InFlash",   "OutFlash",
        "InOutFlash"};
    const int n = static_cast<int>(ease);
    return n >= 0 && n <= kLastEaseNumber ? kNames[n] : std::string_view("Unknown");
}

}  // namespace tween
