// The game networking's classes as scripts see them (its entries of BindCustom's list),
// and the two carriers of received messages the scripts' receive function reads.
#include <optional>
#include <string>

#include "foundation/pools/ByteBuffer.h"
#include "net/chat/ChatManager.h"
#include "net/chat/ChatRecords.h"
#include "net/connection/SkynetClientManager.h"
#include "net/connection/SkynetManagerWrapper.h"
#include "net/kcp/UdpMessage.h"
#include "net/sdk/OpenADManager.h"
#include "net/sdk/QDSDKManager.h"
#include "net/stream/MessageList.h"
#include "platform/lua/ClassBuilder.h"
#include "shell/bind/SubsystemScriptClasses.h"

namespace BX::Shell {
namespace {

using lua::ClassBuilder;
using lua::LuaState;
using BX::ScriptFunctionRef;

// Results of the SDK come back through script functions that are set one by one: separate success
// and failure setters for init, login, purchase and share, plus one for the back key. InitShare
// alone needs a lambda, because its text may be nil.
void RegisterQDSDK(LuaState& s) {
    using Q = QDSDKManager;
    ClassBuilder<Q>(s, "QDSDKManager")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return Q::Instance(); })
        .Method("InitSDK", &Q::InitSDK)
        .Method("Login", &Q::Login)
        .Method("SubmitServerAndRole", &Q::SubmitServerAndRole)
        .Method("Purchase", &Q::Purchase)
        .Method("exitGame", &Q::exitGame)
        .Method("IsSDKReady", &Q::IsSDKReady)
        .Method("HasPermissionWriteStorage", &Q::HasPermissionWriteStorage)
        .Method("IsRotationLocked", &Q::IsRotationLocked)
        .Method("DisplayUserService", &Q::DisplayUserService)
        .Method("OnDeviceOrientationChange", &Q::OnDeviceOrientationChange)
        .Method("RemoveDeviceOrientationObserver", &Q::RemoveDeviceOrientationObserver)
        .Method("RegisterDeviceOrientationHandler", &Q::RegisterDeviceOrientationHandler)
        .Method("InitShare",
                [](Q& q, const std::optional<std::string>& sub) {
                    // A nil argument becomes a NullableText made from nullptr, so InitShare can
                    // tell it from an empty string. The string belongs to the caller's optional,
                    // which lasts until the call returns.
                    q.InitShare(sub ? Text::NullableText(*sub) : Text::NullableText(nullptr));
                })
        .Method("ShowPlatformList", &Q::ShowPlatformList)
        .Method("showToast", &Q::showToast)
        .Method("SetQDInitSDKSuccessCallback", &Q::SetQDInitSDKSuccessCallback)
        .Method("SetQDKInitSDKFailedCallback", &Q::SetQDKInitSDKFailedCallback)
        .Method("SetQDLoginSuccessCallback", &Q::SetQDLoginSuccessCallback)
        .Method("SetQDLoginFailedCallback", &Q::SetQDLoginFailedCallback)
        .Method("SetQDPurchaseSuccessCallback", &Q::SetQDPurchaseSuccessCallback)
        .Method("SetQDPurchaseFailedCallback", &Q::SetQDPurchaseFailedCallback)
        .Method("SetOnQDSDKShareSuccess", &Q::SetOnQDSDKShareSuccess)
        .Method("SetOnQDSDKShareFailed", &Q::SetOnQDSDKShareFailed)
        .Method("SetOnBackKeyDownCallback", &Q::SetOnBackKeyDownCallback);
}

// Each ad event has its own setter, nine in all, and no property reads a handler back, so a script
// that wants to restore an earlier handler must remember it itself.
void RegisterOpenAD(LuaState& s) {
    using O = OpenADManager;
    ClassBuilder<O>(s, "OpenADManager")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return O::Instance(); })
        .Method("InitAd", &O::InitAd)
        .Method("LoadAd", &O::LoadAd)
        .Method("ShowAd", &O::ShowAd)
        .Method("SetAdLoadErrorCallback", &O::SetAdLoadErrorCallback)
        .Method("SetAdVideoCachedCallback", &O::SetAdVideoCachedCallback)
        .Method("SetAdShowCallback", &O::SetAdShowCallback)
        .Method("SetAdVideoBarClickCallback", &O::SetAdVideoBarClickCallback)
        .Method("SetAdCloseCallback", &O::SetAdCloseCallback)
        .Method("SetAdVideoCompleteCallback", &O::SetAdVideoCompleteCallback)
        .Method("SetAdVideoErrorCallback", &O::SetAdVideoErrorCallback)
        .Method("SetAdRewardVerifyCallback", &O::SetAdRewardVerifyCallback)
        .Method("SetAdSkippedVideoCallback", &O::SetAdSkippedVideoCallback);
}

