#pragma once
// What the game asks of the phone's own platform: toasts, photo picks, runtime permissions,
// sharing and links. A phone provides it natively; the desktop one stands in on a computer;
// tests install a fake. Answers to picks and permission requests come later, by name, to
// AndroidNativeListener (CallbackOnPhotoPick, OnPermit, NotPermit).
#include <functional>
#include <memory>
#include <string>

namespace native {

// A share intent as the platform starts it.
struct ShareIntent {
    std::string action = "android.intent.action.SEND";
    std::string type = "text/plain";
    std::string subject;  // EXTRA_SUBJECT
    std::string title;    // EXTRA_TITLE
    std::string text;     // EXTRA_TEXT
};

class NativePlatform {
public:
    virtual ~NativePlatform() = default;

    virtual void toast(const std::string& text, int seconds) = 0;  // "VornickToast"
    virtual void openCamera() = 0;                                  // "OpenVornickCamera"
    virtual void openGallery() = 0;                                 // "OpenVornickGallery"
    virtual bool hasPermission(const std::string& permission) = 0;  // "hasPermission"
    virtual void requestPermission(const std::string& permission) = 0;  // "requestPermission"
    virtual int sdkInt() = 0;  // android.os.Build$VERSION.SDK_INT
    virtual void share(const ShareIntent& intent) = 0;
    // Hands an address to the platform (browser, store app).
    virtual void openUrl(const std::string& url) = 0;
    virtual std::string packageId() = 0;

    // The platform of this run: the desktop one unless another was installed.
    static NativePlatform& instance();
    // nullptr puts the desktop one back.
    static void setInstance(std::unique_ptr<NativePlatform> platform);
};

// A computer: toasts on an overlay above every scene, a picture file dropped on the window as
// the gallery, the clipboard for sharing, the browser for web links. Permissions are granted.
class DesktopNativePlatform : public NativePlatform {
public:
    static constexpr const char* kPackageId = "org.mindi.cardgame";
    static constexpr const char* kToastNode = "NativeToast";
    static constexpr const char* kGalleryNode = "NativeGallery";
    static constexpr double kGallerySeconds = 60;
    static constexpr const char* kCancelled = "vk_photo";

    // What only the window can do; the front end fills these in (tests record them).
    struct Hooks {
        std::function<void(const std::string&)> setClipboard;
        std::function<bool(const std::string&)> openBrowser;
    };
    explicit DesktopNativePlatform(Hooks hooks = {}) : hooks_(std::move(hooks)) {}

    void toast(const std::string& text, int seconds) override;
    void openCamera() override;
    void openGallery() override;
    bool hasPermission(const std::string&) override { return true; }
    void requestPermission(const std::string& permission) override;
    int sdkInt() override { return 0; }
    void share(const ShareIntent& intent) override;
    void openUrl(const std::string& url) override;
    std::string packageId() override { return kPackageId; }

    // A file was dropped on the window: the gallery's answer while it waits.
    void fileDropped(const std::string& path);
    bool galleryOpen() const;

private:
    void answerGallery(const std::string& path);
    Hooks hooks_;
};

} // namespace native
