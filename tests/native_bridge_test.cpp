// The native bridge: toasts, photo picks, permissions, sharing and links, on a recording fake
// and on the desktop platform.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "platform/picture_codec.h"
#include "platform/picture_download.h"
#include "platform/sdl/sdl_front.h"
#include "services/android_native_listener.h"
#include "services/native_platform.h"
#include "services/share_manager.h"
#include "tests/support/headless.h"
#include "tests/support/picture_bytes.h"

namespace {

namespace fs = std::filesystem;

// Runs the native bridge on two platforms installed in turn as the shared NativePlatform instance:
// this fake, which records calls, and the desktop platform, whose clipboard and browser hooks
// write to the fixture's members. The tests call the listener or ShareManager and then look at
// what reached the platform. The platform instance and the listener's callbacks are static, so the
// fixture resets them before or after a test. Durations are passed with advance() and step(),
// while a dropped photo, decoded off the main thread, is awaited with stepUntilReal().
class RecordingPlatform : public native::NativePlatform {
public:
    std::vector<std::string> toasts, permissionsAsked, urls;
    std::vector<native::ShareIntent> shares;
    void toast(const std::string& text, int) override { toasts.push_back(text); }
    void openCamera() override {}
    void openGallery() override {}
    // One permission is held and the others are not, so a single test sees both answers of
    // IsPermitted.
    bool hasPermission(const std::string& p) override { return p == "android.permission.CAMERA"; }
    // The request is recorded and left unanswered: the test plays the system's part by calling
    // OnPermit or NotPermit itself.
    void requestPermission(const std::string& p) override { permissionsAsked.push_back(p); }
    // Differs from the desktop's 0, so the value tells which platform answered.
    int sdkInt() override { return 33; }
    void share(const native::ShareIntent& i) override { shares.push_back(i); }
    void openUrl(const std::string& u) override { urls.push_back(u); }
    std::string packageId() override { return "com.example.mindi"; }
};

class NativeBridgeTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::setPictureDecoder(&engine::decodePngOrJpeg);
        // The callbacks are static members: one left pending by an earlier test in this process
        // would otherwise take an answer meant for this test.
        AndroidNativeListener::ResetCallBacks();
    }
    // The desktop platform's hooks capture this fixture, so the static instance is given up here,
    // while the fixture still exists. remove_all accepts a directory that was never made, so tests
    // that write no file need no check.
    void TearDown() override {
        native::NativePlatform::setInstance(nullptr);
        AndroidNativeListener::ResetCallBacks();
        HeadlessTest::TearDown();
        fs::remove_all(dir);
    }
    // The raw pointer is taken before the move empties p. The reference is good until the next
    // setInstance, so a test that goes on to call desktop() must not use it afterwards.
    RecordingPlatform& fake() {
        auto p = std::make_unique<RecordingPlatform>();
        auto* raw = p.get();
        native::NativePlatform::setInstance(std::move(p));
        return *raw;
    }
    // Replaces the platform installed before. The first hook keeps the latest clipboard text, the
    // second keeps each address in order and returns true, as a browser that opened it would.
    native::DesktopNativePlatform& desktop() {
        auto p = std::make_unique<native::DesktopNativePlatform>(native::DesktopNativePlatform::Hooks{
            [this](const std::string& t) { clipboard = t; },
            [this](const std::string& u) { browsed.push_back(u); return true; }});
        auto* raw = p.get();
        native::NativePlatform::setInstance(std::move(p));
        return *raw;
    }
    AndroidNativeListener& listener() { return AndroidNativeListener::ensure(); }
    // The stream is a temporary, so the file is flushed and closed at the end of its statement,
    // before the path is handed out. Binary mode keeps the picture's bytes as they are.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        fs::create_directories(dir);
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string png(int w, int h) { return testsupport::pngBytes(w, h); }
    // Looks under the persistent root, which a scene load leaves standing. It asks whether the
    // node exists, not whether it can be seen.
    bool toastShown() { return eng().persistentRoot().find(native::DesktopNativePlatform::kToastNode) != nullptr; }

    // The process id keeps test programs running side by side out of each other's files. The
    // directory itself is made by the first writeFile().
    std::string dir = (fs::temp_directory_path() / ("mindi-native-" + std::to_string(::getpid()))).string();
    std::string clipboard;
    std::vector<std::string> browsed;
};

TEST_F(NativeBridgeTest, TheSameToastIsNotRepeatedWhileItShows) {
    auto& platform = fake();
    auto& l = listener();
    l.ShowToastMessage("Saved", 2);
    l.ShowToastMessage("Saved", 2);
    EXPECT_EQ(platform.toasts.size(), 1u);
    l.ShowToastMessage("Other", 2);
    EXPECT_EQ(platform.toasts.size(), 2u) << "another text at once";
    // "Other" went up just now for two seconds: at 1.5 it still shows, and the 0.6 further on
    // makes 2.1, past its end.
    advance(1.5);
    // This refused repeat must not start the two seconds anew; if it did, the same call 0.6
    // seconds later would be refused too.
    l.ShowToastMessage("Other", 2);
    EXPECT_EQ(platform.toasts.size(), 2u) << "the duration runs from the latest toast";
    engine::Time::setTimeScale(0);
    advance(0.6);
    l.ShowToastMessage("Other", 2);
    EXPECT_EQ(platform.toasts.size(), 3u) << "unscaled seconds: a frozen game does not hold it";
    EXPECT_EQ(platform.toasts.back(), "Other");
}

