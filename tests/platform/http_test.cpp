/*
 * Drives HttpClient against a loopback server in the same process and checks what each request
 * handle reports once it is done. A test takes a handle from GetDocument or GetPicture, polls it
 * with WaitDone, and then reads its status, text, picture or error. The document tests share the
 * Routes table, while the picture tests serve bytes built by EncodePicture and ForgeSize, or call
 * DecodePicture directly with no network. Servers are declared before clients, so a client is
 * destroyed while its server is still there.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/net/http_client.h"
#include "platform/net/picture.h"
#include "support/loopback_http_server.h"

namespace {

using namespace std::chrono_literals;
using wk::test::HttpReply;

// Generous: only guards against a hang.
bool WaitFor(const std::function<bool()>& cond, std::chrono::seconds limit = 20s) {
    // The steady clock keeps the deadline right if the system time is changed. The condition is
    // tested before the deadline, so a result that turns true during the last sleep still counts
    // as success.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

bool WaitDone(const wk::HttpRequestPtr& r) {
    return WaitFor([&] { return r->Done(); });
}

std::string Repeat(std::size_t n) {
    return std::string(n, 'x');
}

// Redirect chains: /hop/N answers 302 to /hop/N-1, /hop/0 answers 200.
HttpReply Routes(const std::string& path) {
    if (path == "/hello") return {200, "hello world", {{"Content-Type", "text/plain"}}};
    if (path.rfind("/hop/", 0) == 0) {
        // The prefix "/hop/" is 5 characters, so "/hop/5" yields 5 and redirects to "/hop/4". stoi
        // throws on a tail that does not start with a number, so a new test path must keep digits
        // there.
        const int n = std::stoi(path.substr(5));
        if (n == 0) return {200, "arrived"};
        return {302, "", {{"Location", "/hop/" + std::to_string(n - 1)}}};
    }
    if (path == "/loop") return {302, "", {{"Location", "/loop"}}};
    if (path == "/to-file") return {302, "", {{"Location", "file:///etc/passwd"}}};
    if (path == "/to-ftp") return {301, "", {{"Location", "ftp://127.0.0.1/x"}}};
    if (path == "/to-gopher") return {307, "", {{"Location", "gopher://127.0.0.1/"}}};
    // 1u << 20 is 1048576 bytes, the largest document the tests expect to succeed. The two routes
    // below send 1048577, one byte over, with and without a declared length.
    if (path == "/exactly-1MiB") return {200, Repeat(1u << 20), {}, false};
    if (path == "/over-declared") return {200, Repeat((1u << 20) + 1)};
    if (path == "/over-undeclared") return {200, Repeat((1u << 20) + 1), {}, false};
    if (path == "/server-error") return {500, "oops"};
    if (path == "/stall") return HttpReply::Stall();
    return {404, "not here"};
}

struct Case {
    const char* path;
    // Matched as a substring of the error, so a case pins the cause without fixing the full
    // wording.
    const char* errorContains;  // "" = success
};

TEST(Http, DocumentOutcomes) {
    wk::test::LoopbackHttpServer server(Routes);
    wk::HttpClient client;
    const Case cases[] = {
        {"/hello", ""},
        {"/nothing", "HTTP 404"},
        {"/server-error", "HTTP 500"},
        {"/hop/5", ""},          // five redirects are allowed
        {"/hop/6", "redirect"},  // the sixth is not
        {"/loop", "redirect"},
        {"/to-file", "file"},
        {"/to-ftp", "ftp"},
        {"/to-gopher", "gopher"},
        {"/exactly-1MiB", ""},
        {"/over-declared", "response too large"},    // refused from Content-Length
        {"/over-undeclared", "response too large"},  // cut off as it arrives
    };
    std::vector<wk::HttpRequestPtr> requests;
    // All requests are started before the first wait, so they may overlap. Handle i belongs to
    // case i, and the later checks use fixed positions: 0 is /hello, 3 is /hop/5, 9 is
    // /exactly-1MiB and 11 is /over-undeclared. Inserting a row above one of these means
    // renumbering them.
    for (const Case& c : cases) requests.push_back(client.GetDocument(server.Url(c.path)));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const Case& c = cases[i];
        const auto& r = requests[i];
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(WaitDone(r));
        if (*c.errorContains == 0) {
            EXPECT_TRUE(r->Ok()) << r->Error();
            EXPECT_EQ(r->Status(), 200);
        } else {
            EXPECT_FALSE(r->Ok());
            EXPECT_NE(r->Error().find(c.errorContains), std::string::npos) << r->Error();
        }
    }
    EXPECT_EQ(requests[0]->Text(), "hello world");
    EXPECT_EQ(requests[3]->Text(), "arrived");
    EXPECT_EQ(requests[9]->Text().size(), 1u << 20);
    // Part of an oversized body may remain readable after the failure, but no more than the cap of
    // 1048576 bytes.
    EXPECT_TRUE(requests[11]->Text().size() <= (1u << 20));
    // A loop stops after the first request and five redirects.
    const auto paths = server.Paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/loop"), 6);
}

TEST(Http, ForbiddenSchemesAreRefusedWithoutReadingAnything) {
    wk::HttpClient client;
    // No server is running here, so these addresses have to fail on their own account. The last
    // two cover text that is not an address and empty text; both must still finish with an error
    // rather than leave the handle pending.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/",
                            "dict://127.0.0.1/", "not a url", ""}) {
        SCOPED_TRACE(url);
        auto r = client.GetDocument(url);
        ASSERT_TRUE(WaitDone(r));
        EXPECT_FALSE(r->Ok());
        EXPECT_FALSE(r->Error().empty());
        EXPECT_EQ(r->Text(), "");
    }
}

TEST(Http, StalledServerEndsWithinTheTimeout) {
    wk::test::LoopbackHttpServer server(Routes);
    wk::HttpLimits limits;
    // 300 ms is far below the 20 s that WaitDone allows, so the wait ends because of this limit
    // and not because of the test's own guard.
    limits.totalTimeout = 300ms;
    wk::HttpClient client(limits);
    auto r = client.GetDocument(server.Url("/stall"));
    ASSERT_TRUE(WaitDone(r));
    EXPECT_FALSE(r->Ok());
    EXPECT_NE(r->Error().find("timed out"), std::string::npos) << r->Error();
    EXPECT_EQ(r->Status(), 0);
}

TEST(Http, DroppingTheHandleAbandonsTheTransfer) {
    wk::test::LoopbackHttpServer server(Routes);
    wk::HttpClient client;  // default 30 s timeout: only abandonment can end it early
    auto r = client.GetDocument(server.Url("/stall"));
    // The request must have reached the server before the handle is dropped. Otherwise there might
    // be no open connection for the server to see closing, and the count below would stay at 0.
    ASSERT_TRUE(WaitFor([&] { return server.Requests() == 1; }));
    r.reset();
    // WaitFor gives up after 20 s, which is sooner than the 30 s timeout, so a close caused by the
    // timeout would come too late to pass.
    EXPECT_TRUE(WaitFor([&] { return server.StalledClosedByClient() == 1; }));
    // The worker is free for the next request.
    auto next = client.GetDocument(server.Url("/hello"));
    ASSERT_TRUE(WaitDone(next));
    EXPECT_TRUE(next->Ok());
}

TEST(Http, ShutdownCancelsWhatIsInFlightAndQueued) {
    wk::test::LoopbackHttpServer server(Routes);
    std::vector<wk::HttpRequestPtr> held;
    {
        // The inner block destroys the client while the handles in held live on. They are then
        // read without waiting, so the destructor must have marked all eight as done before it
        // returned.
        wk::HttpClient client;
        // More than run at once, so some are still queued.
        for (int i = 0; i < 8; ++i) held.push_back(client.GetDocument(server.Url("/stall")));
        ASSERT_TRUE(WaitFor([&] { return server.Requests() >= 1; }));
    }
    for (const auto& r : held) {
        EXPECT_TRUE(r->Done());
        EXPECT_EQ(r->Error(), "cancelled");
    }
}

// ---- pictures ---------------------------------------------------------------------------

std::string EncodePicture(int w, int h, bool jpeg) {
    // RGBA32 means the bytes lie in memory as R, G, B, A on either byte order. The pixel test
    // relies on the fill colour 200, 40, 10 set here.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    EXPECT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 10, 255));
    // The name depends only on the process id and the format, so calls reuse the same file. That
    // works because each call reads the file back and removes it before returning; calls from
    // several threads would collide.
    const auto file = std::filesystem::temp_directory_path() /
                      ("wk_http_pic_" + std::to_string(::getpid()) + (jpeg ? ".jpg" : ".png"));
    const int rc = jpeg ? IMG_SaveJPG(s, file.c_str(), 90) : IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    EXPECT_EQ(rc, 0) << IMG_GetError();
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(file);
    return bytes.str();
}

// A valid small picture whose header claims another size: the decoder would try to allocate
// for the claimed size, so the claim must be refused before decoding.
std::string ForgeSize(std::string bytes, unsigned w, unsigned h) {
    // Both formats store sizes with the high byte first, so the value is split by shifting rather
    // than copied from memory.
    auto put16 = [&](std::size_t at, unsigned v) {
        bytes[at] = static_cast<char>(v >> 8);
        bytes[at + 1] = static_cast<char>(v);
    };
    // The 8-byte signature, 4-byte chunk length and 4-byte chunk type put the width at 16. A width
    // of 100000 is 0x186A0, written as 1 and then 0x86A0. The chunk checksum is left as it was,
    // yet the test still expects the message about size.
    if (bytes.rfind("\x89PNG", 0) == 0) {  // IHDR width and height at 16 and 20
        put16(16, w >> 16), put16(18, w & 0xFFFF), put16(20, h >> 16), put16(22, h & 0xFFFF);
    } else {  // the first baseline frame header: FF C0, length, precision, height, width
        // Marker and length take 2 bytes each and precision takes 1, which puts the height at
        // offset 5 and the width at 7. The fields are 16 bits wide, so a forged JPEG size can't
        // exceed 65535; the test uses 65000.
        const std::size_t sof = bytes.find("\xFF\xC0");
        EXPECT_NE(sof, std::string::npos);
        put16(sof + 5, h), put16(sof + 7, w);
    }
    return bytes;
}

TEST(Http, PicturesAreDecodedWithinTheSizeCap) {
    struct Pic {
        const char* path;
        int w, h;
        bool jpeg;
        const char* errorContains;
    };
    // The cap applies to each side separately: 4096 passes and 4097 is refused, whether it is the
    // width or the height, even though the picture has few pixels.
    const Pic pics[] = {
        {"/small.png", 3, 2, false, ""},
        {"/small.jpg", 16, 8, true, ""},
        {"/wide-limit.png", 4096, 1, false, ""},
        {"/too-wide.png", 4097, 1, false, "picture too large"},
        {"/too-tall.png", 1, 4097, false, "picture too large"},
        {"/too-wide.jpg", 4097, 8, true, "picture too large"},
    };
    std::map<std::string, std::string> files;
    for (const Pic& p : pics) files[p.path] = EncodePicture(p.w, p.h, p.jpeg);
    // ForgeSize takes its bytes by value, so the small pictures in the map stay intact for their
    // own cases.
    files["/forged.png"] = ForgeSize(files["/small.png"], 100000, 100000);
    files["/forged.jpg"] = ForgeSize(files["/small.jpg"], 65000, 65000);
    files["/garbage.png"] = "this is not a picture at all";
    // The signature and the IHDR chunk take 8 + 25 = 33 bytes, so 40 bytes keep a readable size
    // and break off inside the next chunk's header.
    files["/truncated.png"] = files["/small.png"].substr(0, 40);

    // The handler holds a reference to files, so the map is declared before the server and is not
    // changed from here on. It looks paths up with find, because operator[] would insert an entry
    // for /missing.png instead of giving a 404.
    wk::test::LoopbackHttpServer server([&files](const std::string& path) -> HttpReply {
        auto it = files.find(path);
        return it == files.end() ? HttpReply{404} : HttpReply{200, it->second};
    });
    wk::HttpClient client;
    for (const Pic& p : pics) {
        SCOPED_TRACE(p.path);
        auto r = client.GetPicture(server.Url(p.path));
        ASSERT_TRUE(WaitDone(r));
        if (*p.errorContains == 0) {
            ASSERT_TRUE(r->Ok()) << r->Error();
            ASSERT_NE(r->Picture(), nullptr);
            EXPECT_EQ(r->Width(), p.w);
            EXPECT_EQ(r->Height(), p.h);
        } else {
            EXPECT_NE(r->Error().find(p.errorContains), std::string::npos) << r->Error();
            EXPECT_EQ(r->Picture(), nullptr);
        }
    }
    // The expected text stops after the claimed size, which proves the forged numbers were read
    // from the header and leaves the rest of the message free.
    for (const auto& [path, error] : {std::pair{"/forged.png", "picture too large (100000x100000"},
                                      std::pair{"/forged.jpg", "picture too large (65000x65000"}}) {
        SCOPED_TRACE(path);
        auto r = client.GetPicture(server.Url(path));
        ASSERT_TRUE(WaitDone(r));
        EXPECT_NE(r->Error().find(error), std::string::npos) << r->Error();
    }
    for (const char* path : {"/garbage.png", "/truncated.png", "/missing.png"}) {
        SCOPED_TRACE(path);
        auto r = client.GetPicture(server.Url(path));
        ASSERT_TRUE(WaitDone(r));
        EXPECT_FALSE(r->Ok());
        EXPECT_EQ(r->Picture(), nullptr);
    }
}

TEST(Http, APngCutShortIsRefusedBeforeTheDecoderReadsPastItsEnd) {
    // Found by fuzzing: a 9x1 picture whose cHRM chunk claims 255 bytes where the file ends.
    // The decoder's reader ignored the short read and went round stale bytes for ever.
    const unsigned char cut[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x24, 0xb9, 0xb9, 0xd0, 0x00, 0x00, 0x00, 0xff, 0x63, 0x48, 0x52, 0x4d, 0x78,
        0x67, 0x00, 0x9c, 0x63, 0x58, 0xda, 0x00, 0x00, 0xff, 0xd8, 0x01, 0x26, 0xf5, 0x1c,
        0x3a, 0xc0, 0xff, 0xff, 0xff, 0xff, 0xb6, 0xba, 0xb7, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The length is passed explicitly because the array contains zero bytes, at which a plain C
    // string would end.
    const std::string_view bytes(reinterpret_cast<const char*>(cut), sizeof cut);
    wk::DecodedPicture picture = wk::DecodePicture(bytes, 4096);
    EXPECT_EQ(picture.surface, nullptr);
    EXPECT_EQ(picture.error, "picture could not be decoded: the PNG is cut short");

    // Whole files still decode, and anything after IEND is not read.
    const std::string png = EncodePicture(3, 2, false);
    EXPECT_NE(wk::DecodePicture(png, 4096).surface, nullptr);
    EXPECT_NE(wk::DecodePicture(png + "trailing bytes", 4096).surface, nullptr);
    // Even one missing byte, the last of the IEND checksum, must make the file count as cut short.
    EXPECT_EQ(wk::DecodePicture(png.substr(0, png.size() - 1), 4096).surface, nullptr);
}

TEST(Http, APictureIsDecodedOnlyAsTheFormatItsHeaderNames) {
    // A JPEG header (a 264x264 frame, written without a zero byte, as a text search stops at
    // one) in front of an SVG document: the SVG rasteriser must never see it. Found by fuzzing.
    const std::string jpeg =
        "\xFF\xD8\xFF\xC0\x01\x01\x08\x01\x08\x01\x08\x01\x01\x11\x01"
        "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
        "<rect width='64' height='64' fill='red'/></svg>";
    // Checked first so that the failure below is known to come from decoding and not from an
    // unrecognised header.
    ASSERT_EQ(wk::ReadPictureHeader(jpeg).format, wk::PictureFormat::Jpeg);
    wk::DecodedPicture picture = wk::DecodePicture(jpeg, 4096);
    EXPECT_EQ(picture.surface, nullptr);
    EXPECT_NE(picture.error.find("could not be decoded"), std::string::npos) << picture.error;
}

TEST(Http, PicturePixelsSurviveAndCanBeTakenOver) {
    const std::string png = EncodePicture(3, 2, false);
    wk::test::LoopbackHttpServer server([&png](const std::string&) { return HttpReply{200, png}; });
    wk::HttpClient client;
    auto r = client.GetPicture(server.Url("/p.png"));
    ASSERT_TRUE(WaitDone(r));
    ASSERT_TRUE(r->Ok()) << r->Error();
    EXPECT_EQ(r->Text(), "");  // pictures keep only the surface

    // Ownership moves to the caller: the handle's own picture becomes null, and taken frees the
    // surface when it goes out of scope.
    wk::SurfacePtr taken = r->TakePicture();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(r->Picture(), nullptr);
    // The decoded surface may have another pixel layout, so it is converted before bytes are
    // compared. PNG is lossless, which is why exact values can be expected. The copy is a raw
    // pointer and has to be freed by hand.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(taken.get(), SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    const auto* px = static_cast<const Uint8*>(rgba->pixels);
    EXPECT_EQ(px[0], 200);
    EXPECT_EQ(px[1], 40);
    EXPECT_EQ(px[2], 10);
    SDL_FreeSurface(rgba);
}

TEST(Http, PictureByteCapIsSeparateFromTheDocumentCap) {
    const std::string big = Repeat((2u << 20));  // over the document cap, under the picture cap
    wk::test::LoopbackHttpServer server([&big](const std::string&) { return HttpReply{200, big}; });
    wk::HttpClient client;
    // Both requests fetch the same 2097152 bytes from the same address, so the differing errors
    // can come only from the kind of request.
    auto doc = client.GetDocument(server.Url("/big"));
    auto pic = client.GetPicture(server.Url("/big"));
    ASSERT_TRUE(WaitDone(doc));
    ASSERT_TRUE(WaitDone(pic));
    EXPECT_NE(doc->Error().find("response too large"), std::string::npos) << doc->Error();
    // Fully received, then refused by the decoder rather than by the byte cap.
    EXPECT_EQ(pic->Error(), "not a PNG or JPEG picture");
}

}  // namespace
