/*
 * Turns messages into numbered, acknowledged segments and back, with the protocol state held in
 * one State object. Send cuts a message into sndQueue; Flush numbers segments as the window
 * allows, moves them to sndBuf and packs them, with acks and probes, into datagrams for the output
 * callback. Input drops acknowledged segments from sndBuf, updates the round-trip estimate and the
 * peer's window, and sorts arriving data into rcvBuf, whose contiguous front goes to rcvQueue for
 * Recv. Update stores the clock that Input and Flush read, so it has to run before the first Flush
 * and often enough to keep round-trip samples accurate.
 */
#include "platform/kcp/Kcp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <list>
#include <vector>

namespace kcp {
namespace {

// Wire head of a segment: conv 4, cmd 1, frg 1, wnd 2, then ts, sn, una and len at 4 bytes each.
constexpr uint32_t kOverhead = 24;
constexpr uint8_t kCmdPush = 81;
constexpr uint8_t kCmdAck = 82;
constexpr uint8_t kCmdWask = 83;
constexpr uint8_t kCmdWins = 84;
constexpr uint32_t kAskSend = 1;  // send a WASK at the next flush
constexpr uint32_t kAskTell = 2;  // send a WINS at the next flush
constexpr uint32_t kDefaultMtu = 1400;
constexpr uint32_t kDefaultSndWnd = 32;
constexpr uint32_t kMinRcvWnd = 128;  // must hold a message's largest fragment count
constexpr uint32_t kRtoDefault = 200;
constexpr uint32_t kRtoMin = 100;
constexpr uint32_t kRtoNoDelayMin = 30;
constexpr uint32_t kRtoMax = 60000;
constexpr uint32_t kDefaultInterval = 100;
constexpr uint32_t kDeadLink = 20;
constexpr uint32_t kThreshInit = 2;
constexpr uint32_t kThreshMin = 2;
constexpr uint32_t kProbeInit = 7000;
constexpr uint32_t kProbeLimit = 120000;
constexpr uint32_t kFastAckLimit = 5;  // fast resend only while a segment was sent at most this often
constexpr int kMaxFragments = 128;
constexpr uint8_t kNoPayload[1] = {0};  // control segments carry no data

// The millisecond clock wraps: every time comparison is a signed 32-bit difference.
inline int32_t Diff(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); }

inline void Put8(uint8_t*& p, uint8_t v) { *p++ = v; }
// Integers go out low byte first whatever the host order, so 0x1234 is written as 34 12. The Put
// helpers advance the caller's pointer; the Get helpers do not.
inline void Put16(uint8_t*& p, uint16_t v) {
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t*& p, uint32_t v) {
    for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The fields from conv to una, and len, travel in the wire head; resendts, rto, fastack and xmit
// are the sender's local resend bookkeeping.
struct Segment {
    uint32_t conv = 0;
    uint8_t cmd = 0;
    // Number of fragments of the same message that follow this one; 0 marks the last.
    uint8_t frg = 0;
    uint16_t wnd = 0;
    uint32_t ts = 0;
    uint32_t sn = 0;
    uint32_t una = 0;
    uint32_t resendts = 0;
    uint32_t rto = 0;
    uint32_t fastack = 0;
    uint32_t xmit = 0;
    uint32_t len = 0;
    std::vector<uint8_t> data;  // capacity kept across reuse; len bytes are valid
};

using SegList = std::list<Segment>;

}  // namespace

// Segments move between the four queues and a free list by splicing, so a warmed-up
// engine allocates nothing per message.
struct Kcp::State {
    uint32_t conv;
    uint32_t mtu = kDefaultMtu;
    uint32_t mss = kDefaultMtu - kOverhead;
    // Sequence numbers in [sndUna, sndNxt) have been assigned and may await an ack; sndNxt goes to
    // the next segment leaving sndQueue.
    uint32_t sndUna = 0;
    uint32_t sndNxt = 0;
    // The lowest sequence number not yet moved to rcvQueue; sent as una, it acknowledges
    // everything below it.
    uint32_t rcvNxt = 0;
    uint32_t ssthresh = kThreshInit;
    int32_t rxRttval = 0;
    int32_t rxSrtt = 0;
    uint32_t rxRto = kRtoDefault;
    uint32_t rxMinRto = kRtoMin;
    uint32_t sndWnd = kDefaultSndWnd;
    uint32_t rcvWnd = kMinRcvWnd;
    // An assumption until the peer's first segment reports its real window.
    uint32_t rmtWnd = kMinRcvWnd;
    uint32_t cwnd = 0;  // becomes 1 at the first flush
    // The congestion window counted in bytes, so that growth of less than a whole segment can
    // accumulate between acks.
    uint32_t incr = 0;
    uint32_t probe = 0;
    uint32_t current = 0;
    uint32_t interval = kDefaultInterval;
    uint32_t tsFlush = kDefaultInterval;
    uint32_t tsProbe = 0;
    uint32_t probeWait = 0;
    uint32_t nodelay = 0;
    bool updated = false;
    bool dead = false;
    uint32_t fastresend = 0;
    bool nocwnd = false;

