#pragma once
// Our engine for the KCP reliable-UDP protocol (message mode), wire-compatible with any
// standard peer. One object per conversation; it never reads a clock or touches a
// socket: the caller passes the time to Update/Check and sends what Output is given.
// Not thread-safe: the owner serialises every call.
#include <cstdint>
#include <functional>
#include <memory>

namespace kcp {

class Kcp {
public:
    // Receives each datagram the engine wants sent: one or more whole segments, at most
    // the MTU. Called only from inside Flush (and so Update); the bytes are valid during
    // the call.
    using Output = std::function<void(const uint8_t* data, int len)>;

    // Input results.
    static constexpr int kInputOk = 0;
    static constexpr int kInputBadHead = -1;    // shorter than a segment head, or a foreign conv
    static constexpr int kInputBadLength = -2;  // a segment's len runs past the data
    static constexpr int kInputBadCommand = -3; // cmd is none of PUSH, ACK, WASK, WINS

    // Recv results (a positive value is the message's size).
    static constexpr int kRecvEmpty = -1;
    static constexpr int kRecvIncomplete = -2;
    static constexpr int kRecvBufferTooSmall = -3;

    explicit Kcp(uint32_t conv);
    ~Kcp();
    Kcp(const Kcp&) = delete;
    Kcp& operator=(const Kcp&) = delete;

    uint32_t Conv() const;
    void SetOutput(Output output);

    // nodelay != 0 lowers the minimum RTO to 30 ms, drops the eighth of the RTO added to
    // a first transmission's wait, and makes time-outs grow the RTO by half (1) or by half
    // the estimate (2 or more) instead of doubling it (README.md, timing rules); interval
    // (ms) is clamped to 10..5000; resend is the number of later acks that triggers a
    // fast resend (0 off); nc = 1 turns the congestion window off. A negative argument
    // leaves its setting alone.
    void NoDelay(int nodelay, int interval, int resend, int nc);
    void SetMinRto(uint32_t rto);
    // 0, or -1 when the MTU cannot hold a segment head with room for data (< 50).
    int SetMtu(int mtu);
    // A value of 0 or less leaves that window alone; a receive window below 128 is
    // raised to 128, so it always holds the largest message.
    void WndSize(int sndwnd, int rcvwnd);

    // Queues one message (cut into MSS-sized fragments). 0, or -1 for a negative length
    // or a message that would need 128 fragments or more.
    int Send(const uint8_t* data, int len);
    // Feeds one received datagram; see the kInput codes. Segments before a bad one have
    // already been taken.
    int Input(const uint8_t* data, long size);
    // Copies the first complete message into buffer; see the kRecv codes. Nothing is
    // consumed unless the whole message is returned.
    int Recv(uint8_t* buffer, int len);
    // Size of the first queued message, or -1 when there is none or it is incomplete.
    int PeekSize() const;

    // Sends pending acks, window probes and the data the windows allow; resends what
    // timed out or was fast-acked. Does nothing before the first Update.
    void Flush();
    // Drives the timers: flushes when the interval has passed since the last flush.
    void Update(uint32_t current);
    // When Update must next run: now, the next flush, or the earliest resend.
    uint32_t Check(uint32_t current) const;

    // Segments not yet acknowledged: the send buffer plus the send queue.
    int WaitSnd() const;
    // True once some segment has been sent 20 times without an ack.
    bool IsDead() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace kcp
