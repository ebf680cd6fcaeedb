// The hot update survives a kill at any instant. The client executable runs as a child
// process with its frames gated by the test (--frame-gate, --trace: it prints each
// frame's update stage and waits for a byte before running it), so every kill lands on a
// chosen moment: between two frames, or inside one a little after its release. The
// moments cover every frame of the download, the checks, the install and the save. After
// each kill the client starts again with no fault and runs to the map state; then the
// device holds exactly the set in force (every file's size and MD5 as its manifest says,
// nothing pending) and the scripts that ran are that set's version. The restart is
// against the set the killed run fetched, or against the one before it (the server went
// back meanwhile): a set mixed by the kill would show in either.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "tests/e2e/ClientFixture.h"

using namespace bxe2e;

namespace {

// One moment to kill at: the index-th frame whose trace shows the stage; at the gate
// before that frame runs, or `delayUs` after it was let run. `phase` names what the
// moment interrupts: the trace's stage, except the last install frame, whose work ends
// the install and saves the manifest (the save takes no frame of its own).
struct Moment {
    std::string stage;
    int index = 0;
    bool inFrame = false;
    int delayUs = 0;
    std::string phase;
};

std::string StageOf(const std::string& traceLine) { return Find(traceLine, R"(update=(\w+))"); }

class ClientKillTest : public ClientFixture {
protected:
    // A bundle source made from the demo's newer set: its scripts say `version`, and
    // five more files (three more bundles, two raw tables) have contents chosen by
    // `salt` per file, so two sets share the files whose salt is the same.
    fs::path MakeSource(const std::string& name, const std::string& version, const std::map<std::string, int>& salt) {
        fs::path src = root / ("src-" + name);
        fs::copy(Demo() / "bundles" / "v2", src, fs::copy_options::recursive);
        for (const char* script : {"Lua/main.txt", "Lua/LuaBridgeUtil.txt"}) {
            std::string text = ReadText(src / script);
            for (size_t at = 0; (at = text.find("1.0.1", at)) != std::string::npos; at += version.size())
                text.replace(at, 5, version);
            WriteText(src / script, text);
        }
        const std::pair<const char*, int> extras[] = {
            {"Art/art.bin", 48 << 10}, {"Maps/maps.bin", 32 << 10}, {"Voice/voice.bin", 24 << 10},
            {"Data/items.csv", 2 << 10}, {"Data/prices.csv", 1 << 10}};
        for (const auto& [file, size] : extras) {
            std::mt19937 gen(static_cast<unsigned>(salt.at(file) * 7919 + size));
            std::string bytes(static_cast<size_t>(size), '\0');
            for (char& c : bytes) c = static_cast<char>('a' + gen() % 26);
            WriteText(src / file, bytes);
        }
        WriteText(src / "bundles.json",
                  R"({"version": ")" + version + R"(", "bundles": [)"
                  R"({"name": "lua.bundle", "files": ["Lua"]}, {"name": "sound.bundle", "files": ["Sound"]},)"
                  R"({"name": "art.bundle", "files": ["Art"]}, {"name": "maps.bundle", "files": ["Maps"]},)"
                  R"({"name": "voice.bundle", "files": ["Voice"]}],)"
                  R"("raw": ["Data/shop.csv", "Data/items.csv", "Data/prices.csv"]})");
        return src;
    }

    void BuildSets() {
        std::map<std::string, int> salt2 = {{"Art/art.bin", 1},    {"Maps/maps.bin", 1},  {"Voice/voice.bin", 1},
                                            {"Data/items.csv", 1}, {"Data/prices.csv", 1}};
        std::map<std::string, int> salt3 = salt2;
        salt3["Art/art.bin"] = salt3["Voice/voice.bin"] = salt3["Data/prices.csv"] = 2;
        BuildCdn("v2", MakeSource("v2", "1.0.1", salt2));
        BuildCdn("v3", MakeSource("v3", "1.0.2", salt3));
    }

    std::vector<std::string> GatedArgs() const {
        return ClientArgs({"--trace", "--frame-gate", "--quiet-view", "--exit-at-map", "--frames", "400"});
    }

    // The stage of every frame of an unkilled gated run from the current device state.
    std::vector<std::string> Timeline() {
        ClientProcess p(GatedArgs());
        std::vector<std::string> stages;
        std::string line;
        while (p.ReadLine(line)) {
            if (line.rfind("[frame] ", 0) != 0) continue;
            stages.push_back(StageOf(line));
            p.Release();
        }
        p.Wait();
        return stages;
    }

    // Every `every`-th frame of the download and the checks and every install frame,
    // killed at the gate; the install frames also inside the frame, and the frame that
    // saves at several delays.
    static std::vector<Moment> Spread(const std::vector<std::string>& timeline, int every = 1) {
        std::map<std::string, int> count;
        for (const auto& s : timeline) ++count[s];
        std::vector<Moment> moments;
        const int delays[] = {0, 50, 150, 400, 1200};
        int d = 0;
        for (const char* stage : {"download", "check"})
            for (int i = 0; i < count[stage]; i += every) moments.push_back({stage, i, i % 3 == 2, delays[d++ % 5], stage});
        for (int i = 0; i < count["install"]; ++i) {
            bool saves = i + 1 == count["install"];
            std::string phase = saves ? "save" : "install";
            moments.push_back({"install", i, false, 0, phase});
            for (int k = 0; k < (saves ? 5 : 1); ++k) moments.push_back({"install", i, true, delays[d++ % 5], phase});
        }
        return moments;
    }