    // sndQueue holds segments without a sequence number yet; sndBuf and rcvBuf are ordered by sn,
    // and rcvBuf may have gaps; rcvQueue is gapless and ready for Recv.
    SegList sndQueue, sndBuf, rcvQueue, rcvBuf, spare;
    std::vector<std::pair<uint32_t, uint32_t>> acks;  // (sn, ts) to acknowledge
    std::vector<uint8_t> out;                         // the datagram being assembled
    size_t outLen = 0;
    Output output;

    explicit State(uint32_t c) : conv(c) {
        acks.reserve(kMinRcvWnd);
        out.resize(kDefaultMtu);
    }

    // Moves a segment from the free list to just before pos in list and sizes its data.
    SegList::iterator Take(SegList& list, SegList::iterator pos, uint32_t len) {
        // A reused segment still carries its old cmd, frg, sn and timestamps; only len, fastack
        // and xmit are reset here, so the caller must set whatever else it relies on.
        if (spare.empty()) spare.emplace_back();
        list.splice(pos, spare, spare.begin());
        auto it = std::prev(pos);
        // Sized to at least a full MSS, so a buffer first used for a short fragment need not grow
        // when it later carries a long one.
        if (it->data.size() < len) it->data.resize(std::max(len, mss));
        it->len = len;
        it->fastack = it->xmit = 0;
        return it;
    }
    void Free(SegList& list, SegList::iterator it) { spare.splice(spare.end(), list, it); }

    // Counts only rcvQueue: segments waiting behind a gap in rcvBuf do not shrink the window told
    // to the peer.
    uint16_t WndUnused() const {
        return rcvQueue.size() < rcvWnd ? static_cast<uint16_t>(rcvWnd - rcvQueue.size()) : 0;
    }

    void Emit() {
        // Without an output callback the assembled datagram is discarded, and its segments still
        // count as sent.
        if (outLen > 0 && output) output(out.data(), static_cast<int>(outLen));
        outLen = 0;
    }
    // Appends one segment to the datagram, sending the datagram first when the segment
    // would not fit in the MTU.
    void Encode(const Segment& seg, const uint8_t* payload) {
        if (outLen + kOverhead + seg.len > mtu) Emit();
        if (out.size() < outLen + kOverhead + seg.len) out.resize(outLen + kOverhead + seg.len);
        uint8_t* p = out.data() + outLen;
        Put32(p, seg.conv);
        Put8(p, seg.cmd);
        Put8(p, seg.frg);
        Put16(p, seg.wnd);
        Put32(p, seg.ts);
        Put32(p, seg.sn);
        Put32(p, seg.una);
        Put32(p, seg.len);
        if (seg.len) std::memcpy(p, payload, seg.len);
        outLen += kOverhead + seg.len;
    }

