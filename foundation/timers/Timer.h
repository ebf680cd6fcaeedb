#pragma once
// BX::Timer: a countdown value. A total below zero (or Infinity()) means endless.
#include <algorithm>
#include <limits>

namespace BX {

class Timer {
public:
    explicit Timer(float total = 0) { Redefine(total); }

    void Redefine(float total) {
        m_Current = 0;
        m_Total = total < 0 ? kInfinity : total;
    }
    void Reset() { m_Current = 0; }
    void Infinity() {
        m_Current = 0;
        m_Total = kInfinity;
    }
    void Exceed() { m_Current = m_Total; }
    // Adds the elapsed time (capped at the total); true when the uncapped sum reached it.
    bool Increase(float fElapsed) {
        const float sum = m_Current + fElapsed;
        m_Current = std::min(sum, m_Total);
        return sum >= m_Total;
    }

    bool IsZero() const { return m_Total == 0; }
    bool IsInfinity() const { return m_Total == kInfinity; }
    bool IsPositiveFinity() const { return m_Total > 0 && m_Total < kInfinity; }
    bool IsExceed() const { return m_Current >= m_Total; }
    bool IsNotExceed() const { return m_Current < m_Total; }
    float Current() const { return m_Current; }
    float Total() const { return m_Total; }
    float CurrentNormalized() const { return IsPositiveFinity() ? std::min(m_Total, m_Current) / m_Total : 1.0f; }
    float Remain() const { return IsPositiveFinity() ? std::max(0.0f, m_Total - m_Current) : 0.0f; }
    float RemainNormalized() const { return IsPositiveFinity() ? Remain() / m_Total : 0.0f; }

private:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    float m_Current = 0;
    float m_Total = 0;
};

}  // namespace BX