TEST_F(NativeBridgeTest, DesktopToastsShowAboveEverySceneForTheirUnscaledDuration) {
    desktop();
    listener().ShowToastMessage("Hello", 2);
    step();
    ASSERT_TRUE(toastShown());
    eng().loadScene("Elsewhere");
    // Both waits below pass at time scale zero. Together they make 2.1 seconds against the toast's
    // two, so a toast counted in scaled time would still be there at the end.
    engine::Time::setTimeScale(0);
    advance(1.5);
    EXPECT_TRUE(toastShown()) << "kept across a scene load";
    advance(0.6);
    EXPECT_FALSE(toastShown());
}

TEST_F(NativeBridgeTest, APermissionAnswerRunsOneCallbackOnce) {
    auto& platform = fake();
    auto& l = listener();
    EXPECT_EQ(AndroidNativeListener::GetPermittionStr(AndroidPermission::CAMERA), "android.permission.CAMERA");
    EXPECT_EQ(AndroidNativeListener::GetPermittionStr(AndroidPermission::WRITE_EXTERNAL_STORAGE),
              "android.permission.WRITE_EXTERNAL_STORAGE");
    EXPECT_TRUE(AndroidNativeListener::IsPermitted(AndroidPermission::CAMERA));
    EXPECT_FALSE(AndroidNativeListener::IsPermitted(AndroidPermission::READ_SMS));
    EXPECT_EQ(l.getSDKInt(), 33);

    l.OnPermit();  // nothing pending
    EXPECT_FALSE(AndroidNativeListener::permitCallBack);
    int permitted = 0, refused = 0;
    AndroidNativeListener::RequestPremission(AndroidPermission::CAMERA, [&] { ++permitted; }, [&] { ++refused; });
    EXPECT_EQ(platform.permissionsAsked, std::vector<std::string>{"android.permission.CAMERA"});
    // One request gets three answers. The first uses up the pair of callbacks, so the second
    // permit and the refusal find nothing to run and the counts stay at 1 and 0.
    l.OnPermit();
    l.OnPermit();
    l.NotPermit();
    EXPECT_EQ(permitted, 1);
    EXPECT_EQ(refused, 0);
    // The mirror case: the refusal comes first, and the permit after it must not reach the success
    // callback of the same request.
    AndroidNativeListener::RequestPremission(AndroidPermission::CAMERA, [&] { ++permitted; }, [&] { ++refused; });
    l.NotPermit();
    l.OnPermit();
    EXPECT_EQ(permitted, 1);
    EXPECT_EQ(refused, 1);

    // The desktop grants, in the next frame.
    desktop();
    EXPECT_TRUE(AndroidNativeListener::IsPermitted(AndroidPermission::READ_SMS));
    EXPECT_EQ(l.getSDKInt(), 0);
    AndroidNativeListener::RequestPremission(AndroidPermission::RECORD_AUDIO, [&] { ++permitted; }, [&] { ++refused; });
    EXPECT_EQ(permitted, 1);
    step(2);
    EXPECT_EQ(permitted, 2);
}