    void UpdateRtt(int32_t rtt) {
        // The first sample seeds the estimate. With interval 100, a first sample of 40 gives srtt
        // 40, variation 20 and RTO 40 + max(100, 80) = 140; a second of 80 gives variation (60 +
        // 40) / 4 = 25, srtt (280 + 80) / 8 = 45 and RTO 145.
        if (rxSrtt == 0) {
            rxSrtt = rtt;
            rxRttval = rtt / 2;
        } else {
            // In 64 bits: a sample may be as large as 2^31 - 1 ms (the peer echoes any ts),
            // and 3 or 7 times such a value does not fit 32.
            const int64_t delta = std::abs(static_cast<int64_t>(rtt) - rxSrtt);
            rxRttval = static_cast<int32_t>((3 * static_cast<int64_t>(rxRttval) + delta) / 4);
            // Kept at 1 or more because 0 means "no sample yet" and would restart the estimate.
            rxSrtt = static_cast<int32_t>(std::max<int64_t>((7 * static_cast<int64_t>(rxSrtt) + rtt) / 8, 1));
        }
        const int64_t rto = static_cast<int64_t>(rxSrtt) + std::max<int64_t>(interval, 4 * static_cast<int64_t>(rxRttval));
        rxRto = static_cast<uint32_t>(std::clamp<int64_t>(rto, rxMinRto, kRtoMax));
    }

    // Must follow each removal from sndBuf: Flush measures the send window from sndUna, and Input
    // compares it to see whether the peer made progress.
    void ShrinkBuf() { sndUna = sndBuf.empty() ? sndNxt : sndBuf.front().sn; }

    void AckSn(uint32_t sn) {
        // Ignores acks for numbers already settled or not yet assigned. The scan below can stop
        // early because sndBuf is ordered by sn.
        if (Diff(sn, sndUna) < 0 || Diff(sn, sndNxt) >= 0) return;
        for (auto it = sndBuf.begin(); it != sndBuf.end(); ++it) {
            if (it->sn == sn) {
                Free(sndBuf, it);
                return;
            }
            if (Diff(sn, it->sn) < 0) return;
        }
    }

    void AckBelow(uint32_t una) {
        while (!sndBuf.empty() && Diff(una, sndBuf.front().sn) > 0) Free(sndBuf, sndBuf.begin());
    }

    // Every segment older than the highest sn acked in this datagram was passed over once.
    void CountFastAck(uint32_t maxAck) {
        // Input calls this once per datagram, so several acks arriving together raise fastack by
        // one. If the highest ack removed the front segment, sndUna has moved past it and nothing
        // older is left to count.
        if (Diff(maxAck, sndUna) < 0 || Diff(maxAck, sndNxt) >= 0) return;
        for (auto& seg : sndBuf) {
            if (Diff(maxAck, seg.sn) <= 0) break;
            ++seg.fastack;
        }
    }

    void TakeData(const uint8_t* hd, uint32_t sn, const uint8_t* payload, uint32_t len) {
        if (Diff(sn, rcvNxt + rcvWnd) >= 0 || Diff(sn, rcvNxt) < 0) return;
        // Searches from the back, since new data usually belongs there. With 5, 7, 8 buffered, sn
        // 6 steps over 8 and 7, stops at 5 and goes in before 7.
        auto pos = rcvBuf.end();
        while (pos != rcvBuf.begin()) {
            auto prev = std::prev(pos);
            if (prev->sn == sn) return;  // duplicate
            if (Diff(sn, prev->sn) > 0) break;
            pos = prev;
        }
        auto seg = Take(rcvBuf, pos, len);
        seg->conv = conv;
        seg->cmd = hd[4];
        seg->frg = hd[5];
        seg->wnd = Get16(hd + 6);
        seg->ts = Get32(hd + 8);
        seg->sn = sn;
        seg->una = Get32(hd + 16);
        if (len) std::memcpy(seg->data.data(), payload, len);
        MoveReady();
    }

