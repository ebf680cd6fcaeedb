#pragma once
// Helpers for the engine tests: a capture of what the engine sends, a reader of the
// segment layout written independently of the engine, and byte-vector builders.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kcp/Kcp.h"

namespace kcptest {

using Bytes = std::vector<uint8_t>;

struct Seg {
    uint32_t conv, ts, sn, una, len;
    uint8_t cmd, frg;
    uint16_t wnd;
    Bytes data;
};

inline uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Splits a datagram into its segments; fails the parse (empty result) on a bad layout.
inline std::vector<Seg> Parse(const Bytes& d) {
    std::vector<Seg> out;
    size_t at = 0;
    while (at + 24 <= d.size()) {
        const uint8_t* p = d.data() + at;
        Seg s{Le32(p), Le32(p + 8), Le32(p + 12), Le32(p + 16), Le32(p + 20), p[4], p[5], uint16_t(p[6] | (p[7] << 8)), {}};
        if (at + 24 + s.len > d.size()) return {};
        s.data.assign(p + 24, p + 24 + s.len);
        out.push_back(std::move(s));
        at += 24 + s.len;
    }
    if (at != d.size()) return {};
    return out;
}

inline void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// One segment in wire form, built field by field.
inline Bytes Segment(uint32_t conv, uint8_t cmd, uint8_t frg, uint16_t wnd, uint32_t ts, uint32_t sn, uint32_t una,
                     const Bytes& data = {}) {
    Bytes b;
    Put32(b, conv);
    b.push_back(cmd);
    b.push_back(frg);
    b.push_back(uint8_t(wnd));
    b.push_back(uint8_t(wnd >> 8));
    Put32(b, ts);
    Put32(b, sn);
    Put32(b, una);
    Put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Keeps every datagram an engine outputs.
struct Capture {
    std::vector<Bytes> datagrams;
    void Attach(kcp::Kcp& k) {
        k.SetOutput([this](const uint8_t* d, int n) { datagrams.emplace_back(d, d + n); });
    }
    std::vector<Seg> Segments() const {
        std::vector<Seg> all;
        for (const auto& d : datagrams)
            for (auto& s : Parse(d)) all.push_back(s);
        return all;
    }
    std::vector<Seg> Pushes() const {
        std::vector<Seg> p;
        for (auto& s : Segments())
            if (s.cmd == 81) p.push_back(s);
        return p;
    }
    void Clear() { datagrams.clear(); }
};

inline int Feed(kcp::Kcp& k, const Bytes& b) { return k.Input(b.data(), long(b.size())); }

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace kcptest
