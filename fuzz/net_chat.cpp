// The chat client's frame reader and dispatcher against arbitrary server bytes cut into
// arbitrary reads: the reader must never write outside its buffers nor hand out a body
// longer than the announced length, a bad length must stop it, and the dispatcher must
// never throw, whatever the text (invalid JSON, odd member types, invalid UTF-8). The
// four script functions read every field of what they are given.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/chat/ChatJsonWriter.h"
#include "net/chat/ChatManager.h"
#include "net/chat/ChatProtocol.h"
#include "platform/engine/Log.h"

using namespace BX::Chat;

namespace {

size_t g_sink = 0;

void Touch(const ChatText& t) { g_sink += t ? t->size() : 1; }

BX::ScriptFunctionRef Reader() {
    return std::make_shared<BX::NativeScriptFunction>([](std::span<const BX::ScriptValue> args, BX::ScriptValue*) {
        if (args.size() != 1) std::abort();
        if (const std::string* s = args[0].AsString()) {
            g_sink += s->size();
        } else if (const BX::NativeObject* n = args[0].AsNative()) {
            if (*n->type == typeid(MessageInfo)) {
                const auto* m = static_cast<const MessageInfo*>(n->ptr);
                const MessageSenderInfo& s = m->getSenderInfo();
                for (const ChatText* t : {&s.ServerId, &s.UserId, &s.UserName, &s.Avatar, &s.ExtraInfo, &s.ClientId,
                                          &s.CountryId, &m->ChannelId, &m->TextMessage, &m->ExtraData, &m->ReceiverId})
                    Touch(*t);
                g_sink += size_t(s.UserLevel) + size_t(s.VipLevel) + size_t(m->Date);
            } else if (*n->type == typeid(ChannelTarget)) {
                const auto* c = static_cast<const ChannelTarget*>(n->ptr);
                Touch(c->client_group_id);
                Touch(c->server_group_id);
            } else {
                std::abort();
            }
        } else {
            std::abort();
        }
        return true;
    });
}

ChatManager* Chat() {
    static ChatManager* chat = [] {
        engine::Log::SetConsoleLevel(3);
        ChatManager* c = ChatManager::GetInstance();
        c->SetLoginCallLuaCallback(Reader());
        c->SetJoinCallLuaCallback(Reader());
        c->SetReceiveCallLuaCallback(Reader());
        c->SetReceiveMsgFriendCallBack(Reader());
        return c;
    }();
    return chat;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> head(ChatFrameReader::kHeadLength);
    // A small body buffer, so short inputs reach the oversized-length path too.
    static std::vector<uint8_t> body(4096);
    ChatManager* chat = Chat();
    if (size < 1) return 0;
    unsigned seed = data[0];
    const std::span<const uint8_t> stream(data + 1, size - 1);

    ChatFrameReader reader(head, body);
    size_t at = 0;
    while (at < stream.size()) {
        seed = seed * 1103515245u + 12345u;
        const std::span<uint8_t> want = reader.Want();
        if (want.empty() || want.size() > body.size()) std::abort();
        const size_t n = std::min<size_t>({want.size(), 1 + (seed >> 16) % 61, stream.size() - at});
        std::copy_n(stream.begin() + at, n, want.begin());
        at += n;
        const ChatFrameReader::Step step = reader.Advance(n);
        if (step == ChatFrameReader::Step::ProtocolError) {
            if (reader.AnnouncedLength() >= 0 && size_t(reader.AnnouncedLength()) <= body.size()) std::abort();
            if (!reader.Want().empty()) std::abort();
            reader.Reset();
            break;
        }
        if (step == ChatFrameReader::Step::Message) {
            if (reader.Body().size() != size_t(reader.AnnouncedLength())) std::abort();
            const std::string text = SanitizeUtf8(reader.Body());
            if (!text.empty()) chat->OnReceiveMessage(text);
            reader.Consume();
        }
    }
    // The whole input as one text, too.
    chat->OnReceiveMessage(SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size())));
    return 0;
}