    // The contiguous run at rcvNxt moves to the receive queue while the queue has room.
    void MoveReady() {
        // When rcvQueue is full, rcvNxt stops too and the segments wait in rcvBuf; Recv calls this
        // again once it has made room.
        while (!rcvBuf.empty() && rcvBuf.front().sn == rcvNxt && rcvQueue.size() < rcvWnd) {
            rcvQueue.splice(rcvQueue.end(), rcvBuf, rcvBuf.begin());
            ++rcvNxt;
        }
    }

    void GrowCwnd() {
        if (cwnd >= rmtWnd) return;
        if (cwnd < ssthresh) {
            ++cwnd;
            incr += mss;
        } else {
            // Congestion avoidance: about one segment more per round trip.
            if (incr < mss) incr = mss;
            // With mss 1376 and cwnd 2, incr starts at 2752. One call adds 688 + 86, giving 3526,
            // still under 3 * 1376 = 4128; the next adds 536 + 86, giving 4148, and cwnd becomes
            // 4148 / 1376 rounded up, 4.
            incr += (mss * mss) / incr + mss / 16;
            if ((cwnd + 1) * mss <= incr) cwnd = (incr + mss - 1) / mss;
        }
        if (cwnd > rmtWnd) {
            cwnd = rmtWnd;
            incr = rmtWnd * mss;
        }
    }

    void UpdateProbe() {
        if (rmtWnd != 0) {
            tsProbe = 0;
            probeWait = 0;
            return;
        }
        // A newly closed window only arms the timer; the first probe goes out when it expires. The
        // waits then run 7000, 10500, 15750 ms and so on up to 120000, until the peer reports a
        // non-zero window.
        if (probeWait == 0) {
            probeWait = kProbeInit;
            tsProbe = current + probeWait;
        } else if (Diff(current, tsProbe) >= 0) {
            probeWait = std::min(std::max(probeWait + probeWait / 2, kProbeInit), kProbeLimit);
            tsProbe = current + probeWait;
            probe |= kAskSend;
        }
    }

    // How much a segment's RTO grows at a time-out: doubling (or more, when the estimate
    // has grown past it) without no-delay; by half with no-delay 1; by half the current
    // estimate with no-delay 2 or more, so repeated losses do not grow it geometrically.
    uint32_t BackOff(uint32_t rto) const {
        if (nodelay == 0) return std::max(rto, rxRto);
        return nodelay == 1 ? rto / 2 : rxRto / 2;
    }

