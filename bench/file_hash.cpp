// MD5 of a 64 MiB file: HashUtil::GetFileHash against the `openssl md5` command on the
// same file (process start included, a few milliseconds), and the sampled fingerprint.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/files/HashUtil.h"

namespace {

// Times a full and a sampled hash of one shared 64 MiB file, and the openssl command on the same
// file as a reference. BigFile creates the file on its first call and hands out the same path
// afterwards, so the benchmarks read identical data. The openssl benchmark also compares each
// digest it reads with the one from GetFileHash.
const std::string& BigFile() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / ("bx-bench-hash-" + std::to_string(::getpid()) + ".bin")).string();
        std::vector<char> block(1 << 20);
        // The xorshift steps below turn zero into zero, so the seed must not be zero. The state
        // carries over from block to block, so the blocks differ.
        uint32_t x = 2463534242u;
        // Closed when the lambda returns, so the file is complete before a caller gets its path.
        std::ofstream out(p, std::ios::binary);
        for (int mb = 0; mb < 64; ++mb) {
            for (auto& c : block) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                c = static_cast<char>(x);
            }
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        std::atexit([] { std::filesystem::remove(BigFile()); });
        return p;
    }();
    return path;
}

void BM_HashUtil_GetFileHash_64MiB(benchmark::State& state) {
    const std::string& path = BigFile();
    for (auto _ : state) {
        std::string h = BX::Util::HashUtil::GetFileHash(path, 0);
        if (h.size() != 32) state.SkipWithError("hash failed");
        benchmark::DoNotOptimize(h);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t(64) << 20));
}
BENCHMARK(BM_HashUtil_GetFileHash_64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpensslCommand_Md5_64MiB(benchmark::State& state) {
    // The -r option prints the digest first, so the first 32 characters can be compared directly.
    const std::string cmd = "openssl md5 -r " + BigFile();
    std::string ours = BX::Util::HashUtil::GetFileHash(BigFile(), 0);
    for (auto _ : state) {
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("openssl not available");
            break;
        }
        char line[256] = {};
        size_t n = std::fread(line, 1, sizeof line - 1, p);
        ::pclose(p);
        // The length is tested first, so a short or empty output never reaches the 32-character
        // read.
        if (n < 32 || std::string(line, 32) != ours) state.SkipWithError("openssl disagrees");
    }
    state.SetBytesProcessed(state.iterations() * (int64_t(64) << 20));
}
// The work runs in a child process: wall time is the measure (CPU time is only the wait).
BENCHMARK(BM_OpensslCommand_Md5_64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HashUtil_GetFileHashFast_64MiB(benchmark::State& state) {
    const std::string& path = BigFile();
    for (auto _ : state) benchmark::DoNotOptimize(BX::Util::HashUtil::GetFileHashFast(path, 0));
}
BENCHMARK(BM_HashUtil_GetFileHashFast_64MiB)->Unit(benchmark::kMicrosecond);

}  // namespace
