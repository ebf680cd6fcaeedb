/*
 * Ties a folder on disk to the life of one object. The constructor derives a path from the running
 * test and empties it, Write fills it, Read takes back a file from a full path, and the destructor
 * deletes the whole tree.
 */
#pragma once
// A fresh folder per test under the system temp folder, removed with everything in it
// when the test ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace bxtest {

class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Outside a running test there is no test info, so the name falls back to "bx".
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "bx";
        // Parameterised test names contain slashes, which would nest folders: "Sizes/Load.Reads/0"
        // becomes "Sizes_Load.Reads_0".
        for (char& c : name)
            if (c == '/') c = '_';
        root_ = std::filesystem::temp_directory_path() / ("bx-" + name + "-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code form does not throw on a failed removal; an exception leaving a
        // destructor would end the test program.
        std::filesystem::remove_all(root_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::string path(std::string_view relative = {}) const {
        return relative.empty() ? root_.string() : (root_ / std::string(relative)).string();
    }

    std::string Write(std::string_view relative, std::string_view content) const {
        auto p = root_ / std::string(relative);
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the content is flushed
        // before the path is returned.
        std::ofstream(p, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
        return p.string();
    }
    std::string Write(std::string_view relative, const std::vector<uint8_t>& content) const {
        return Write(relative, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path root_;
};

}  // namespace bxtest