    void Flush() {
        if (!updated) return;
        Segment ctl;
        ctl.conv = conv;
        // Window and una are taken once, and the acks, probes and data of this flush all carry the
        // same values.
        ctl.wnd = WndUnused();
        ctl.una = rcvNxt;

        ctl.cmd = kCmdAck;
        for (const auto& [sn, ts] : acks) {
            ctl.sn = sn;
            ctl.ts = ts;
            Encode(ctl, kNoPayload);
        }
        acks.clear();

        UpdateProbe();
        // Clears what the last ack left behind, so a probe does not carry a stale sn and ts.
        ctl.sn = ctl.ts = 0;
        if (probe & kAskSend) {
            ctl.cmd = kCmdWask;
            Encode(ctl, kNoPayload);
        }
        if (probe & kAskTell) {
            ctl.cmd = kCmdWins;
            Encode(ctl, kNoPayload);
        }
        probe = 0;

        // The window of this flush; a time-out below halves it into ssthresh.
        const uint32_t window = nocwnd ? std::min(sndWnd, rmtWnd) : std::min({sndWnd, rmtWnd, cwnd});
        // The window is counted from the oldest unacknowledged segment: with sndUna 10 and window
        // 4, numbers 10 to 13 may go out, and 14 waits for 10 even if 11 to 13 are acked. Unless
        // nocwnd is set, the first flush has cwnd 0 and moves no data; cwnd becomes 1 at its end.
        while (Diff(sndNxt, sndUna + window) < 0 && !sndQueue.empty()) {
            auto it = sndQueue.begin();
            it->conv = conv;
            it->cmd = kCmdPush;
            it->sn = sndNxt++;
            it->xmit = 0;
            sndBuf.splice(sndBuf.end(), sndQueue, it);
        }

        const uint32_t resendAt = fastresend > 0 ? fastresend : UINT32_MAX;
        // Without no-delay a first transmission waits an eighth of the RTO longer, so an
        // ack that is merely late does not trigger a resend.
        const uint32_t firstExtra = nodelay == 0 ? rxRto / 8 : 0;
        bool fastResent = false;
        bool timedOut = false;
        for (auto& seg : sndBuf) {
            bool send = false;
            if (seg.xmit == 0) {
                send = true;
                seg.rto = rxRto;
                // With an RTO of 200 and no-delay off, the first resend is due after 200 + 25 =
                // 225 ms.
                seg.resendts = current + seg.rto + firstExtra;
            } else if (Diff(current, seg.resendts) >= 0) {
                send = true;
                // From an RTO of 200, with the estimate also at 200, successive time-outs give
                // 400, 800 without no-delay, 300, 450 with no-delay 1, and 300, 400 with no-delay
                // 2.
                seg.rto = std::min(seg.rto + BackOff(seg.rto), kRtoMax);
                seg.resendts = current + seg.rto;
                timedOut = true;
            } else if (seg.fastack >= resendAt && seg.xmit <= kFastAckLimit) {
                // A fast resend keeps the segment's RTO, since later acks show the link still
                // delivers. Clearing fastack demands a fresh run of passing acks before the next
                // one.
                send = true;
                seg.fastack = 0;
                seg.resendts = current + seg.rto;
                fastResent = true;
            }
            if (!send) continue;
            ++seg.xmit;
            // Stamped anew at each transmission: the ack echoes it, so the round trip is measured
            // from the copy the peer received.
            seg.ts = current;
            seg.wnd = ctl.wnd;
            seg.una = rcvNxt;
            Encode(seg, seg.data.data());
            // Only raises the flag for IsDead; sending goes on, and nothing clears it again.
            if (seg.xmit >= kDeadLink) dead = true;
        }
        Emit();

        if (fastResent) {
            // With 20 numbers outstanding and a resend setting of 2, ssthresh becomes 10 and cwnd
            // 12.
            ssthresh = std::max((sndNxt - sndUna) / 2, kThreshMin);
            cwnd = ssthresh + resendAt;
            incr = cwnd * mss;
        }
        if (timedOut) {
            // Comes after the fast-resend case so that a time-out in the same flush wins: a window
            // of 32 leaves ssthresh 16 and cwnd 1.
            ssthresh = std::max(window / 2, kThreshMin);
            cwnd = 1;
            incr = mss;
        }
        if (cwnd < 1) {
            cwnd = 1;
            incr = mss;
        }
    }
};

Kcp::Kcp(uint32_t conv) : s_(std::make_unique<State>(conv)) {}
Kcp::~Kcp() = default;

uint32_t Kcp::Conv() const { return s_->conv; }
void Kcp::SetOutput(Output output) { s_->output = std::move(output); }

void Kcp::NoDelay(int nodelay, int interval, int resend, int nc) {
    if (nodelay >= 0) {
        s_->nodelay = static_cast<uint32_t>(nodelay);
        // Replaces a minimum set earlier through SetMinRto, so a custom minimum has to be set
        // after this call. Either one shows in the RTO only at the next round-trip sample.
        s_->rxMinRto = nodelay ? kRtoNoDelayMin : kRtoMin;
    }
    if (interval >= 0) s_->interval = static_cast<uint32_t>(std::clamp(interval, 10, 5000));
    if (resend >= 0) s_->fastresend = static_cast<uint32_t>(resend);
    if (nc >= 0) s_->nocwnd = nc != 0;
}

void Kcp::SetMinRto(uint32_t rto) { s_->rxMinRto = rto; }

int Kcp::SetMtu(int mtu) {
    if (mtu < 50) return -1;
    s_->mtu = static_cast<uint32_t>(mtu);
    // Applies to messages sent from now on; fragments already queued keep the size they were cut
    // to.
    s_->mss = s_->mtu - kOverhead;
    if (s_->out.size() < s_->mtu) s_->out.resize(s_->mtu);
    return 0;
}

void Kcp::WndSize(int sndwnd, int rcvwnd) {
    if (sndwnd > 0) s_->sndWnd = static_cast<uint32_t>(sndwnd);
    // Send allows at most 127 fragments, and PeekSize needs a whole message in rcvQueue, so a
    // smaller window could leave a long message incomplete forever.
    if (rcvwnd > 0) s_->rcvWnd = std::max(static_cast<uint32_t>(rcvwnd), kMinRcvWnd);
}

int Kcp::Send(const uint8_t* data, int len) {
    State& s = *s_;
    if (len < 0 || (len > 0 && !data)) return -1;
    const uint32_t n = static_cast<uint32_t>(len);
    // An empty message still takes one segment. With mss 1376, 3000 bytes need 3: two of 1376 and
    // one of 248, with frg 2, 1 and 0.
    const uint32_t count = n <= s.mss ? 1 : (n + s.mss - 1) / s.mss;
    if (count >= static_cast<uint32_t>(kMaxFragments)) return -1;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t size = std::min(n - i * s.mss, s.mss);
        auto seg = s.Take(s.sndQueue, s.sndQueue.end(), size);
        if (size) std::memcpy(seg->data.data(), data + i * s.mss, size);
        seg->frg = static_cast<uint8_t>(count - i - 1);
    }
    return 0;
}

