// The game networking's classes as scripts see them (its entries of BindCustom's list),
// and the two carriers of received messages the scripts' receive function reads.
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

void RegisterQDSDK(LuaState& s) {
    ClassBuilder<QDSDKManager>(s, "QDSDKManager")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return QDSDKManager::Instance(); })
        .Method("InitSDK", &QDSDKManager::InitSDK)
        .Method("Login", &QDSDKManager::Login)
        .Method("IsSDKReady", &QDSDKManager::IsSDKReady)
        .Method("showToast", &QDSDKManager::showToast)
        .Method("SetQDLoginSuccessCallback", &QDSDKManager::SetQDLoginSuccessCallback)
        .Method("SetQDLoginFailedCallback", &QDSDKManager::SetQDLoginFailedCallback);
}

void RegisterOpenAD(LuaState& s) {
    ClassBuilder<OpenADManager>(s, "OpenADManager")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return OpenADManager::Instance(); })
        .Method("InitAd", &OpenADManager::InitAd)
        .Method("LoadAd", &OpenADManager::LoadAd)
        .Method("ShowAd", &OpenADManager::ShowAd)
        .Method("SetAdShowCallback", &OpenADManager::SetAdShowCallback)
        .Method("SetAdCloseCallback", &OpenADManager::SetAdCloseCallback);
}

void RegisterChatManager(LuaState& s) {
    using C = Chat::ChatManager;
    using T = std::optional<std::string>;
    auto text = [](const T& v) { return v ? Text::NullableText(*v) : Text::NullableText(nullptr); };
    ClassBuilder<C>(s, "BX.Chat.ChatManager")
        .LongLived()
        .StaticProperty("Instance", [] { return C::Instance(); })
        .Method("Login",
                [text](C& c, T domain, int port, T server, T user, T name, int vip, T country) {
                    c.Login(text(domain), port, text(server), text(user), text(name), vip, text(country));
                })
        .Method("Logout", &C::Logout)
        .Method("JoinGroup", [text](C& c, T group) { c.JoinGroup(text(group)); })
        .Method("LeaveGroup", [text](C& c, T group) { c.LeaveGroup(text(group)); })
        .Method("SendMessageToGroup",
                [text](C& c, T group, T message, T extra) { c.SendMessageToGroup(text(group), text(message), text(extra)); })
        .Method("SetLoginCallLuaCallback", &C::SetLoginCallLuaCallback)
        .Method("SetJoinCallLuaCallback", &C::SetJoinCallLuaCallback)
        .Method("SetReceiveCallLuaCallback", &C::SetReceiveCallLuaCallback);
}

void RegisterChannelTarget(LuaState& s) {
    using C = Chat::ChannelTarget;
    ClassBuilder<C>(s, "BX.Chat.ChannelTarget")
        .Constructor<>()
        .Property("client_group_id", &C::client_group_id)
        .Property("server_group_id", &C::server_group_id);
}

void RegisterMessageInfo(LuaState& s) {
    using M = Chat::MessageInfo;
    ClassBuilder<M>(s, "BX.Chat.MessageInfo")
        .Constructor<>()
        .Property("ChannelId", &M::ChannelId)
        .Property("Date", &M::Date)
        .Property("TextMessage", &M::TextMessage)
        .Property("ExtraData", &M::ExtraData)
        .Property("ReceiverId", &M::ReceiverId)
        .Method("getSenderInfo", [](M& m) { return m.mSenderInfo; });
}

void RegisterMessageSenderInfo(LuaState& s) {
    using M = Chat::MessageSenderInfo;
    ClassBuilder<M>(s, "BX.Chat.MessageSenderInfo")
        .Constructor<>()
        .Property("ServerId", &M::ServerId)
        .Property("UserId", &M::UserId)
        .Property("UserName", &M::UserName)
        .Property("UserLevel", &M::UserLevel)
        .Property("VipLevel", &M::VipLevel);
}

// Connect takes five to eight arguments: the optional ones are the TCP reconnect, the
// TCP connect and the KCP state functions. Send takes the message as a string.
void RegisterClientManager(LuaState& s) {
    using M = Network::SkynetClientManager;
    using F = ScriptFunctionRef;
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
                    m.Connect(ip, port, std::move(recv), std::move(conn), mode, std::move(re));
                })
        .Method("Connect",
                [](M& m, const std::string& ip, int port, F recv, F conn, int mode, F re, F tcp) {
                    m.Connect(ip, port, std::move(recv), std::move(conn), mode, std::move(re), std::move(tcp));
                })
        .Method("Connect",
                [](M& m, const std::string& ip, int port, F recv, F conn, int mode, F re, F tcp, F kcp) {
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
        .Property("fd", &M::fd)
        .Property("token", &M::token)
        .Property("kcpPortDiff", &M::kcpPortDiff)
        .Property("use", [](M& m) { return static_cast<int>(m.use); })
        .Property("mode", [](M& m) { return static_cast<int>(m.mode); },
                  [](M& m, int v) { m.mode = static_cast<Network::MODE>(v); });
    lua::EnumBuilder(s, "BX.Network.MODE").Value("DEFAULT", -1).Value("TCP", 0).Value("KCP", 1).Value("AUTO", 2);
    lua::EnumBuilder(s, "BX.Network.USE").Value("NONE", 0).Value("TCP", 1).Value("KCP", 2);
}

void RegisterManagerWrapper(LuaState& s) {
    using W = Network::SkynetManagerWrapper;
    ClassBuilder<W>(s, "BX.Network.SkynetManagerWrapper")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return W::Instance(); });
}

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

std::vector<BindEntry> NetworkScriptClasses() {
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
