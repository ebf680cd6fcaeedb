/*
 * Drives the chat client against a real TCP server on the loopback address and checks the bytes it
 * sends, the callbacks it makes and the state it reports. The tests play the server: they write
 * framed texts, wait until the client's receive thread has stacked them, then tick the client by
 * hand so that it acts on them. Engine time moves only when a test advances it, so heartbeats and
 * retries are exact, while waits on the network are bounded in wall time. Most tests start from a
 * finished login, and the fixture logs out and closes the server's descriptor after each one.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "net/chat/ChatManager.h"
#include "net/chat/ChatProtocol.h"
#include "platform/engine/Log.h"
#include "tests/net/chat/ChatHarness.h"

using namespace chatharness;
using namespace BX::Chat;
using BX::ScriptFunctionRef;
using BX::ScriptValue;

namespace {

// A script function that copies the record (or text) it is given during the call.
template <class T>
struct Capture {
    // Filled in the order of the calls, so the tests can check order as well as number.
    std::vector<T> got;
    // Runs after the argument has been recorded, so the record is kept even when this hook logs
    // the client out.
    std::function<void()> inside;
    // The lambda holds this, so a Capture must stay where it was built and outlive any tick that
    // could still call fn. An argument of the wrong number or kind returns false and records
    // nothing.
    ScriptFunctionRef fn = std::make_shared<BX::NativeScriptFunction>([this](std::span<const ScriptValue> args, ScriptValue*) {
        if (args.size() != 1) return false;
        if constexpr (std::is_same_v<T, std::string>) {
            if (!args[0].AsString()) return false;
            got.push_back(*args[0].AsString());
        } else {
            auto* n = args[0].AsNative();
            // The type has to be checked before the cast below, which would otherwise read some
            // other record as a T.
            if (!n || *n->type != typeid(T)) return false;
            got.push_back(*static_cast<T*>(n->ptr));
        }
        if (inside) inside();
        return true;
    });
};

// Call would succeed, so a client that skipped IsValid would go unnoticed by the function itself;
// the test relies on the logged message instead.
class NotAFunction final : public BX::ScriptFunction {
public:
    bool Call(std::span<const ScriptValue>, ScriptValue*) override { return true; }
    bool IsValid() const override { return false; }
};

// The values are the defaults of ChatDriver::Login. The text is compared byte for byte, so the
// spaces after the commas matter, and the VIP level 3 goes out as a quoted string.
const std::string kLoginS1 =
    R"({"c":"chat", "a":"login", "server_id":"s1", "user_id":"u1", "user_name":"Ann", "user_vip_level":"3", "country_id":"cn"})";

struct ChatTest : ::testing::Test {
    ChatDriver d;
    bxtest::LoopbackServer server;
    // The server's end of the current connection, or -1 when there is none. A test that gives the
    // descriptor away has to set it back to -1, because TearDown closes whatever is here.
    int s = -1;

    void TearDown() override {
        // Several tests have logged out or quit by now, so Logout has to accept being called
        // again.
        d.chat->Logout();
        bxtest::CloseFd(s);
    }
    // Connected and logged in: type 100 answered with the login request, read here.
    void ConnectAndLogin() {
        // A failed ASSERT leaves just this helper, not the test that called it, so later failures
        // in the same test may merely follow from one here.
        s = d.Connect(server);
        ASSERT_GE(s, 0);
        ASSERT_TRUE(bxtest::SendAllFd(s, ServerFrame(kType100)));
        // The tick does not wait for the network. Without this wait it could run before the text
        // has arrived and find nothing to answer.
        ASSERT_TRUE(d.WaitPending(1));
        d.chat->OnUpdate();
        const ClientMessage login = ReadClientMessage(s);
        ASSERT_TRUE(login.ok);
        ASSERT_EQ(login.text, kLoginS1);
    }
    // Sends a server text and ticks until the client has handled it.
    void Deliver(std::string_view text) {
        ASSERT_TRUE(bxtest::SendAllFd(s, ServerFrame(text)));
        // Expects an empty stack beforehand. A tick handles one text, so with an older one still
        // waiting the check for zero below would fail.
        ASSERT_TRUE(d.WaitPending(1));
        d.chat->OnUpdate();
        ASSERT_EQ(d.chat->PendingMessageCount(), 0u);
    }
};

}  // namespace

// ---- login ----

TEST_F(ChatTest, TheLoginRequestFollowsTheServersType100WithData) {
    s = d.Connect(server);
    ASSERT_GE(s, 0);
    EXPECT_EQ(d.chat->UserStatus(), EUserStatus::Login);
    EXPECT_TRUE(d.chat->HasReceiveThread());

    // Without "data" even type 100 is dropped: no login request.
    Deliver(R"({"type":100})");
    EXPECT_TRUE(bxtest::ReadAvailable(s, 50).empty());

    // The type is a string here and a number in kType100; both forms have to start the login.
    ASSERT_TRUE(bxtest::SendAllFd(s, ServerFrame(R"({"type":"100","data":{}})")));
    ASSERT_TRUE(d.WaitPending(1));
    d.chat->OnUpdate();
    const auto bytes = bxtest::ReadBytes(s, 4 + kLoginS1.size());
    ASSERT_EQ(bytes.size(), 4 + kLoginS1.size());
    // The client's length field counts its own four bytes, unlike the server's, which counts the
    // text alone.
    const uint32_t n = uint32_t(4 + kLoginS1.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<uint8_t>{uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)}));
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.end()), kLoginS1);
}

TEST_F(ChatTest, ASecondLoginWhileLoggedInChangesNothing) {
    d.Login(server.Port());
    // The first login already counts before any connection exists. The request read at the end
    // must therefore still carry s1 and u1, not this second identity.
    d.chat->Login("127.0.0.1", server.Port(), "other", "u2", "Bob", 9, "us");
    ASSERT_TRUE(d.TickUntil([&] { return d.chat->ConnectedStatus() == EConnectStatus::Connected; }));
    s = server.Accept();
    ASSERT_GE(s, 0);
    ASSERT_TRUE(bxtest::SendAllFd(s, ServerFrame(kType100)));
    ASSERT_TRUE(d.WaitPending(1));
    d.chat->OnUpdate();
    EXPECT_EQ(ReadClientMessage(s).text, kLoginS1);
}

TEST_F(ChatTest, AHostThatDoesNotResolveLeavesTheClientLoggedOut) {
    // The .invalid domain is reserved and does not resolve, so this takes the failure path with or
    // without a network.
    d.chat->Login("no-such-host.invalid", 9000, "s", "u", "n", 0, "c");
    EXPECT_EQ(d.chat->UserStatus(), EUserStatus::Logout);
    d.chat->Login(nullptr, 9000, "s", "u", "n", 0, "c");
    EXPECT_EQ(d.chat->UserStatus(), EUserStatus::Logout);
    // A nil identity value is an error to the caller; nothing changes.
    EXPECT_THROW(d.chat->Login("127.0.0.1", 9000, nullptr, "u", "n", 0, "c"), std::invalid_argument);
    EXPECT_EQ(d.chat->UserStatus(), EUserStatus::Logout);
}

// ---- heartbeat ----

TEST_F(ChatTest, HeartbeatTenSecondsAfterConnectingThenEveryTenSeconds) {
    ConnectAndLogin();  // the tick that handled type 100 also scheduled the heartbeat
    const float scheduled = d.chat->NextHeartbeatTime();
    // The driver sets the clock to 1.0 and connecting does not advance it, so the beat is due at
    // 11.0.
    EXPECT_FLOAT_EQ(scheduled, d.Now() + 10.0f);

    // At 10.5 nothing may go out; at 11.0 the beat must, so the due time itself counts as reached.
    // Steps such as 9.5 and 0.5 are exact in binary, which lets the sums land precisely on it.
    d.Advance(9.5);
    d.chat->OnUpdate();
    EXPECT_TRUE(bxtest::ReadAvailable(s, 50).empty());
    d.Advance(0.5);  // exactly 10 s
    d.chat->OnUpdate();
    auto beat = bxtest::ReadBytes(s, 57);
    ASSERT_EQ(beat.size(), 57u);
    EXPECT_EQ(std::string(beat.begin(), beat.end()), ChatManager::HeartBeatPackage());
    // Byte 3 is the low byte of the big-endian length: 57 in all, made of 4 for the length field
    // and 53 of text.
    EXPECT_EQ(beat[3], 57);

    // The next beat is due at 21.0, so 20.5 is still silent.
    d.Advance(9.5);
    d.chat->OnUpdate();
    EXPECT_TRUE(bxtest::ReadAvailable(s, 50).empty());
    d.Advance(0.5);
    d.chat->OnUpdate();
    EXPECT_EQ(bxtest::ReadBytes(s, 57).size(), 57u);
    EXPECT_TRUE(bxtest::ReadAvailable(s, 50).empty());  // one per interval
}

TEST_F(ChatTest, AfterAResumeTheNextHeartbeatGoesOutHalfASecondLater) {
    ConnectAndLogin();
    d.chat->OnGamePaused(true);
    EXPECT_FLOAT_EQ(d.chat->NextHeartbeatTime(), d.Now() + 10.0f);  // pausing changes nothing
    // The clock goes from 1.0 to 3.0 while paused. Resuming replaces the old due time of 11.0 with
    // 3.5, so 3.25 is silent and 3.5 sends.
    d.Advance(2.0);
    d.chat->OnGamePaused(false);
    EXPECT_FLOAT_EQ(d.chat->NextHeartbeatTime(), d.Now() + 0.5f);
    d.Advance(0.25);
    d.chat->OnUpdate();
    EXPECT_TRUE(bxtest::ReadAvailable(s, 50).empty());
    d.Advance(0.25);
    d.chat->OnUpdate();
    EXPECT_EQ(bxtest::ReadBytes(s, 57).size(), 57u);
}

// ---- requests ----

TEST_F(ChatTest, GroupFriendJoinAndLeaveMessagesGoOutExactly) {
    ConnectAndLogin();
    d.chat->SendMessageToGroup("g1", "hi \"all\"", "{\"k\":1}");
    d.chat->SendMessageToFriend("s1", "f2", "yo\n", "");
    d.chat->JoinGroup("g7");
    d.chat->LeaveGroup("g7");
    // Quotes and line breaks must be escaped, and the extra data travels as a string even when it
    // holds JSON. The spelling leaveGroup, with a small l beside JoinGroup, is part of what is
    // compared.
    const std::vector<std::string> expected = {
        R"({"c":"chat", "a":"SendToGroup", "group":"g1", "message":{"text":"hi \"all\"", "extra_data":"{\"k\":1}"}})",
        R"({"c":"chat", "a":"SendToFriend", "server_id":"s1", "friend_id":"f2", "message":{"text":"yo\n", "extra_data":""}})",
        R"({"c":"chat", "a":"JoinGroup", "group":"g7"})",
        R"({"c":"chat", "a":"leaveGroup", "group":"g7"})",
    };
    for (const std::string& e : expected) {
        const ClientMessage m = ReadClientMessage(s);
        ASSERT_TRUE(m.ok);
        EXPECT_EQ(m.length, 4 + e.size());
        EXPECT_EQ(m.text, e);
    }
}

TEST_F(ChatTest, ChangeLeagueRoomLeavesThenJoinsAndSkipsEmptyIds) {
    ConnectAndLogin();
    // The old room has to be left before the new one is joined; the two reads below fix that
    // order.
    d.chat->ChangeLeagueRoom("new", "old");
    EXPECT_EQ(ReadClientMessage(s).text, R"({"c":"chat", "a":"leaveGroup", "group":"old"})");
    EXPECT_EQ(ReadClientMessage(s).text, R"({"c":"chat", "a":"JoinGroup", "group":"new"})");
    d.chat->ChangeLeagueRoom("new2", "");
    EXPECT_EQ(ReadClientMessage(s).text, R"({"c":"chat", "a":"JoinGroup", "group":"new2"})");
    d.chat->ChangeLeagueRoom("", "");
    // Null ids count as empty here, whereas JoinGroup throws on a null id.
    d.chat->ChangeLeagueRoom(nullptr, nullptr);
    EXPECT_TRUE(bxtest::ReadAvailable(s, 50).empty());
}

TEST_F(ChatTest, NilOrTooLongTextsFailTheCallAndLeaveTheLinkAsItWas) {
    ConnectAndLogin();
    EXPECT_THROW(d.chat->SendMessageToGroup("g", nullptr, ""), std::invalid_argument);
    EXPECT_THROW(d.chat->JoinGroup(nullptr), std::invalid_argument);
    // The group's text alone already uses up the limit, so the JSON around it pushes the message
    // over.
    const std::string huge(ChatManager::s_MaxSendTextLength, 'x');
    EXPECT_THROW(d.chat->SendMessageToGroup("g", huge, ""), std::length_error);
    EXPECT_EQ(d.chat->ConnectedStatus(), EConnectStatus::Connected);
    EXPECT_TRUE(bxtest::ReadAvailable(s, 50).empty());
    // The longest text that fits goes out whole.
    const std::string fits(ChatManager::s_MaxSendTextLength - std::string(R"({"c":"chat", "a":"JoinGroup", "group":""})").size(), 'y');
    // The id is the limit less the length of the empty JoinGroup request, and y needs no escaping,
    // so the whole text is exactly s_MaxSendTextLength long.
    d.chat->JoinGroup(fits);
    const ClientMessage m = ReadClientMessage(s);
    EXPECT_TRUE(m.ok);
    // With the four bytes of the length field added, the longest text comes to exactly the body
    // limit.
    EXPECT_EQ(m.length, uint32_t(ChatManager::s_MessageMaxBodyLength));
}

TEST_F(ChatTest, SendsWhileNotConnectedAreDroppedSilently) {
    d.Login(server.Port());
    engine::LogCapture cap;
    // No tick has run since the login, so no connection attempt has been made yet.
    EXPECT_NO_THROW(d.chat->JoinGroup("g"));  // logged in, not yet connected
    EXPECT_EQ(d.chat->ConnectedStatus(), EConnectStatus::Disconnected);
    EXPECT_TRUE(d.chat->ShouldConnectServer());
    EXPECT_TRUE(cap.Errors().empty());
}

// ---- dispatch ----

TEST_F(ChatTest, DispatchOfLoginJoinGroupAndFriendMessages) {
    ConnectAndLogin();
    Capture<std::string> login;
    Capture<ChannelTarget> join;
    Capture<MessageInfo> group, friendMsg;
    d.chat->SetLoginCallLuaCallback(login.fn);
    d.chat->SetJoinCallLuaCallback(join.fn);
    d.chat->SetReceiveCallLuaCallback(group.fn);
    d.chat->SetReceiveMsgFriendCallBack(friendMsg.fn);

    const std::string loginAnswer = R"({ "type" : 200, "data" : {"ok":true}, "extra": [1, 2] })";
    Deliver(loginAnswer);
    ASSERT_EQ(login.got.size(), 1u);
    EXPECT_EQ(login.got[0], loginAnswer);  // the text exactly as it arrived

    Deliver(R"({"type":"201","data":{"client_group_id":"c1","group_id":"g1"}})");
    ASSERT_EQ(join.got.size(), 1u);
    EXPECT_EQ(join.got[0], ChannelTarget("c1", "g1"));

    // The sender's level and the time are plain numbers here; the line break between the fields is
    // ordinary JSON white space.
    Deliver(R"({"type":204,"data":{"send_user_info":{"user_id":"u9","user_level":5},"group_id":"g1","time":77,
                "message":{"text":"hello","extra_data":"e"}}})");
    ASSERT_EQ(group.got.size(), 1u);
    EXPECT_EQ(group.got[0].mSenderInfo.UserId, "u9");
    EXPECT_EQ(group.got[0].mSenderInfo.UserLevel, 5);
    EXPECT_EQ(group.got[0].ChannelId, "g1");
    EXPECT_EQ(group.got[0].Date, 77);
    EXPECT_EQ(group.got[0].TextMessage, "hello");
    EXPECT_EQ(group.got[0].ExtraData, "e");

    Deliver(R"({"type":"205","data":{"friend_id":"me","message":{"text":"psst"}}})");
    ASSERT_EQ(friendMsg.got.size(), 1u);
    EXPECT_EQ(friendMsg.got[0].ReceiverId, "me");
    EXPECT_EQ(friendMsg.got[0].TextMessage, "psst");
    // A missing extra_data stays unset, which is different from the empty string a sender can
    // give.
    EXPECT_FALSE(friendMsg.got[0].ExtraData.has_value());

    // Without "data", or of a type that is not acted on: dropped.
    Deliver(R"({"type":200})");
    Deliver(R"({"type":204,"msg":{}})");
    Deliver(R"({"type":202,"data":{}})");
    Deliver(R"({"type":10,"data":{}})");
    // Still the four messages from above, one per callback, so none of the last four texts reached
    // a function.
    EXPECT_EQ(login.got.size() + join.got.size() + group.got.size() + friendMsg.got.size(), 4u);
}

TEST_F(ChatTest, MessagesWithoutAFunctionSetChangeNothing) {
    ConnectAndLogin();
    engine::LogCapture cap;
    // These types do have handlers and carry data, so the one thing missing is the function. That
    // is a normal state and must not log an error.
    Deliver(R"({"type":200,"data":{}})");
    Deliver(R"({"type":201,"data":{}})");
    Deliver(R"({"type":204,"data":{}})");
    Deliver(R"({"type":205,"data":{}})");
    EXPECT_TRUE(cap.Errors().empty());
}

TEST_F(ChatTest, ThreeTextsOfOneFrameAreHandedOutOverThreeFramesNewestFirst) {
    ConnectAndLogin();
    Capture<std::string> login;
    d.chat->SetLoginCallLuaCallback(login.fn);
    std::vector<uint8_t> all;
    for (const char* t : {R"({"type":200,"data":1})", R"({"type":200,"data":2})", R"({"type":200,"data":3})"}) {
        auto f = ServerFrame(t);
        all.insert(all.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(bxtest::SendAllFd(s, all));
    // All three must be stacked before the first tick. Otherwise the newest-first order would
    // depend on how fast they arrive.
    ASSERT_TRUE(d.WaitPending(3));
    for (size_t frame = 1; frame <= 3; ++frame) {
        d.chat->OnUpdate();
        EXPECT_EQ(login.got.size(), frame);
    }
    EXPECT_EQ(login.got, (std::vector<std::string>{R"({"type":200,"data":3})", R"({"type":200,"data":2})",
                                                   R"({"type":200,"data":1})"}));
}

// A flood the ticks cannot keep up with: the stack keeps the newest texts, drops the
// oldest and says how many went (it used to grow without bound).
TEST_F(ChatTest, AFloodKeepsTheNewestTextsAndCountsTheDroppedOnes) {
    ConnectAndLogin();
    Capture<std::string> login;
    d.chat->SetLoginCallLuaCallback(login.fn);
    // 256 kept and 44 more make 300 texts, numbered from 1, so the numbers show which ones
    // survived.
    const size_t kept = ChatManager::s_MessageStackCapacity, extra = 44;
    std::vector<uint8_t> all;
    for (size_t i = 1; i <= kept + extra; ++i) {
        auto f = ServerFrame(R"({"type":200,"data":)" + std::to_string(i) + "}");
        all.insert(all.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(bxtest::SendAllFd(s, all));
    bxtest::Deadline deadline(3000);
    // The pending count stops at the capacity, so the wait is on pending plus dropped, which
    // reaches 300 once every text has been read.
    while (d.chat->PendingMessageCount() + d.chat->DroppedMessageCount() < kept + extra && !deadline.Passed())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(d.chat->PendingMessageCount(), kept);
    EXPECT_EQ(d.chat->DroppedMessageCount(), extra);

    engine::LogCapture cap;
    d.chat->OnUpdate();
    // The second tick hands out text 299 and must not repeat the warning about the dropped texts.
    d.chat->OnUpdate();
    EXPECT_EQ(login.got, (std::vector<std::string>{R"({"type":200,"data":300})", R"({"type":200,"data":299})"}));
    EXPECT_EQ(cap.Warnings(), std::vector<std::string>{
                                  "[ChatManager] 44 received messages dropped: at most 256 wait for the ticks (44 in all)"})
        << "logged once";
    while (d.chat->PendingMessageCount() > 0) d.chat->OnUpdate();
    // The first two ticks are included: 300 down to 45 is 256 texts.
    ASSERT_EQ(login.got.size(), kept);
    EXPECT_EQ(login.got.back(), R"({"type":200,"data":45})") << "the oldest kept is the first after the dropped";
}

TEST_F(ChatTest, AServerLengthOfFiveReadsExactlyFiveBytes) {
    ConnectAndLogin();
    Capture<std::string> login;
    d.chat->SetLoginCallLuaCallback(login.fn);
    // A 5-byte text the JSON reader drops, then a real message right behind it.
    std::vector<uint8_t> bytes = RawLength(5);
    for (char c : std::string("12345")) bytes.push_back(uint8_t(c));
    auto next = ServerFrame(R"({"type":200,"data":0})");
    bytes.insert(bytes.end(), next.begin(), next.end());
    engine::LogCapture cap;
    ASSERT_TRUE(bxtest::SendAllFd(s, bytes));
    ASSERT_TRUE(d.WaitPending(2));
    // The newest text comes first, so this tick handles the type 200 message and the next one the
    // 12345, which is valid JSON but not an object.
    d.chat->OnUpdate();
    d.chat->OnUpdate();
    EXPECT_EQ(login.got, std::vector<std::string>{R"({"type":200,"data":0})"});
    EXPECT_TRUE(cap.ContainsFragment("not a JSON object: 12345"));
    // A zero length carries no text.
    ASSERT_TRUE(bxtest::SendAllFd(s, RawLength(0)));
    Deliver(R"({"type":200,"data":9})");
    EXPECT_EQ(login.got.size(), 2u);
}

// ---- mend: invalid JSON and uncallable functions are logged and dropped ----

TEST_F(ChatTest, InvalidJsonAndUncallableOrFailingFunctionsAreLoggedNeverThrown) {
    ConnectAndLogin();
    engine::LogCapture cap;
    EXPECT_NO_THROW(Deliver("{broken"));
    EXPECT_NO_THROW(Deliver("\"just a string\""));
    // One error for the broken text and one for the valid JSON that is a string rather than an
    // object.
    EXPECT_EQ(cap.Errors().size(), 2u);

    d.chat->mLoginCallBack = std::make_shared<NotAFunction>();
    EXPECT_NO_THROW(Deliver(R"({"type":200,"data":{}})"));
    EXPECT_TRUE(cap.ContainsFragment("type 200 cannot be called; message dropped"));

    // The exception must stop inside the tick: it is logged and the connection stays up, as the
    // checks below require.
    d.chat->mJoinGroupCallBack = std::make_shared<BX::NativeScriptFunction>(
        [](std::span<const ScriptValue>, ScriptValue*) -> bool { throw std::runtime_error("script error"); });
    EXPECT_NO_THROW(Deliver(R"({"type":201,"data":{}})"));
    EXPECT_TRUE(cap.ContainsFragment("type 201 failed"));
    EXPECT_EQ(d.chat->ConnectedStatus(), EConnectStatus::Connected);

    // Invalid UTF-8 is decoded with replacement characters before it is read.
    Capture<std::string> login;
    d.chat->SetLoginCallLuaCallback(login.fn);
    // The byte 0xFF cannot occur in UTF-8. It comes out as EF BF BD, the encoding of the
    // replacement character U+FFFD, and the message is still delivered.
    Deliver("{\"type\":200,\"data\":\"a\xff\"}");
    ASSERT_EQ(login.got.size(), 1u);
    EXPECT_EQ(login.got[0], "{\"type\":200,\"data\":\"a\xef\xbf\xbd\"}");
}

// ---- mend: callbacks run outside the lock ----

TEST_F(ChatTest, AScriptThatLogsOutFromACallbackDoesNotDeadlock) {
    ConnectAndLogin();
    Capture<std::string> login;
    // Logout has to end the receive thread, which may at that moment be waiting to push a text. If
    // the tick held the message lock around the callback, the two could wait for each other for
    // good.
    login.inside = [&] { d.chat->Logout(); };
    d.chat->SetLoginCallLuaCallback(login.fn);
    // A stream of texts keeps the receive thread pushing while the callback runs.
    std::vector<uint8_t> flood;
    for (int i = 0; i < 2000; ++i) {
        auto f = ServerFrame(R"({"type":200,"data":{}})");
        flood.insert(flood.end(), f.begin(), f.end());
    }
    // Sent from its own thread because the flood may fill the socket buffers while the tick is
    // running. The result is ignored, since the logout can cut the connection before everything is
    // out.
    std::thread sender([&] { bxtest::SendAllFd(s, flood); });
    ASSERT_TRUE(d.WaitPending(1));
    d.chat->OnUpdate();
    sender.join();
    // Many more texts may have been waiting, but the logout inside the first callback ends the
    // delivery.
    EXPECT_EQ(login.got.size(), 1u);
    EXPECT_EQ(d.chat->UserStatus(), EUserStatus::Logout);
    EXPECT_FALSE(d.chat->HasReceiveThread());
    EXPECT_EQ(d.chat->PendingMessageCount(), 0u);
    EXPECT_TRUE(PeerClosed(s));
}

// ---- mend: the queue is cleared at Logout ----

TEST_F(ChatTest, LogoutEmptiesTheMessageStack) {
    ConnectAndLogin();
    Capture<std::string> login;
    d.chat->SetLoginCallLuaCallback(login.fn);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(bxtest::SendAllFd(s, ServerFrame(R"({"type":200,"data":"old"})")));
    // The texts are stacked but no tick has run, so they are still undelivered when the logout
    // comes.
    ASSERT_TRUE(d.WaitPending(3));
    d.chat->Logout();
    EXPECT_EQ(d.chat->PendingMessageCount(), 0u);
    EXPECT_EQ(d.chat->UserStatus(), EUserStatus::Logout);
    d.chat->OnUpdate();  // logged out: nothing
    bxtest::CloseFd(s);

    s = d.Connect(server);
    ASSERT_GE(s, 0);
    // Five ticks are more than the three old texts would need, so any that survived the logout
    // would show up here.
    for (int i = 0; i < 5; ++i) d.chat->OnUpdate();
    EXPECT_TRUE(login.got.empty());
    EXPECT_EQ(d.chat->mLoginCallBack, login.fn);  // the functions stay set
}

// ---- reconnects ----

TEST_F(ChatTest, AgainstAnUnreachableServerAttemptsRepeatAboutEveryFiveSeconds) {
    // Nobody listens on this port, so an attempt is refused quickly; the refusal must not bring
    // the next attempt forward.
    const uint16_t unused = bxtest::UnusedPort();
    d.Login(unused);
    std::vector<float> starts;
    uint64_t seen = 0;
    for (int i = 0; i < 170; ++i) {  // 17 s in steps of 0.1 s
        d.chat->OnUpdate();
        if (d.chat->ConnectAttempts() != seen) {
            seen = d.chat->ConnectAttempts();
            starts.push_back(d.Now());
        }
        d.Advance(0.1);
    }
    // With gaps a little over 5 s, for instance 0, 5.2, 10.4 and 15.6, four starts fit into 17 s;
    // a fifth would need more than 20.
    ASSERT_EQ(starts.size(), 4u);
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GT(starts[i] - starts[i - 1], 5.0f);
        // The clock moves in steps of 0.1 s, so the upper bound leaves about three ticks for
        // noticing the timeout and starting again.
        EXPECT_LT(starts[i] - starts[i - 1], 5.35f);
    }
    EXPECT_EQ(d.chat->UserStatus(), EUserStatus::Login);
}

TEST_F(ChatTest, AnAttemptStartedAtRealTimeZeroStillTimesOut) {
    // The driver starts the clock at 1.0, which would hide the case: a start time of 0 must not be
    // taken for no attempt at all.
    d.engine.manualClock()->Set(0.0);
    d.Login(bxtest::UnusedPort());
    d.chat->OnUpdate();  // the attempt starts at 0
    EXPECT_EQ(d.chat->ConnectAttempts(), 1u);
    d.Advance(5.1);
    // Two ticks are allowed after the timeout, so giving up on the old attempt and starting the
    // new one may fall in different ticks.
    d.chat->OnUpdate();
    d.chat->OnUpdate();
    EXPECT_EQ(d.chat->ConnectAttempts(), 2u);
}

TEST_F(ChatTest, AfterTheServerClosesTheClientReconnectsAndLogsInAtTheNextType100) {
    ConnectAndLogin();
    Capture<std::string> login;
    d.chat->SetLoginCallLuaCallback(login.fn);
    bxtest::CloseFd(s);  // an orderly end of the stream: the read yields no bytes
    // The link is marked down at once, without waiting for a heartbeat to fail.
    ASSERT_TRUE(d.TickUntil([&] { return d.chat->ConnectAttempts() == 2; }));
    ASSERT_TRUE(d.TickUntil([&] { return d.chat->ConnectedStatus() == EConnectStatus::Connected; }));
    s = server.Accept();
    ASSERT_GE(s, 0);
    ASSERT_TRUE(bxtest::SendAllFd(s, ServerFrame(kType100)));
    ASSERT_TRUE(d.WaitPending(1));
    d.chat->OnUpdate();
    EXPECT_EQ(ReadClientMessage(s).text, kLoginS1);  // the same login request again
    // The callback was set before the link broke and must still be in place on the new one.
    Deliver(R"({"type":200,"data":{"again":1}})");
    EXPECT_EQ(login.got.size(), 1u);
}

TEST_F(ChatTest, AResetByTheServerMarksTheLinkDownAndReconnects) {
    ConnectAndLogin();
    bxtest::ResetFd(s);
    // ResetFd takes the descriptor by value and closes it. Leaving the old number in s would make
    // TearDown close it again, by then perhaps another socket.
    s = -1;
    ASSERT_TRUE(d.TickUntil([&] { return d.chat->ConnectAttempts() == 2; }));
    ASSERT_TRUE(d.TickUntil([&] { return d.chat->ConnectedStatus() == EConnectStatus::Connected; }));
    s = server.Accept();
    EXPECT_GE(s, 0);
}

TEST_F(ChatTest, AFailedSendReconnectsAtTheNextTick) {
    ConnectAndLogin();
    // The server goes away; sends fail once the kernel knows.
    bxtest::ResetFd(s);
    s = -1;
    bxtest::Deadline deadline(3000);
    // A send shortly after the reset may still succeed, so it is repeated until the link is marked
    // down. No tick runs in this loop, so noticing the loss cannot depend on one.
    while (d.chat->ConnectedStatus() == EConnectStatus::Connected && !deadline.Passed()) {
        d.chat->JoinGroup("g");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_NE(d.chat->ConnectedStatus(), EConnectStatus::Connected);
    ASSERT_TRUE(d.TickUntil([&] { return d.chat->ConnectAttempts() == 2; }));
}

// ---- mend: a length the body buffer cannot hold is a protocol error ----

TEST_F(ChatTest, AnOversizedOrNegativeLengthClosesAndReconnects) {
    ConnectAndLogin();
    // The first value is one above the limit. The second is -16 when read as a signed 32-bit
    // number, so a check against the upper limit alone could let it through.
    for (uint32_t bad : {uint32_t(ChatManager::s_MessageMaxBodyLength + 1), 0xFFFFFFF0u}) {
        // A fresh capture for each round, so the protocol error found below belongs to this length
        // and not to the one before.
        engine::LogCapture cap;
        const uint64_t attempts = d.chat->ConnectAttempts();
        std::vector<uint8_t> bytes = RawLength(bad);
        // The 64 bytes behind the header would be taken for text or further frames if the client
        // kept reading; the empty stack at the end shows that it did not.
        bytes.resize(bytes.size() + 64, 'z');
        ASSERT_TRUE(bxtest::SendAllFd(s, bytes));
        ASSERT_TRUE(d.TickUntil([&] { return d.chat->ConnectAttempts() == attempts + 1; }));
        EXPECT_TRUE(PeerClosed(s));  // the old connection was closed
        bxtest::CloseFd(s);
        ASSERT_TRUE(d.TickUntil([&] { return d.chat->ConnectedStatus() == EConnectStatus::Connected; }));
        // The next round sends its bad length over this new connection, so the client has to
        // recover fully from the first.
        s = server.Accept();
        ASSERT_GE(s, 0);
        EXPECT_TRUE(cap.ContainsFragment("protocol error"));
        EXPECT_EQ(d.chat->PendingMessageCount(), 0u);
    }
}

// ---- logout ----

TEST_F(ChatTest, LogoutClosesTheConnectionAndStopsTheTicks) {
    ConnectAndLogin();
    d.chat->Logout();
    EXPECT_EQ(d.chat->UserStatus(), EUserStatus::Logout);
    EXPECT_EQ(d.chat->ConnectedStatus(), EConnectStatus::Disconnected);
    EXPECT_FALSE(d.chat->HasReceiveThread());
    EXPECT_TRUE(PeerClosed(s));
    const uint64_t attempts = d.chat->ConnectAttempts();
    // 30 s is well past both the retry interval and the heartbeat interval, so a client that still
    // ticked would have made another attempt.
    d.Advance(30);
    d.chat->OnUpdate();
    EXPECT_EQ(d.chat->ConnectAttempts(), attempts);
}

TEST_F(ChatTest, OnGameQuitEndsTheConnectionWhenLoggedIn) {
    ConnectAndLogin();
    // Quitting has to end the thread and the socket without a Logout before it; the one in
    // TearDown then finds the connection already gone.
    d.chat->OnGameQuit();
    EXPECT_FALSE(d.chat->HasReceiveThread());
    EXPECT_TRUE(PeerClosed(s));
}
