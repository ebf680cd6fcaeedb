// The demo's round trip to the local game server: the scripts connect through the
// connection manager, send a login and print the answer read through the byte buffer;
// by KCP when the server answers the handshake, by TCP when it does not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

#include "tests/e2e/ClientFixture.h"

using namespace bxe2e;

namespace {

// tools/game-server as a child; its first line gives its address.
class GameServerProcess {
public:
    explicit GameServerProcess(bool kcp) {
        std::string exe = std::string(BX_BINARY_DIR) + "/tools/game-server/game-server";
        std::string noKcp = "--no-kcp";
        char* argv[] = {exe.data(), kcp ? nullptr : noKcp.data(), nullptr};
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = ::fdopen(out[0], "r");
        char line[256] = {};
        if (out_ && std::fgets(line, sizeof line, out_)) {
            std::string l = line;
            if (l.rfind("game_server=", 0) == 0) address = l.substr(12, l.find_last_not_of("\r\n") - 11);
        }
    }
    ~GameServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_) std::fclose(out_);
    }
    std::string address;  // "127.0.0.1:PORT"

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

class GameServerE2E : public ClientFixture {
protected:
    // Points the content's configuration at the server, runs the client until the
    // scripts print the answer (or the run ends) and gives the output.
    std::string RoundTrip(const GameServerProcess& game) {
        const fs::path config = content / "Configuration.json";
        std::string text = ReadText(config);
        text = std::regex_replace(text, std::regex(R"("ServerUrl": *"[^"]*")"), "\"ServerUrl\": \"" + game.address + "\"");
        WriteText(config, text);
        ClientProcess p(ClientArgs({"--seconds", "20"}, false));
        p.CloseInput();
        std::string out, line;
        while (p.ReadLine(line)) {
            out += line + "\n";
            if (Has(line, "[demo] game server answered")) break;
        }
        p.Kill();
        p.Wait();
        return out;
    }
};

TEST_F(GameServerE2E, TheScriptsLogInOverKcpAndReadTheAnswerThroughTheByteBuffer) {
    Serve("v1");
    GameServerProcess game(true);
    ASSERT_FALSE(game.address.empty());
    const std::string out = RoundTrip(game);
    EXPECT_TRUE(Has(out, "[demo] scripts 1.0.0 connect to the game server at " + game.address)) << out;
    EXPECT_TRUE(Has(out, "[demo] connected to the game server over KCP")) << out;
    EXPECT_TRUE(Has(out, "[demo] game server answered 18 bytes (6c 6f 67 69 ...) \"login shopkeeper-1\"")) << out;
    EXPECT_TRUE(Has(out, "over KCP")) << out;
}

TEST_F(GameServerE2E, AnUnansweredKcpHandshakeFallsBackToTcp) {
    Serve("v1");
    GameServerProcess game(false);
    ASSERT_FALSE(game.address.empty());
    const std::string out = RoundTrip(game);
    EXPECT_TRUE(Has(out, "[demo] connected to the game server over TCP")) << out;
    EXPECT_FALSE(Has(out, "over KCP")) << out;
    EXPECT_TRUE(Has(out, "[demo] game server answered 18 bytes (6c 6f 67 69 ...) \"login shopkeeper-1\"")) << out;
}

}  // namespace
