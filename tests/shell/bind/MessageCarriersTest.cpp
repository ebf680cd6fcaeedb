// The receive function's list and its byte buffers as scripts read them, and only
// during the call that hands them over.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "foundation/pools/ByteBuffer.h"
#include "net/stream/MessageList.h"
#include "platform/engine/Log.h"
#include "platform/lua/LuaRef.h"
#include "platform/lua/LuaState.h"
#include "shell/bind/SubsystemScriptClasses.h"

namespace {

using BX::Network::skynet::MessageList;

// Copies by the view's own length rather than up to a terminator, so a zero byte inside the text
// is kept. The returned pointer is the sole owner until the list takes it.
std::unique_ptr<BX::Buffer::ByteBuffer> Buffer(std::string_view text) {
    auto b = std::make_unique<BX::Buffer::ByteBuffer>();
    b->CopyData(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                static_cast<int>(text.size()));
    return b;
}

TEST(MessageCarriersTest, TheReceiveFunctionReadsEveryMessageAndKeepsNoneAfterTheCall) {
    lua::LuaState s;
    BX::Shell::RegisterMessageCarriers(s);
    ASSERT_TRUE(s.DoString(R"(
        got = {}
        function onRecv(list, count)
            for i = 0, count - 1 do
                local b = list:Get(i)
                got[#got + 1] = b:DataAsString() .. "/" .. b.Length .. "/" .. b:DataAtIndex(0) .. "/" .. b:DataAtIndex(99)
                kept = b
            end
            assert(list:Get(count) == nil and list:Get(-1) == nil)
        end
    )"));
    MessageList list;
    list.Add(Buffer(std::string_view("hi\0there", 8)));  // zero bytes stay
    list.Add(Buffer("ok"));
    auto recv = std::make_shared<lua::LuaFunction>(s.GetFunction("onRecv"));
    // The script gets the list and its count, and indexes from 0 to count - 1; asking for index
    // count or -1 must give nil.
    ASSERT_TRUE(BX::CallScript(recv, BX::NativeObject::Of(&list), list.Count()));
    // The length 16 is needed because the literal holds a zero byte: 8 bytes of text, then "/8",
    // "/104" and "/0". 104 is 'h', and index 99 lies past the end and reads 0.
    EXPECT_EQ(s.GetAs<std::vector<std::string>>("got").value_or(std::vector<std::string>{}),
              (std::vector<std::string>{std::string("hi\0there/8/104/0", 16), "ok/2/111/0"}));
    engine::LogCapture log;
    // The global "kept" still refers to the last buffer, "ok". The pcall turns the expected error
    // into false, so the chunk succeeds only if reading that buffer raises.
    EXPECT_TRUE(s.DoString(R"(
        local ok = pcall(function() return kept:DataAsString() end)
        assert(not ok, "a buffer outlived its delivery")
    )"));
}

}  // namespace
