/*
 * Drives the network manager against a local HTTP server, or a listener that stays silent, and
 * checks what reaches the server, the script callbacks and the cache folder. The fixture prepares
 * folder and configuration, then obtains the manager. A test starts an operation, steps the engine
 * until a condition holds, and reads the result from a recorder. Cache hits and refused arguments
 * answer inside the call, while transfers need engine steps. Tests that expect no callback or
 * request run extra frames first, so that a late one would show.
 */
#include "content/scripthttp/NetworkManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/http/NetworkRequest.h"
#include "foundation/config/GameConfig.h"
#include "foundation/platform/PlatformUtil.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using BX::NetworkManager;
using BX::ScriptValue;
using bxtest::Reply;

namespace {

// Written into the test configuration, and expected again in the upload's sign and as the file
// name of its photo part.
constexpr const char* kKey = "BXUpload";

using Calls = std::vector<std::vector<ScriptValue>>;

// Collects the arguments of script callbacks. The list is declared before the function because the
// function's initialiser uses it, and it is shared so both refer to the same calls.
struct Recorder {
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    BX::ScriptFunctionRef fn = BX::MakeRecordingFunction(calls);
    size_t count() const { return calls->size(); }
    // Throws when that call never came or had no argument, so tests check the count first.
    const ScriptValue& arg(size_t call = 0) const { return calls->at(call).at(0); }
    // A nil or native argument yields a marker instead of a crash, so a failed comparison shows
    // that the type was wrong.
    std::string text(size_t call = 0) const {
        const std::string* s = arg(call).AsString();
        return s ? *s : "<not text>";
    }
    // The stored type must match exactly before the untyped pointer is cast. Text, nil or another
    // native type gives null.
    engine::Texture2D* texture(size_t call = 0) const {
        const BX::NativeObject* o = arg(call).AsNative();
        return o && *o->type == typeid(engine::Texture2D) ? static_cast<engine::Texture2D*>(o->ptr) : nullptr;
    }
};

// Builds distinct test pictures; the products wrap at 256. With seed 3, pixel 3 is (9, 6, 9, 255).
// Encoding with the engine's own encoder lets later tests compare cache files with these bytes
// exactly.
std::string PngOf(int w, int h, uint8_t seed) {
    engine::Texture2D t("src", 1, 1);
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {uint8_t(i * seed), uint8_t(i + seed), 9, 255});
    t.SetPixels32(w, h, std::move(rgba));
    const std::vector<uint8_t> png = t.EncodeToPNG();
    return std::string(png.begin(), png.end());
}

std::string Bogus() {
    const auto& b = BX::Util::Platform::PlatformUtil::BogusBytes();
    return std::string(b.begin(), b.end());
}

// Members are destroyed in reverse order, so the engine outlives the server and the folder. The
// manager pointer is borrowed from the singleton and is stale after DestroyInstance.
class NetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        BX::Network::NetworkRequest::SetFallbackURLs();
        engine_.application().persistentDataPath = dir_.path();
        Configure("{\"UploadURL\": \"" + server_.url("/content") + "\", \"ImageUploadKey\": \"" + kKey + "\"}");
        nm_ = NetworkManager::Instance();
    }
    void TearDown() override { engine::Resources::Clear(); }

    // Replaces the whole configuration, so keys left out are gone. Tests also call this after the
    // manager exists, and uploads then use the new values.
    void Configure(const std::string& json) {
        engine::Resources::RegisterText("Configuration", json);
        BX::Conf::GameConfig::Load();
    }
    // The step length sets how fast engine time passes. Tests that sit through time-outs pass 0.5
    // s to get there in fewer steps.
    bool StepUntil(const std::function<bool()>& pred, float dt = 1.0f / 30.0f) {
        return bxtest::StepUntil(engine_, pred, dt);
    }
    std::string CacheFile(const std::string& name) const { return dir_.path(name); }

    engine::Engine engine_;
    bxtest::TempDir dir_;
    bxtest::LocalHttpServer server_;
    NetworkManager* nm_ = nullptr;
};

}  // namespace