void RegisterChatManager(LuaState& s) {
    using C = Chat::ChatManager;
    using T = std::optional<std::string>;
    // Does for the chat calls what TextOf does for the string helpers: nil stays distinct from
    // empty text. It captures nothing, so copying it into the lambdas below is free, and copying
    // is needed because they outlive this function.
    auto text = [](const T& v) { return v ? Text::NullableText(*v) : Text::NullableText(nullptr); };
    // Scripts can reach the manager as the property Instance or by calling GetInstance(); both run
    // the same C++ function. The callbacks are also open in two ways, through the four Set
    // functions and through the four mXxxCallBack properties.
    ClassBuilder<C>(s, "BX.Chat.ChatManager")
        .LongLived()
        .StaticProperty("Instance", [] { return C::Instance(); })
        .Static("GetInstance", [] { return C::Instance(); })
        .Method("Login",
                [text](C& c, T domain, int port, T server, T user, T name, int vip, T country) {
                    // The five texts may be nil, but port and vip are plain ints and need a
                    // number. Since server, user and name share one type, the compiler can't
                    // notice if two of them are swapped; keep this order in step with the script
                    // callers.
                    c.Login(text(domain), port, text(server), text(user), text(name), vip, text(country));
                })
        .Method("Logout", &C::Logout)
        .Method("JoinGroup", [text](C& c, T group) { c.JoinGroup(text(group)); })
        .Method("LeaveGroup", [text](C& c, T group) { c.LeaveGroup(text(group)); })
        .Method("SendMessageToGroup",
                [text](C& c, T group, T message, T extra) { c.SendMessageToGroup(text(group), text(message), text(extra)); })
        .Method("SetLoginCallLuaCallback", &C::SetLoginCallLuaCallback)
        .Method("SetJoinCallLuaCallback", &C::SetJoinCallLuaCallback)
        .Method("SetReceiveCallLuaCallback", &C::SetReceiveCallLuaCallback)
        .Method("SetReceiveMsgFriendCallBack", &C::SetReceiveMsgFriendCallBack)
        .Method("SendMessageToFriend",
                [text](C& c, T server, T user, T message, T extra) {
                    // A friend is addressed by two texts, server and then user, where a group
                    // needs just one. In ChangeLeagueRoom below, the new city comes before the old
                    // one, and as both are texts, a swap would go unnoticed.
                    c.SendMessageToFriend(text(server), text(user), text(message), text(extra));
                })
        .Method("ChangeLeagueRoom", [text](C& c, T newCity, T oldCity) { c.ChangeLeagueRoom(text(newCity), text(oldCity)); })
        .Property("mLoginCallBack", &C::mLoginCallBack)
        .Property("mJoinGroupCallBack", &C::mJoinGroupCallBack)
        .Property("mReceiveMessageCallBack", &C::mReceiveMessageCallBack)
        .Property("mReceiveMsgFriendCallBack", &C::mReceiveMsgFriendCallBack);
}

// Scripts can build a target empty and fill in the two ids, or pass two texts at once. There is no
// form with a single text.
void RegisterChannelTarget(LuaState& s) {
    using C = Chat::ChannelTarget;
    ClassBuilder<C>(s, "BX.Chat.ChannelTarget")
        .Constructor<>()
        .Constructor<Chat::ChatText, Chat::ChatText>()
        .Property("client_group_id", &C::client_group_id)
        .Property("server_group_id", &C::server_group_id);
}

// The same message can be read through properties bound to its members and through the get
// functions. getSenderInfo returns a copy of the mSenderInfo member, while getChannelId,
// getTextMessage and getData run the class's own functions, which needn't give the same result as
// the property of similar name. getMessageType arrives as an int.
void RegisterMessageInfo(LuaState& s) {
    using M = Chat::MessageInfo;
    ClassBuilder<M>(s, "BX.Chat.MessageInfo")
        .Constructor<>()
        .Property("ChannelId", &M::ChannelId)
        .Property("Date", &M::Date)
        .Property("TextMessage", &M::TextMessage)
        .Property("ExtraData", &M::ExtraData)
        .Property("ReceiverId", &M::ReceiverId)
        .Property("mSenderInfo", &M::mSenderInfo)
        .Method("getSenderInfo", [](M& m) { return m.mSenderInfo; })
        .Method("getChannelId", [](M& m) { return m.getChannelId(); })
        .Method("getMessageType", [](M& m) { return static_cast<int>(m.getMessageType()); })
        .Method("getData", &M::getData)
        .Method("getTextMessage", [](M& m) { return m.getTextMessage(); });
}

