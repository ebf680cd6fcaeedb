// The update server's answer: the address derivation and the answers that are refused.
#include "content/update/UpdateAnswer.h"

#include <gtest/gtest.h>

using BX::UpdateAnswer;

namespace {

UpdateAnswer Parse(const std::string& body) {
    std::string why;
    auto a = UpdateAnswer::Parse(body, &why);
    EXPECT_TRUE(a.has_value()) << why << " for " << body;
    return a.value_or(UpdateAnswer{});
}

bool Refused(const std::string& body) {
    std::string why;
    bool refused = !UpdateAnswer::Parse(body, &why).has_value();
    if (refused) {
        EXPECT_FALSE(why.empty());
    }
    return refused;
}

}  // namespace

// Row 1: a host name and a path without a scheme.
TEST(UpdateAnswerTest, AddressWithoutSchemeGetsHttpsAndItsHostAsTheOneBase) {
    auto a = Parse(R"({"data":{"download_url":"cdn.example.com/game/v3"}})");
    EXPECT_EQ(a.sourceURL, "https://cdn.example.com/game/v3");
    ASSERT_EQ(a.cdnUrls, std::vector<std::string>{"https://cdn.example.com"});
    EXPECT_EQ(a.relativePath, "/game/v3");
    EXPECT_EQ(a.manifestUrl, "https://cdn.example.com/game/v3/BundleManifest.dat");
    EXPECT_TRUE(a.fallback.empty());
}

// The index name is one segment of the manifest address: a space in it is escaped.
TEST(UpdateAnswerTest, TheIndexNameIsEscapedInTheManifestAddress) {
    auto a = Parse(R"({"data":{"download_url":"http://h0:1/res","index_name":"Bundle Manifest#2.dat"}})");
    EXPECT_EQ(a.manifestName, "Bundle Manifest#2.dat");
    EXPECT_EQ(a.manifestUrl, "http://h0:1/res/Bundle%20Manifest%232.dat");
}

// Row 2: two listed bases (one with a trailing "/") and a download path: the download
// address without the path is the last base and keeps its "/", so files on it have "//".
TEST(UpdateAnswerTest, CdnListAndPathMakeThreeBasesWithTheDoubleSlash) {
    auto a = Parse(R"({"data":{"download_url":"http://h0:1/res/v2","cdn_list":["http://c1:2/","http://c2:3"],
                       "download_path":"res/v2","index_name":"Index.dat"}})");
    ASSERT_EQ(a.cdnUrls, (std::vector<std::string>{"http://c1:2", "http://c2:3", "http://h0:1/"}));
    EXPECT_EQ(a.relativePath, "res/v2");
    EXPECT_EQ(a.manifestUrl, "http://c1:2/res/v2/Index.dat");
    ASSERT_EQ(a.fallback.size(), 1u);
    EXPECT_EQ(a.fallback.at("http://c1:2"), (std::vector<std::string>{"http://c2:3", "http://h0:1/"}));
    EXPECT_EQ(a.cdnUrls[2] + "/" + a.relativePath + "/" + "ui.bundle", "http://h0:1//res/v2/ui.bundle");
}