// Every operation against an address that always fails: the number of attempts each
// makes, and what its script function gets.
TEST_F(NetworkManagerTest, AttemptsPerOperation) {
    server_.On("/fail", Reply{500, "down"});
    engine::Texture2D image("img", 1, 1);
    const std::string png = PngOf(2, 2, 3);
    ASSERT_TRUE(image.LoadImage(std::vector<uint8_t>(png.begin(), png.end())));
    // UploadContent takes no address argument, so the configured one must point at the failing
    // path too.
    Configure("{\"UploadURL\": \"" + server_.url("/fail") + "\", \"ImageUploadKey\": \"" + kKey + "\"}");
    struct Case {
        const char* name;
        size_t attempts;
        bool answersNil;  // false: the script function is not called at all
        std::function<void(const BX::ScriptFunctionRef&)> run;
    };
    const std::string url = server_.url("/fail");
    // LuaPostBody makes five attempts and the rest two. LuaGet and UploadContent stay silent on
    // failure, while the others answer nil. The image upload appends its query to the address,
    // hence the added question mark.
    const std::vector<Case> cases = {
        {"LuaGetTexture", 2, true, [&](auto& fn) { nm_->LuaGetTexture(url, "t.png", true, fn); }},
        {"LuaGet", 2, false, [&](auto& fn) { nm_->LuaGet(url, true, fn); }},
        {"LuaGetFile", 2, true, [&](auto& fn) { nm_->LuaGetFile(url, "f.bin", false, false, fn); }},
        {"LuaPost", 2, true, [&](auto& fn) { nm_->LuaPost(url, {{"a", "1"}}, false, fn); }},
        {"LuaPostWithString", 2, true, [&](auto& fn) { nm_->LuaPostWithString(url, {{"a", "1"}}, false, fn); }},
        {"LuaPostBody", 5, true, [&](auto& fn) { nm_->LuaPostBody(url, {'x'}, false, fn); }},
        {"UploadContent", 2, false, [&](auto& fn) { nm_->UploadContent("u", "p", "s", fn, nullptr); }},
        {"LuaUploadImage", 2, true,
         [&](auto& fn) { nm_->LuaUploadImage(url + "?", "a", "s", &image, false, fn, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's count runs on across the cases, so each case measures the difference from
        // here.
        const size_t before = server_.Count("/fail");
        Recorder r;
        c.run(r.fn);
        // Both conditions are needed: the last request may have reached the server while its
        // failure is still being handled.
        ASSERT_TRUE(StepUntil([&] { return server_.Count("/fail") - before == c.attempts && nm_->transfersIdle(); }));
        // Gives a surplus attempt or a second callback time to appear before the exact counts are
        // checked.
        engine_.RunFrames(3);
        EXPECT_EQ(server_.Count("/fail") - before, c.attempts);
        // The answer comes once per operation, not once per attempt: five failed tries of
        // LuaPostBody still give a single nil.
        ASSERT_EQ(r.count(), c.answersNil ? 1u : 0u);
        if (c.answersNil) {
            EXPECT_TRUE(r.arg().IsNil());
        }
    }
    EXPECT_FALSE(fs::exists(CacheFile("f.bin")));
    EXPECT_FALSE(fs::exists(CacheFile("t.png")));
}

// Attempts that never get an answer end after the operation's time-out each, on the
// driven unscaled clock.
TEST_F(NetworkManagerTest, TimeoutsPerOperation) {
    bxtest::SilentListener silent;
    struct Case {
        const char* name;
        // Attempts times time-out, since they run one after another: LuaPostBody takes 5 x 10 = 50
        // s.
        float total;  // attempts x seconds
        std::function<void(const BX::ScriptFunctionRef&)> run;
    };
    const std::string url = silent.base() + "/x";
    const std::vector<Case> cases = {
        {"LuaPost", 2 * 5.0f, [&](auto& fn) { nm_->LuaPost(url, {}, false, fn); }},
        {"LuaGetFile", 2 * 15.0f, [&](auto& fn) { nm_->LuaGetFile(url, "f.bin", false, false, fn); }},
        {"LuaPostBody", 5 * 10.0f, [&](auto& fn) { nm_->LuaPostBody(url, {'x'}, true, fn); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        const float start = engine::Time::unscaledTime();
        c.run(r.fn);
        // With 0.5 s steps, the 30 s of LuaGetFile pass in about 60 steps.
        ASSERT_TRUE(StepUntil([&] { return r.count() > 0; }, 0.5f));
        const float took = engine::Time::unscaledTime() - start;
        EXPECT_GE(took, c.total);
        // Time moves in half-second steps, so a time-out can be noticed a little late. LuaPost
        // must therefore end between 10 and 12 s.
        EXPECT_LE(took, c.total + 2.0f);
        EXPECT_TRUE(r.arg().IsNil());
    }
}

TEST_F(NetworkManagerTest, QueuedRequestsRunOneAfterAnother) {
    bxtest::SilentListener silent;
    server_.On("/body", Reply{200, "second"});
    server_.On("/post", Reply{200, "direct"});
    Recorder first, second, direct;
    nm_->LuaGetFile(silent.base() + "/slow", "slow.bin", false, true, first.fn);  // queued, 2 x 15 s
    nm_->LuaPostBody(server_.url("/body"), {'b'}, true, second.fn);              // queued behind it
    nm_->LuaPost(server_.url("/post"), {{"k", "v"}}, true, direct.fn);            // inQueue ignored
    // Short default steps let the direct post finish long before the silent request's 30 s are
    // over, so the queue is still blocked at the next check.
    ASSERT_TRUE(StepUntil([&] { return direct.count() == 1; }));
    EXPECT_EQ(direct.text(), "direct");
    EXPECT_EQ(server_.Count("/body"), 0u) << "waits behind the earlier queued request";
    // Longer steps now carry the clock past both time-outs of the first request, which frees the
    // queue.
    ASSERT_TRUE(StepUntil([&] { return second.count() == 1; }, 0.5f));
    EXPECT_EQ(first.count(), 1u);
    EXPECT_TRUE(first.arg().IsNil());
    EXPECT_EQ(second.text(), "second");
    EXPECT_EQ(server_.Count("/body"), 1u);
}

// A queued request that ends in an error (an address the parser rejects, a callback
// that throws) ends only itself: the next one still runs.
TEST_F(NetworkManagerTest, AFailingQueuedRequestEndsOnlyItself) {
    server_.On("/ok", Reply{200, "fine"});
    // Without an upload address the next call has nothing valid to send to. It logs an error and
    // calls no script function.
    Configure("{}");  // no upload address
    Recorder upload, after;
    engine::LogCapture log;
    nm_->UploadContent("u", "p", "s", upload.fn, nullptr);
    bool threwOnce = false;
    // Throws from the answer callback while this request is at the head of the queue. The
    // exception has to be caught and logged there, or the download behind it would never start.
    nm_->Get(server_.url("/ok"), true, nullptr,
             [&](const std::vector<uint8_t>*) {
                 threwOnce = true;
                 throw std::runtime_error("script side broke");
             },
             2, 5);
    nm_->LuaGetFile(server_.url("/ok"), "after.txt", false, true, after.fn);
    ASSERT_TRUE(StepUntil([&] { return after.count() == 1; }));
    EXPECT_TRUE(threwOnce);
    EXPECT_EQ(upload.count(), 0u);
    // LuaGetFile answers with the full path of the stored file, not with its content.
    EXPECT_EQ(after.text(), CacheFile("after.txt"));
    EXPECT_TRUE(log.ContainsFragment("Invalid URL"));
    EXPECT_TRUE(log.ContainsFragment("script side broke"));
    EXPECT_TRUE(nm_->transfersIdle());
}

TEST_F(NetworkManagerTest, FileCache) {
    // Replies are served in order and the last one repeats, so both attempts of the final download
    // get 404.
    server_.On("/file", {Reply{200, "v1"}, Reply{200, "v2"}, Reply{404, "gone"}});
    Recorder a;
    nm_->LuaGetFile(server_.url("/file"), "files/a.bin", false, false, a.fn);
    EXPECT_EQ(a.count(), 0u);
    ASSERT_TRUE(StepUntil([&] { return a.count() == 1; }));
    EXPECT_EQ(a.text(), CacheFile("files/a.bin"));
    EXPECT_EQ(bxtest::TempDir::Read(CacheFile("files/a.bin")), "v1");
    // An existing file answers inside the call, without a request.
    Recorder b;
    // The server would now send v2, so the unchanged request count shows that the answer came from
    // disk.
    nm_->LuaGetFile(server_.url("/file"), "files/a.bin", false, false, b.fn);
    ASSERT_EQ(b.count(), 1u);
    EXPECT_EQ(b.text(), CacheFile("files/a.bin"));
    EXPECT_EQ(server_.Count("/file"), 1u);
    // A forced download deletes and fetches again.
    Recorder c;
    nm_->LuaGetFile(server_.url("/file"), "files/a.bin", true, false, c.fn);
    // The old file is gone as soon as the call returns, before the new content has arrived.
    EXPECT_FALSE(fs::exists(CacheFile("files/a.bin")));
    ASSERT_TRUE(StepUntil([&] { return c.count() == 1; }));
    EXPECT_EQ(bxtest::TempDir::Read(CacheFile("files/a.bin")), "v2");
    // A failed forced download answers nil and leaves no file.
    Recorder d;
    nm_->LuaGetFile(server_.url("/file"), "files/a.bin", true, false, d.fn);
    ASSERT_TRUE(StepUntil([&] { return d.count() == 1; }));
    EXPECT_TRUE(d.arg().IsNil());
    // The earlier v2 is not restored: deletion comes first, so a failed forced download costs the
    // cached copy.
    EXPECT_FALSE(fs::exists(CacheFile("files/a.bin")));
    // No temporary files are left behind.
    size_t files = 0;
    // Adds one for each regular file and ignores folders, so the created subfolder may stay. Zero
    // also covers a.bin, removed by the failed download.
    for (const auto& e : fs::recursive_directory_iterator(dir_.root())) files += e.is_regular_file();
    EXPECT_EQ(files, 0u);
}

TEST_F(NetworkManagerTest, CacheNamesAreConfinedToTheCacheFolder) {
    server_.On("/file", Reply{200, "payload"});
    // Covers an empty name, parent steps, an absolute path, a backslash, an embedded zero byte, an
    // empty segment, a dot segment and a trailing slash. The explicit length of 3 keeps the zero
    // byte inside its string.
    const std::vector<std::string> bad = {
        "", "../escape.bin", "a/../../escape.bin", "/etc/passwd", "a\\b.bin", std::string("a\0b", 3), "a//b", "./a",
        "dir/",
    };
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        engine::LogCapture log;
        Recorder file, texture;
        nm_->LuaGetFile(server_.url("/file"), name, false, false, file.fn);
        nm_->LuaGetTexture(server_.url("/file"), name, false, texture.fn);
        // Refusal happens inside the call, with one logged error per operation, so the pair gives
        // two.
        ASSERT_EQ(file.count(), 1u);
        EXPECT_TRUE(file.arg().IsNil());
        ASSERT_EQ(texture.count(), 1u);
        EXPECT_TRUE(texture.arg().IsNil());
        EXPECT_EQ(log.Errors().size(), 2u);
    }
    engine_.RunFrames(3);
    EXPECT_EQ(server_.Count("/file"), 0u);
    // Both names with parent steps would resolve to this place beside the cache folder.
    EXPECT_FALSE(fs::exists(dir_.root().parent_path() / "escape.bin"));
    // Without a persistent folder nothing is cached either.
    engine_.application().persistentDataPath.clear();
    Recorder none;
    nm_->LuaGetFile(server_.url("/file"), "ok.bin", false, false, none.fn);
    ASSERT_EQ(none.count(), 1u);
    EXPECT_TRUE(none.arg().IsNil());
}

TEST_F(NetworkManagerTest, TextureCache) {
    const std::string png = PngOf(3, 2, 5);
    server_.On("/img", Reply{200, png, "image/png"});
    Recorder first;
    nm_->LuaGetTexture(server_.url("/img"), "img/t.png", false, first.fn);
    EXPECT_EQ(first.count(), 0u);
    ASSERT_TRUE(StepUntil([&] { return first.count() == 1; }));
    engine::Texture2D* tex = first.texture();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->name(), "NetworkManager Cache Texture");
    EXPECT_EQ(tex->width(), 3);
    EXPECT_FALSE(tex->isReadable()) << "the pixel copy is released";
    // The bytes can match exactly because the served picture came from the same encoder.
    EXPECT_EQ(bxtest::TempDir::Read(CacheFile("img/t.png")), png) << "stored as the PNG re-encoding";
    EXPECT_EQ(nm_->scriptTextureCount(), 1u);

    // Memory hit: the same texture, inside the call.
    Recorder hit;
    nm_->LuaGetTexture(server_.url("/img"), "img/t.png", false, hit.fn);
    ASSERT_EQ(hit.count(), 1u);
    EXPECT_EQ(hit.texture(), tex);

    // Once the texture is gone, the file answers, also inside the call.
    tex->Invalidate();  // what destroying the texture does
    Recorder fileHit;
    nm_->LuaGetTexture(server_.url("/img"), "img/t.png", false, fileHit.fn);
    ASSERT_EQ(fileHit.count(), 1u);
    ASSERT_NE(fileHit.texture(), nullptr);
    EXPECT_NE(fileHit.texture(), tex);
    EXPECT_EQ(fileHit.texture()->width(), 3);
    // Still the first download: neither the memory hit nor the file hit sent a request.
    EXPECT_EQ(server_.Count("/img"), 1u);
    EXPECT_EQ(nm_->scriptTextureCount(), 1u) << "the destroyed texture is let go";
}

TEST_F(NetworkManagerTest, BadCacheFilesAreDeletedAndFetchedAgain) {
    const std::string png = PngOf(4, 4, 7);
    server_.On("/img", Reply{200, png, "image/png"});
    // The first content cannot be decoded. The second is a valid image, but it equals the
    // placeholder and so counts as no image.
    for (const std::string& content : {std::string("not an image"), Bogus()}) {
        dir_.Write("t.png", content);
        engine::LogCapture log;
        Recorder r;
        nm_->LuaGetTexture(server_.url("/img"), "t.png", false, r.fn);
        EXPECT_EQ(r.count(), 0u) << "the file does not answer";
        // The bad file is removed during the call, before the replacement download has answered.
        EXPECT_FALSE(fs::exists(CacheFile("t.png")));
        ASSERT_TRUE(StepUntil([&] { return r.count() == 1; }));
        ASSERT_NE(r.texture(), nullptr);
        EXPECT_EQ(bxtest::TempDir::Read(CacheFile("t.png")), png);
        // Both passes use the same cache name. Without this the second would be answered from
        // memory and never read its bad file.
        r.texture()->Invalidate();
    }
}

// An answer that is the placeholder image, or that decodes only to it, gives nil and
// no cache file.
TEST_F(NetworkManagerTest, PlaceholderAnswersAreRejected) {
    server_.On("/bogus", Reply{200, Bogus(), "image/png"});
    server_.On("/junk", Reply{200, "<html>oops</html>", "text/html"});
    // Both passes share one cache name, so a wrongly stored first answer would also spoil the
    // second.
    for (const char* path : {"/bogus", "/junk"}) {
        SCOPED_TRACE(path);
        Recorder r;
        nm_->LuaGetTexture(server_.url(path), "p.png", false, r.fn);
        ASSERT_TRUE(StepUntil([&] { return r.count() == 1; }));
        EXPECT_TRUE(r.arg().IsNil());
        EXPECT_FALSE(fs::exists(CacheFile("p.png")));
    }
    EXPECT_EQ(nm_->scriptTextureCount(), 0u);
}

TEST_F(NetworkManagerTest, AnswersAsBase64BytesAndText) {
    // Three bytes of valid UTF-8, one byte that is invalid in it, a zero byte and a letter.
    // Together they reveal truncation at zero and unwanted text conversion.
    const std::string body("\xe4\xb8\xad\xff\x00z", 6);
    server_.On("/b", Reply{200, body, "application/octet-stream"});
    Recorder get, post, postText, postBody;
    nm_->LuaGet(server_.url("/b"), false, get.fn);
    nm_->LuaPost(server_.url("/b"), {{"a", "1"}}, false, post.fn);
    nm_->LuaPostWithString(server_.url("/b"), {{"a", "1"}}, false, postText.fn);
    nm_->LuaPostBody(server_.url("/b"), {'r', 'a', 'w'}, false, postBody.fn);
    ASSERT_TRUE(StepUntil([&] { return get.count() && post.count() && postText.count() && postBody.count(); }));
    // LuaGet hands over Base64: the bytes e4 b8 ad become 5Lit, and ff 00 7a become /wB6.
    EXPECT_EQ(get.text(), "5Lit/wB6");
    EXPECT_EQ(post.text(), body);
    EXPECT_EQ(postBody.text(), body);
    // The string variant repairs the text: ff becomes the three-byte replacement character ef bf
    // bd, while the zero byte and the z survive.
    EXPECT_EQ(postText.text(), "\xe4\xb8\xad\xef\xbf\xbd" + std::string("\0z", 2)) << "malformed bytes replaced";
    bool sawRaw = false;
    // Four requests were in flight together, so the raw one is found by its body rather than by
    // position.
    for (const auto& req : server_.Requests())
        if (req.body == "raw") {
            sawRaw = true;
            EXPECT_EQ(req.Header("Content-Type"), "text/plain");
        }
    EXPECT_TRUE(sawRaw);
}

TEST_F(NetworkManagerTest, UploadContentFormOrderAndEmptyAnswer) {
    server_.On("/content", {Reply{200, "stored"}, Reply{200, ""}});
    Recorder r;
    // The same recorder fills both function positions, so a count of 1 means one call in total.
    nm_->UploadContent("42", "shop/photos", "aGk=", r.fn, r.fn);
    ASSERT_TRUE(StepUntil([&] { return r.count() == 1; }));
    EXPECT_EQ(r.text(), "stored");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The field order is part of the check. Values are percent-encoded: the slash becomes %2F and
    // the equals sign %3D.
    EXPECT_EQ(requests[0].body,
              "user_id=42&catalog=shop%2Fphotos&base64_content=aGk%3D&app_id=11&filename=source.png");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    // An empty answer is a failed attempt for the request and calls nothing.
    Recorder empty;
    nm_->UploadContent("42", "p", "s", empty.fn, empty.fn);
    // One request came from the first upload and two from this one, because the empty reply
    // repeats and makes both attempts fail.
    ASSERT_TRUE(StepUntil([&] { return server_.Count("/content") == 3 && nm_->transfersIdle(); }));
    engine_.RunFrames(2);
    EXPECT_EQ(empty.count(), 0u);
}

TEST_F(NetworkManagerTest, UploadImageWireFormat) {
    server_.On("/up", Reply{200, "{\"ok\":1}"});
    engine::Texture2D tex("shot", 1, 1);
    ASSERT_TRUE(tex.SetPixels32(2, 1, {1, 2, 3, 255, 4, 5, 6, 128}));
    engine::LogCapture log;
    Recorder r;
    nm_->LuaUploadImage(server_.url("/up?"), "app 1", "s9", &tex, true, r.fn, nullptr);
    ASSERT_TRUE(StepUntil([&] { return r.count() == 1; }));
    EXPECT_EQ(r.text(), "{\"ok\":1}");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The sign is the digest of app id, key and app id joined, taken from the unescaped id. The
    // address carries the same id as app%201.
    const std::string sign = NetworkManager::Md5Sum(std::string("app 1") + kKey + "app 1");
    EXPECT_EQ(requests[0].target, "/up?appid=app%201&serverid=s9&sign=" + sign);
    EXPECT_EQ(requests[0].Header("Content-Type"),
              "multipart/form-data; boundary=----WebKitFormBoundaryW49oa00LU29E4c5U");
    ASSERT_EQ(requests[0].parts.count("photo"), 1u);
    const auto& part = requests[0].parts.at("photo");
    EXPECT_EQ(part.filename, kKey);
    EXPECT_EQ(part.contentType, "image/png");
    const std::vector<uint8_t> png = tex.EncodeToPNG();
    EXPECT_EQ(part.content, std::string(png.begin(), png.end()));
    // The sign follows appid only.
    EXPECT_NE(NetworkManager::Md5Sum(std::string("app 2") + kKey + "app 2"), sign);
    EXPECT_FALSE(log.ContainsFragment(kKey)) << "the key is never logged";
}

TEST_F(NetworkManagerTest, UploadImageWithoutKeyOrTextureAnswersNil) {
    server_.On("/up", Reply{200, "x"});
    engine::Texture2D tex("shot", 1, 1);
    ASSERT_TRUE(tex.SetPixels32(1, 1, {1, 2, 3, 255}));
    // A missing key and one of five characters are both refused, inside the call and with one
    // logged error.
    for (const std::string& config : {std::string("{}"), std::string("{\"ImageUploadKey\": \"short\"}")}) {
        Configure(config);
        engine::LogCapture log;
        Recorder r;
        nm_->LuaUploadImage(server_.url("/up?"), "a", "s", &tex, false, r.fn, nullptr);
        ASSERT_EQ(r.count(), 1u);
        EXPECT_TRUE(r.arg().IsNil());
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_FALSE(log.ContainsFragment("short"));
    }
    // With a usable key back in place, the null texture is the one remaining reason for a nil
    // answer.
    Configure(std::string("{\"ImageUploadKey\": \"") + kKey + "\"}");
    Recorder none;
    nm_->LuaUploadImage(server_.url("/up?"), "a", "s", nullptr, false, none.fn, nullptr);
    ASSERT_EQ(none.count(), 1u);
    EXPECT_TRUE(none.arg().IsNil());
    engine_.RunFrames(3);
    EXPECT_EQ(server_.Count("/up"), 0u);
}

TEST_F(NetworkManagerTest, DestroyInstanceGivesNoCallbacks) {
    server_.On("/slow", Reply{200, "late", "text/plain", 200});
    Recorder direct, queued;
    nm_->LuaPost(server_.url("/slow"), {}, false, direct.fn);
    nm_->LuaPostBody(server_.url("/slow"), {'x'}, true, queued.fn);
    engine_.RunFrames(2);
    // One request is direct and one queued, so both paths are cut off. From here nm_ must not be
    // used.
    NetworkManager::DestroyInstance();
    // 60 steps of 0.1 s make 6 s of engine time, which also passes the 5 s time-out of LuaPost. So
    // neither a late answer nor a time-out may reach the recorders.
    for (int i = 0; i < 60; ++i) {  // let the answers arrive; nothing waits for them any more
        engine::WebRequest::WaitForActivity(5);
        engine_.Step(0.1f);
    }
    EXPECT_EQ(direct.count(), 0u);
    EXPECT_EQ(queued.count(), 0u);
}

// A script may end the manager from inside one of its answers: the request that made
// the call finishes without touching the destroyed manager, direct or queued.
TEST_F(NetworkManagerTest, DestroyInstanceFromInsideACallback) {
    server_.On("/a", Reply{200, "a"});
    int calls = 0;
    nm_->Get(server_.url("/a"), false, nullptr,
             [&](const std::vector<uint8_t>* body) {
                 ++calls;
                 EXPECT_NE(body, nullptr);
                 NetworkManager::DestroyInstance();
             },
             2, 5);
    ASSERT_TRUE(StepUntil([&] { return calls == 1; }));
    engine_.RunFrames(3);
    // Existing reports the absence without creating a manager, which Instance would do.
    EXPECT_EQ(NetworkManager::Existing(), nullptr);

    // The old pointer is stale after the callback, so a new manager must be fetched before going
    // on.
    nm_ = NetworkManager::Instance();
    nm_->Get(server_.url("/a"), true, nullptr,
             [&](const std::vector<uint8_t>*) {
                 ++calls;
                 NetworkManager::DestroyInstance();
             },
             2, 5);
    int after = 0;
    // Has to be queued before the engine steps again, since the first request's callback destroys
    // the manager. Both target the same working address, so a surviving queue would raise the
    // counter.
    nm_->Get(server_.url("/a"), true, nullptr, [&](const std::vector<uint8_t>*) { ++after; }, 2, 5);
    ASSERT_TRUE(StepUntil([&] { return calls == 2; }));
    engine_.RunFrames(3);
    EXPECT_EQ(after, 0) << "the queue ends with the manager";
}

TEST_F(NetworkManagerTest, ForcedTextureDownloadReplacesTheCachesAndClearDestroys) {
    const std::string v1 = PngOf(2, 2, 1), v2 = PngOf(5, 3, 2);
    server_.On("/img", {Reply{200, v1, "image/png"}, Reply{200, v2, "image/png"}});
    // Shared ownership keeps the objects in memory after the cache destroys its texture, so the
    // liveness checks below can still use their pointers.
    std::shared_ptr<engine::Texture2D> first, forced, hit;
    nm_->GetTexture(server_.url("/img"), "t.png", false, false, nullptr, [&](auto t) { first = t; }, 2, 15);
    ASSERT_TRUE(StepUntil([&] { return first != nullptr; }));
    int pre = 0;
    // The two callbacks differ in role: the first takes no argument and is expected to run once,
    // the second receives the texture.
    nm_->GetTexture(server_.url("/img"), "t.png", true, false, [&] { ++pre; }, [&](auto t) { forced = t; }, 2, 15);
    EXPECT_FALSE(fs::exists(CacheFile("t.png"))) << "a forced download deletes the file first";
    ASSERT_TRUE(StepUntil([&] { return forced != nullptr; }));
    EXPECT_EQ(pre, 1);
    EXPECT_EQ(forced->width(), 5);
    EXPECT_EQ(bxtest::TempDir::Read(CacheFile("t.png")), v2);
    nm_->GetTexture(server_.url("/img"), "t.png", false, false, nullptr, [&](auto t) { hit = t; }, 2, 15);
    // No stepping in between: the hit is answered inside the call, and with the forced texture
    // rather than the first.
    EXPECT_EQ(hit, forced);
    // Destroys the texture the cache holds now. The first was replaced by the forced download, so
    // it stays live for its holder.
    nm_->ClearTextureCache();
    EXPECT_FALSE(engine::IsLive(forced.get()));
    EXPECT_TRUE(engine::IsLive(first.get())) << "no longer in the cache, so not the cache's to destroy";
}

TEST_F(NetworkManagerTest, ResetStopsEverythingAndEmptiesTheQueue) {
    bxtest::SilentListener silent;
    Recorder a, b;
    nm_->LuaPostBody(silent.base() + "/a", {'a'}, true, a.fn);
    nm_->LuaPostBody(silent.base() + "/b", {'b'}, true, b.fn);
    // Queued work counts as activity at once, before the engine has taken a step.
    EXPECT_FALSE(nm_->transfersIdle());
    // The first request would otherwise hold the queue for 5 x 10 s against the silent listener.
    nm_->Reset();
    EXPECT_TRUE(nm_->transfersIdle());
    engine_.RunFrames(5);
    EXPECT_EQ(a.count() + b.count(), 0u);
    server_.On("/c", Reply{200, "after"});
    Recorder c;
    // Queued on purpose: if Reset emptied the queue but left it marked as busy, this request would
    // never start.
    nm_->LuaPostBody(server_.url("/c"), {'c'}, true, c.fn);
    ASSERT_TRUE(StepUntil([&] { return c.count() == 1; }));
    EXPECT_EQ(c.text(), "after") << "the queue runs again after a reset";
}