    // Runs the gated client and kills it at the moment. true when it was killed there.
    bool KillAt(const Moment& m) {
        ClientProcess p(GatedArgs());
        std::map<std::string, int> seen;
        std::string line;
        while (p.ReadLine(line)) {
            if (line.rfind("[frame] ", 0) != 0) continue;
            std::string stage = StageOf(line);
            if (stage == m.stage && seen[stage]++ == m.index) {
                if (m.inFrame) {
                    p.Release();
                    std::this_thread::sleep_for(std::chrono::microseconds(m.delayUs));
                }
                p.Kill();
                int status = p.Wait();
                return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            }
            p.Release();
        }
        p.Wait();
        return false;  // the run went another way and never reached the moment
    }

    void Restore(const fs::path& snapshot) {
        fs::remove_all(data);
        if (fs::exists(snapshot)) fs::copy(snapshot, data, fs::copy_options::recursive);
    }

    // Kills the update from `set` at every moment, from the device state `snapshot`
    // (absent: a fresh device); each restart is against `set` or `before` in turn.
    void KillEverywhere(const fs::path& snapshot, const std::string& set, const std::string& version,
                        const std::string& before, const std::string& beforeVersion, int every, size_t atLeast) {
        Restore(snapshot);
        Serve(set);
        std::vector<std::string> timeline = Timeline();
        std::vector<Moment> moments = Spread(timeline, every);
        ASSERT_GE(moments.size(), atLeast) << "too few frames to kill in";

        std::map<std::string, int> killed;
        int missed = 0;
        for (size_t i = 0; i < moments.size(); ++i) {
            const Moment& m = moments[i];
            SCOPED_TRACE("kill " + std::to_string(i) + " in " + m.phase + ": " + m.stage + " frame " + std::to_string(m.index) +
                         (m.inFrame ? " +" + std::to_string(m.delayUs) + " us" : " (gate)"));
            Restore(snapshot);
            Serve(set);
            if (!KillAt(m)) {
                std::printf("[kills] missed %s frame %d\n", m.stage.c_str(), m.index);
                ++missed;
                continue;
            }
            ++killed[m.phase];
            bool back = i % 2 == 1;
            Serve(back ? before : set);
            std::string out;
            ASSERT_EQ(RunClient(out, {"--exit-at-map", "--quiet-view"}), 0) << out;
            EXPECT_EQ(ExpectWholeSet(out), back ? beforeVersion : version) << out;
            if (HasFailure()) return;
        }
        // Nearly every moment was met (on a busy machine a transfer may take a frame more
        // or less in one run than in the timeline).
        EXPECT_LE(missed, static_cast<int>(moments.size()) / 4);
        for (const char* stage : {"download", "check", "install", "save"}) EXPECT_GE(killed[stage], 1) << stage;
        int total = 0;
        std::string tally;
        for (auto& [stage, n] : killed) {
            total += n;
            tally += " " + stage + "=" + std::to_string(n);
        }
        std::printf("[kills] %d of %zu moments (%d frames traced):%s\n", total, moments.size(),
                    static_cast<int>(timeline.size()), tally.c_str());
        EXPECT_GE(total, static_cast<int>(atLeast));
    }
};

}  // namespace

// v2 installed, v3 on the CDN: an install that mixed the two sets under the v2 manifest
// would run v3 scripts with v2's files (or the reverse) after the server went back.
TEST_F(ClientKillTest, KilledAnywhereWhileV3ReplacesV2TheNextStartHoldsOneWholeSet) {
    BuildSets();
    Serve("v2");
    std::string out;
    ASSERT_EQ(RunClient(out, {"--exit-at-map", "--quiet-view"}), 0) << out;
    ASSERT_EQ(ExpectWholeSet(out), "1.0.1");
    fs::path installed = root / "installed-v2";
    fs::copy(data, installed, fs::copy_options::recursive);
    KillEverywhere(installed, "v3", "1.0.2", "v2", "1.0.1", 1, 30);
}

// The built-in v1 and nothing installed, v2 on the CDN; restarts alternate with a server
// that went back to the built-in version.
TEST_F(ClientKillTest, KilledAnywhereWhileV2InstallsOverTheBuiltInSetTheNextStartHoldsOneWholeSet) {
    BuildSets();
    BuildCdn("v1", Demo() / "bundles" / "v1");
    KillEverywhere(root / "fresh", "v2", "1.0.1", "v1", "1.0.0", 2, 15);
}

// A kill during the start that completes an interrupted install is survived as well.
TEST_F(ClientKillTest, KilledAgainWhileTheNextStartCompletesTheInstall) {
    BuildSets();
    Serve("v2");
    std::string out;
    ASSERT_EQ(RunClient(out, {"--exit-at-map", "--quiet-view"}), 0) << out;
    fs::path installed = root / "installed-v2";
    fs::copy(data, installed, fs::copy_options::recursive);
    for (int install = 0; install < 3; ++install) {
        for (int delay : {0, 300, 1000}) {
            SCOPED_TRACE("install frame " + std::to_string(install) + ", then the next start +" + std::to_string(delay) + " us");
            Restore(installed);
            Serve("v3");
            ASSERT_TRUE(KillAt({"install", install * 2 + 1, false, 0, "install"}));
            ASSERT_TRUE(fs::exists(data / "Bundles" / "BundleManifest.pending"));
            // The first frame starts the update, whose first step completes the install.
            ASSERT_TRUE(KillAt({"idle", 0, true, delay, "local"}));
            std::string again;
            ASSERT_EQ(RunClient(again, {"--exit-at-map", "--quiet-view"}), 0) << again;
            EXPECT_EQ(ExpectWholeSet(again), "1.0.2") << again;
        }
    }
}