// Plain data with no functions of its own; scripts usually meet it as the sender held by a
// MessageInfo. The parameterless constructor also lets them create one and fill in its properties.
void RegisterMessageSenderInfo(LuaState& s) {
    using M = Chat::MessageSenderInfo;
    ClassBuilder<M>(s, "BX.Chat.MessageSenderInfo")
        .Constructor<>()
        .Property("ServerId", &M::ServerId)
        .Property("UserId", &M::UserId)
        .Property("UserName", &M::UserName)
        .Property("UserLevel", &M::UserLevel)
        .Property("VipLevel", &M::VipLevel)
        .Property("Avatar", &M::Avatar)
        .Property("ExtraInfo", &M::ExtraInfo)
        .Property("ClientId", &M::ClientId)
        .Property("CountryId", &M::CountryId);
}

// Connect takes five to eight arguments: the optional ones are the TCP reconnect, the
// TCP connect and the KCP state functions. Send takes the message as a string.
void RegisterClientManager(LuaState& s) {
    using M = Network::SkynetClientManager;
    using F = ScriptFunctionRef;
    // The four Connect forms pass on only the arguments they were given, so the C++ declaration
    // decides what the missing ones mean. The script functions are taken by value and moved on,
    // since the lambdas don't need them again. Send wraps the script's string in a view that is
    // valid only during the call, and passes length as given without comparing it with the
    // string's size. The property use has a getter only; mode can also be written, through a cast
    // that accepts any int.
    ClassBuilder<M>(s, "BX.Network.SkynetClientManager")
        .LongLived()
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Method("CreateObject", &M::CreateObject)
        .Method("SetFailCallback", &M::SetFailCallback)
        .Method("SetAutoReconnect", &M::SetAutoReconnect)
        .Method("SetKcpPortDiff", &M::SetKcpPortDiff)
        .Method("setLoginCallBack", &M::setLoginCallBack)
        .Method("Connect", [](M& m, const std::string& ip, int port, F recv, F conn,
                              int mode) { m.Connect(ip, port, std::move(recv), std::move(conn), mode); })
        .Method("Connect",
                [](M& m, const std::string& ip, int port, F recv, F conn, int mode, F re) {
                    // The sixth argument is the TCP reconnect function. It comes after mode, so a
                    // script can't supply it without giving a mode as well.
                    m.Connect(ip, port, std::move(recv), std::move(conn), mode, std::move(re));
                })
        .Method("Connect",
                [](M& m, const std::string& ip, int port, F recv, F conn, int mode, F re, F tcp) {
                    // The TCP connect function is seventh, behind the reconnect function; the two
                    // have the same type, so only their position tells them apart.
                    m.Connect(ip, port, std::move(recv), std::move(conn), mode, std::move(re), std::move(tcp));
                })
        .Method("Connect",
                [](M& m, const std::string& ip, int port, F recv, F conn, int mode, F re, F tcp, F kcp) {
                    // The full order is ip, port, receive, connect, mode, TCP reconnect, TCP
                    // connect, KCP state. The arguments are matched by position, so a script that
                    // wants the KCP function in eighth place must also fill the sixth and seventh.
                    m.Connect(ip, port, std::move(recv), std::move(conn), mode, std::move(re), std::move(tcp),
                              std::move(kcp));
                })
        .Method("IsConnected", &M::IsConnected)
        .Method("Send", [](M& m, const std::string& bytes, int length) { m.Send(std::string_view(bytes), length); })
        .Method("Disconnect", &M::Disconnect)
        .Method("CloseSocket", &M::CloseSocket)
        .Method("SocketReset", &M::SocketReset)
        .Method("ForceReconnect", &M::ForceReconnect)
        .Method("ReConnect", &M::ReConnect)
        .Method("ReLogin", &M::ReLogin)
        .Method("getCurSocketStatus", [](M& m) { return static_cast<int>(m.getCurSocketStatus()); })
        .Method("BXUpdate", &M::BXUpdate)
        .Method("OnApplicationPause", &M::OnApplicationPause)
        .Method("OnDestroy", &M::OnDestroy)
        .Method("OnApplicationQuit", &M::OnApplicationQuit)
        .Method("OnTcpConnect", &M::OnTcpConnect)
        .Method("OnTcpReConnect", &M::OnTcpReConnect)
        .Method("OnDisconnect", &M::OnDisconnect)
        .Method("OnTcpDisconnect", &M::OnTcpDisconnect)
        .Method("OnKcpDisconnect", &M::OnKcpDisconnect)
        .Property("fd", &M::fd)
        .Property("token", &M::token)
        .Property("kcpPortDiff", &M::kcpPortDiff)
        .Property("use", [](M& m) { return static_cast<int>(m.use); })
        .Property("mode", [](M& m) { return static_cast<int>(m.mode); },
                  [](M& m, int v) { m.mode = static_cast<Network::MODE>(v); });
    // These numbers are written by hand and must equal those of Network::MODE, because Connect
    // takes the mode as an int and the mode property casts between the two. For example, a script
    // that writes 1 to mode selects KCP.
    lua::EnumBuilder(s, "BX.Network.MODE").Value("DEFAULT", -1).Value("TCP", 0).Value("KCP", 1).Value("AUTO", 2);
    // USE is numbered differently from MODE: TCP is 1 here but 0 there, and KCP is 2 here but 1
    // there. Compare the use property with this table only; a use of 1 means TCP, yet it would
    // equal MODE.KCP.
    lua::EnumBuilder(s, "BX.Network.USE").Value("NONE", 0).Value("TCP", 1).Value("KCP", 2);
}