int Kcp::Input(const uint8_t* data, long size) {
    State& s = *s_;
    if (!data || size < static_cast<long>(kOverhead)) return kInputBadHead;
    const uint32_t prevUna = s.sndUna;
    bool acked = false;
    uint32_t maxAck = 0;
    int result = kInputOk;
    while (size >= static_cast<long>(kOverhead)) {
        const uint8_t* hd = data;
        const uint32_t conv = Get32(hd);
        const uint8_t cmd = hd[4];
        const uint16_t wnd = Get16(hd + 6);
        const uint32_t ts = Get32(hd + 8);
        const uint32_t sn = Get32(hd + 12);
        const uint32_t una = Get32(hd + 16);
        const uint32_t len = Get32(hd + 20);
        if (conv != s.conv) {
            result = kInputBadHead;
            break;
        }
        // The loop condition guarantees size is at least 24, so the subtraction cannot wrap, and
        // 64 bits keep a huge len from overflowing the comparison.
        if (static_cast<uint64_t>(len) > static_cast<uint64_t>(size) - kOverhead) {
            result = kInputBadLength;
            break;
        }
        if (cmd < kCmdPush || cmd > kCmdWins) {
            result = kInputBadCommand;
            break;
        }
        s.rmtWnd = wnd;
        // Each segment, whatever its command, carries the peer's una, so data and probes
        // acknowledge earlier segments too.
        s.AckBelow(una);
        s.ShrinkBuf();
        if (cmd == kCmdAck) {
            // s.current is the time of the last Update, not of arrival. A timestamp ahead of it
            // gives a negative difference and is not used as a sample.
            if (Diff(s.current, ts) >= 0) s.UpdateRtt(Diff(s.current, ts));
            s.AckSn(sn);
            s.ShrinkBuf();
            // The first ack is taken unconditionally, because comparing with the initial 0 would
            // go wrong for sequence numbers past half the 32-bit range.
            if (!acked || Diff(sn, maxAck) > 0) maxAck = sn;
            acked = true;
        } else if (cmd == kCmdPush) {
            if (Diff(sn, s.rcvNxt + s.rcvWnd) < 0) {
                // Duplicates and numbers below rcvNxt are acknowledged again, as the earlier ack
                // may have been lost. Data beyond the window gets no ack, so the peer will resend
                // it.
                s.acks.emplace_back(sn, ts);
                s.TakeData(hd, sn, hd + kOverhead, len);
            }
        } else if (cmd == kCmdWask) {
            s.probe |= kAskTell;
        }
        data += kOverhead + len;
        size -= static_cast<long>(kOverhead + len);
    }
    // Also reached after a bad segment, so acks taken before it still count.
    if (acked) s.CountFastAck(maxAck);
    if (Diff(s.sndUna, prevUna) > 0) s.GrowCwnd();
    return result;
}