TEST_F(NativeBridgeTest, PhotoPicksAreCancelledDroppedOrRefusedOverTheirBounds) {
    auto& platform = desktop();
    auto& l = listener();
    // One way for an open gallery to end: act brings it about, picked says whether a photo must
    // arrive, and a null logLine means that no log line is expected.
    struct Case {
        const char* what;
        std::function<void()> act;  // after the gallery opened
        bool picked;
        const char* logLine;
    };
    const std::string good = writeFile("good.png", png(300, 200));
    // Too wide by 4 pixels but tiny as a file, so the bound on bytes cannot be what refuses it.
    const std::string wide = writeFile("wide.png", png(4100, 2));
    std::string big = png(8, 8);
    // A real 8 x 8 PNG padded with zeros to 8388609 bytes, one over the limit: its header and its
    // size in pixels are fine, which leaves the length as the reason for refusal.
    big.resize(AndroidNativeListener::kMaxPhotoBytes + 1, '\0');
    const std::string huge = writeFile("huge.png", big);
    const std::string junk = writeFile("junk.png", "not a picture at all");
    const Case cases[] = {
        {"dropped", [&] { platform.fileDropped(good); }, true, nullptr},
        {"Escape", [&] { eng().pressBack(); }, false, "### User Cancel ###"},
        {"sixty seconds", [&] { advance(native::DesktopNativePlatform::kGallerySeconds + 0.1); }, false,
         "### User Cancel ###"},
        {"over 4096 px", [&] { platform.fileDropped(wide); }, false, "Photo pick refused: 4100 x 2 px"},
        {"over 8 MiB", [&] { platform.fileDropped(huge); }, false, "Photo pick refused: larger than 8388608 bytes"},
        {"not a picture", [&] { platform.fileDropped(junk); }, false, "Photo pick refused: not a PNG or JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cases expect the same cancel line, so without clearing the log the second could pass
        // on the first one's line. The photo is cleared as well, or the one from the first case
        // would still be valid in the cases that must pick none.
        engine::Log::clearCaptured();
        l.pickedPhoto = {};
        l.OnGalleryOpen();
        step();
        EXPECT_TRUE(platform.galleryOpen());
        c.act();
        step(3);
        // A picked photo is decoded off the main thread: it comes a few frames later.
        stepUntilReal([&] { return l.pickedPhoto.valid() == c.picked && (!c.logLine || logged(c.logLine)); }, 3);
        // The gallery closes on a refusal too: a file over a bound ends the pick and does not
        // leave the player waiting for another drop.
        EXPECT_FALSE(platform.galleryOpen());
        EXPECT_EQ(l.pickedPhoto.valid(), c.picked);
        if (c.picked) {
            EXPECT_EQ(l.pickedPhoto.pixels->width, 300);
        }
        if (c.logLine) {
            EXPECT_TRUE(logged(c.logLine)) << c.logLine;
        }
    }
    // The camera is a phone's: it says so and answers as cancelled.
    engine::Log::clearCaptured();
    l.OnCameraOpen();
    step(2);
    EXPECT_TRUE(toastShown());
    EXPECT_TRUE(logged("### User Cancel ###"));
}

TEST_F(NativeBridgeTest, SharingSendsTheStoreAddressAndLinksGoToThePlatform) {
    auto& platform = fake();
    auto& share = eng().persistentRoot().addChild("Share").add<ShareManager>();
    share.shareMessage = "Play Mindi with me!";
    share.shareHeader = "Mindi";
    share.facebookUrl = "https://facebook.example/mindi";
    share.rateLinkAndroid = "market://details?id=com.example.mindi";
    share.tarn2LinkAndroid = "https://example.com/two";
    share.tarn3LinkUniversal = "https://example.com/three";
    share.Share();
    ASSERT_EQ(platform.shares.size(), 1u);
    EXPECT_EQ(platform.shares[0].action, "android.intent.action.SEND");
    EXPECT_EQ(platform.shares[0].type, "text/plain");
    EXPECT_EQ(platform.shares[0].subject, "Play Mindi with me!");
    EXPECT_EQ(platform.shares[0].title, "Mindi");
    EXPECT_EQ(platform.shares[0].text, "market://details?id=com.example.mindi") << "whatever the message says";
    share.Like();
    share.Rate();
    share.ClickedUpsellSingleplayer();
    share.ClickedUpsellMultiplayer();
    // This call and the next open no address: the list compared below has four entries, one for
    // each of the four calls before, in their order.
    share.ShareIOS();
    ShareManager::AnalyticsLogScreen("MainMenu");
    EXPECT_EQ(platform.urls, (std::vector<std::string>{"https://facebook.example/mindi", "market://details?id=com.example.mindi",
                                                        "https://example.com/two", "https://example.com/three"}));

    // On a computer: the text to the clipboard, web links to the browser, store links a toast.
    desktop();
    share.Share();
    // The expected address is put together from the desktop platform's own package id, not from
    // rateLinkAndroid, which keeps the value set above.
    EXPECT_EQ(clipboard, std::string("market://details?id=") + native::DesktopNativePlatform::kPackageId);
    share.Like();
    share.Rate();
    EXPECT_EQ(browsed, std::vector<std::string>{"https://facebook.example/mindi"});
    EXPECT_TRUE(toastShown());
    // A file address is neither a web link nor a store link. The count staying at one shows that
    // the browser hook was not called for it.
    native::NativePlatform::instance().openUrl("file:///etc/passwd");
    EXPECT_EQ(browsed.size(), 1u);
}

TEST_F(NativeBridgeTest, TheLayoutNudgeReplacesTheHeightOnATestDevice) {
    auto& root = eng().persistentRoot().addChild("Layout");
    auto& a = root.addChild("A");
    a.setLocalPosition({10, 50, 0});
    auto& b = root.addChild("B");
    b.setLocalPosition({-4, -20, 0});
    for (bool test : {false, true}) {
        auto& iphone = root.addChild(test ? "On" : "Off").add<Iphone>();
        iphone.test = test;
        iphone.index = 1;
        // Index 1 picks the second entry, whose 30 becomes a local y of -30 for both nodes. The
        // height is set, not added: A goes from 50 to -30, where adding would give 20, and B from
        // -20 to -30. A's x stays 10. The first entry, with another number and no nodes, makes a
        // wrong index show.
        iphone.phones = {{5, {}}, {30, {&a, &b}}};
        // awake() works from the fields, so they are filled in first.
        iphone.awake();
    }
    EXPECT_EQ(a.localPosition().x, 10);
    EXPECT_EQ(a.localPosition().y, -30);
    EXPECT_EQ(b.localPosition().y, -30);
}

} // namespace