// Row 3: an address with a scheme, nothing else: one base, the rest as path.
TEST(UpdateAnswerTest, AddressWithSchemeAlone) {
    auto a = Parse(R"({"data":{"download_url":"http://127.0.0.1:8080/cdn"}})");
    EXPECT_EQ(a.sourceURL, "http://127.0.0.1:8080/cdn");
    ASSERT_EQ(a.cdnUrls, std::vector<std::string>{"http://127.0.0.1:8080"});
    EXPECT_EQ(a.relativePath, "/cdn");
    EXPECT_EQ(a.manifestUrl, "http://127.0.0.1:8080/cdn/BundleManifest.dat");
    EXPECT_TRUE(a.fallback.empty());
}

// Row 4: only a download path: one base from the address with the path removed.
TEST(UpdateAnswerTest, PathWithoutListGivesOneBaseAndTheSourceAddressForTheManifest) {
    auto a = Parse(R"({"data":{"download_url":"http://h:1/p/q","download_path":"p/q"}})");
    ASSERT_EQ(a.cdnUrls, std::vector<std::string>{"http://h:1/"});
    EXPECT_EQ(a.relativePath, "p/q");
    EXPECT_EQ(a.manifestUrl, "http://h:1/p/q/BundleManifest.dat");
    EXPECT_TRUE(a.fallback.empty());
}

// The path comes off the end of the address, never out of its host.
TEST(UpdateAnswerTest, ThePathIsTakenOffTheEndOfTheAddressOnly) {
    auto a = Parse(R"({"data":{"download_url":"https://res.example.com/res","download_path":"res"}})");
    EXPECT_EQ(a.cdnUrls, std::vector<std::string>{"https://res.example.com/"});
    EXPECT_EQ(a.cdnUrls[0] + "/" + a.relativePath + "/" + "ui.bundle", "https://res.example.com//res/ui.bundle");
    auto b = Parse(R"({"data":{"download_url":"http://h:1/a/a","download_path":"a"}})");
    EXPECT_EQ(b.cdnUrls, std::vector<std::string>{"http://h:1/a/"});
    auto c = Parse(R"({"data":{"download_url":"http://cdn.x.com/other","download_path":"cdn"}})");
    EXPECT_EQ(c.cdnUrls, std::vector<std::string>{"http://cdn.x.com/other"});
}

TEST(UpdateAnswerTest, ListSkipsElementsThatAreNotText) {
    auto a = Parse(R"({"data":{"download_url":"http://h:1/p","cdn_list":[1,"http://a:2///",null,"http://b:3"]}})");
    EXPECT_EQ(a.cdnUrls, (std::vector<std::string>{"http://a:2", "http://b:3"}));
}

TEST(UpdateAnswerTest, ForcedUpdateAndCommand) {
    auto f = Parse(R"({"data":{"force_url":"https://store/app","force_content":"New!","download_url":"http://h/p"}})");
    EXPECT_EQ(f.forceUrl, "https://store/app");
    EXPECT_EQ(f.forceContent, "New!");
    EXPECT_TRUE(f.sourceURL.empty());
    auto c = Parse(R"({"data":{"force_url":"","force_code":"clear_cache"}})");
    EXPECT_EQ(c.serverCommand, "clear_cache");
    EXPECT_TRUE(c.sourceURL.empty());  // no download address: nothing to fetch, no error
    auto n = Parse(R"({"data":{"force_code":7}})");
    EXPECT_EQ(n.serverCommand, "7");
}

TEST(UpdateAnswerTest, MalformedAnswersAreRefused) {
    EXPECT_TRUE(Refused(""));
    EXPECT_TRUE(Refused("<html>"));
    EXPECT_TRUE(Refused("null"));
    EXPECT_TRUE(Refused("[1]"));
    EXPECT_TRUE(Refused(R"({"code":0})"));
    EXPECT_TRUE(Refused(R"({"data":null})"));
    EXPECT_TRUE(Refused(R"({"data":"x"})"));
    EXPECT_TRUE(Refused(R"({"data":{"download_url":null}})"));
    EXPECT_TRUE(Refused(R"({"data":{"download_url":""}})"));
    EXPECT_TRUE(Refused(R"({"data":{"download_url":{"a":1}}})"));
    EXPECT_TRUE(Refused(R"({"data":{"download_url":"http://h/p","cdn_list":"http://a"}})"));
    EXPECT_TRUE(Refused(R"({"data":{"download_url":"http://h/p","cdn_list":{}}})"));
    EXPECT_TRUE(Refused(R"({"data":{"download_url":"http://h/p","download_path":""}})"));
    EXPECT_TRUE(Refused(R"({"data":{"download_url":"http://h/p","download_path":null}})"));
    EXPECT_TRUE(Refused(R"({"data":{"force_url":null}})"));
    EXPECT_TRUE(Refused(R"({"data":{"download_url":"http://h/p","index_name":"../x.dat"}})"));
    EXPECT_TRUE(Refused(R"({"data":{"download_url":"http://h/p","index_name":"a/b"}})"));
    EXPECT_TRUE(Refused(R"({"data":{"download_url":"http:///p"}})"));
}

// The engine's request reads local files too: no base may send the downloads there.
TEST(UpdateAnswerTest, BasesOtherThanHttpAreRefused) {
    EXPECT_TRUE(Refused(R"({"data":{"download_url":"http://h/p","cdn_list":["file://localhost"],"download_path":"etc"}})"));
    EXPECT_TRUE(Refused(R"({"data":{"download_url":"http://h/p","cdn_list":["http://a:1","FILE://localhost"]}})"));
    EXPECT_TRUE(Refused(R"({"data":{"download_url":"http://h/p","cdn_list":["ftp://a"]}})"));
    EXPECT_TRUE(Refused(R"({"data":{"download_url":"httpx://h/p"}})"));
    EXPECT_FALSE(Refused(R"({"data":{"download_url":"http://h/p","cdn_list":["HTTPS://a:1","http://b"]}})"));
}