int Kcp::PeekSize() const {
    const SegList& q = s_->rcvQueue;
    if (q.empty()) return -1;
    const Segment& first = q.front();
    if (first.frg == 0) return static_cast<int>(first.len);
    // Recv removes whole messages, so the front segment begins one, and its frg tells how many
    // must follow: frg 2 needs 3 queued segments.
    if (q.size() < static_cast<size_t>(first.frg) + 1) return -1;
    int total = 0;
    for (const auto& seg : q) {
        total += static_cast<int>(seg.len);
        if (seg.frg == 0) return total;
    }
    return -1;
}

int Kcp::Recv(uint8_t* buffer, int len) {
    State& s = *s_;
    if (s.rcvQueue.empty()) return kRecvEmpty;
    const int size = PeekSize();
    if (size < 0) return kRecvIncomplete;
    if (size > len || (size > 0 && !buffer)) return kRecvBufferTooSmall;
    // Read before the copy loop frees segments; MoveReady may fill the queue again, which is why
    // the room is checked once more afterwards.
    const bool wasFull = s.rcvQueue.size() >= s.rcvWnd;
    int copied = 0;
    while (!s.rcvQueue.empty()) {
        auto it = s.rcvQueue.begin();
        if (it->len) std::memcpy(buffer + copied, it->data.data(), it->len);
        copied += static_cast<int>(it->len);
        const bool last = it->frg == 0;
        s.Free(s.rcvQueue, it);
        if (last) break;
    }
    s.MoveReady();
    // The peer stopped sending when our window filled; tell it the window is open again.
    if (wasFull && s.rcvQueue.size() < s.rcvWnd) s.probe |= kAskTell;
    return copied;
}

void Kcp::Flush() { s_->Flush(); }

void Kcp::Update(uint32_t current) {
    State& s = *s_;
    s.current = current;
    if (!s.updated) {
        s.updated = true;
        s.tsFlush = current;
    }
    int32_t slap = Diff(current, s.tsFlush);
    // A clock jump of 10 seconds or more in either direction restarts the schedule at the current
    // time and flushes now.
    if (slap >= 10000 || slap < -10000) {
        s.tsFlush = current;
        slap = 0;
    }
    if (slap >= 0) {
        // Steps from the planned time to keep a steady beat: interval 100 with a flush planned for
        // 1000 and run at 1030 puts the next at 1100. Run at 1250, 1100 has already passed, so the
        // next is 1350 and missed flushes are not made up.
        s.tsFlush += s.interval;
        if (Diff(current, s.tsFlush) >= 0) s.tsFlush = current + s.interval;
        s.Flush();
    }
}

uint32_t Kcp::Check(uint32_t current) const {
    const State& s = *s_;
    if (!s.updated) return current;
    uint32_t tsFlush = s.tsFlush;
    const int32_t slap = Diff(current, tsFlush);
    // Mirrors the reset in Update on a local copy, so the answer after a clock jump is "now".
    if (slap >= 10000 || slap < -10000) tsFlush = current;
    if (Diff(current, tsFlush) >= 0) return current;
    int32_t minimal = Diff(tsFlush, current);
    for (const auto& seg : s.sndBuf) {
        const int32_t due = Diff(seg.resendts, current);
        if (due <= 0) return current;
        minimal = std::min(minimal, due);
    }
    // Caps the wait at one interval. Data still in sndQueue has no resend time and is covered by
    // the planned flush.
    minimal = std::min(minimal, static_cast<int32_t>(s.interval));
    return current + static_cast<uint32_t>(minimal);
}

int Kcp::WaitSnd() const { return static_cast<int>(s_->sndBuf.size() + s_->sndQueue.size()); }
bool Kcp::IsDead() const { return s_->dead; }

}  // namespace kcp