// BXUpdate exists on this component and on SkynetClientManager under the same name; a script call
// runs the one that belongs to the object it is called on.
void RegisterManagerWrapper(LuaState& s) {
    using W = Network::SkynetManagerWrapper;
    ClassBuilder<W>(s, "BX.Network.SkynetManagerWrapper")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return W::Instance(); })
        .Method("BXUpdate", &W::BXUpdate);
}

// Scripts see constants only, read from the class without an object. The lambdas return them by
// value, so no pointer to the C++ constants has to be taken or kept.
void RegisterUdpMessage(LuaState& s) {
    using U = Network::skynet::UdpMessage;
    ClassBuilder<U>(s, "BX.Network.skynet.UdpMessage")
        .StaticProperty("C2S_SYN", [] { return U::C2S_SYN; })
        .StaticProperty("S2C_SYN", [] { return U::S2C_SYN; })
        .StaticProperty("C2S_ACK", [] { return U::C2S_ACK; })
        .StaticProperty("S2C_ACK", [] { return U::S2C_ACK; })
        .StaticProperty("MIN_PACKET_LEN", [] { return U::MIN_PACKET_LEN; });
}

}  // namespace

// The enums BX.Network.MODE and BX.Network.USE have no entry of their own; they come into being
// when the SkynetClientManager entry runs, so removing that entry removes them too.
// RegisterMessageCarriers isn't in the list either: it stands outside the unnamed namespace and
// has to be called separately for scripts to know the two carrier types.
std::vector<BindEntry> NetworkScriptClasses() {
    // As in the foundation list, each name must match the one its function gives to ClassBuilder.
    // QDSDKManager and OpenADManager have no "BX." prefix in either place.
    return {
        {"QDSDKManager", RegisterQDSDK},
        {"OpenADManager", RegisterOpenAD},
        {"BX.Chat.ChatManager", RegisterChatManager},
        {"BX.Chat.ChannelTarget", RegisterChannelTarget},
        {"BX.Chat.MessageInfo", RegisterMessageInfo},
        {"BX.Chat.MessageSenderInfo", RegisterMessageSenderInfo},
        {"BX.Network.SkynetClientManager", RegisterClientManager},
        {"BX.Network.SkynetManagerWrapper", RegisterManagerWrapper},
        {"BX.Network.skynet.UdpMessage", RegisterUdpMessage},
    };
}

// The receive function's list and its buffers are valid only during that call.
void RegisterMessageCarriers(LuaState& s) {
    using B = Buffer::ByteBuffer;
    // A receive function walks from the list to the bytes: read Count, call Get for each index,
    // then read the buffer. With a Count of 3 the indexes are 0, 1 and 2, unlike Lua's usual count
    // from 1. DataAsString copies the bytes into a new string, which a script may keep after the
    // buffer is gone. DataAtIndex gives the byte as a number, and its lambda doesn't check the
    // index, so stay below Length. Neither type has a constructor for scripts.
    ClassBuilder<B>(s, "BX.Buffer.ByteBuffer")
        .Method("DataAsString", [](B& b) { return std::string(b.DataAsString()); })
        .Method("DataAtIndex", [](B& b, int i) { return static_cast<int>(b.DataAtIndex(i)); })
        .Property("Length", &B::Length);
    using L = Network::skynet::MessageList;
    // 0-based, as the transports count; nil outside the list.
    ClassBuilder<L>(s, "BX.Network.skynet.MessageList")
        .Property("Count", &L::Count)
        .Method("Get", [](L& l, int i) { return l.At(i); });
}

}  // namespace BX::Shell
