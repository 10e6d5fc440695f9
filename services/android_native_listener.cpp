/*
 * Passes toasts, camera, gallery and permission requests to the native platform and takes back
 * their results. Inst holds the current listener, which ensure creates when there is none. A
 * permission answer arrives at OnPermit or NotPermit and uses up the stored callbacks; a picked
 * file is checked for size, decoded in the background and left in pickedPhoto.
 */
#include "services/android_native_listener.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/picture_download.h"
#include "services/native_platform.h"

namespace {
// Indexed by the value of AndroidPermission, so the order here must match the enum's; 5, for
// example, is CAMERA.
constexpr std::array<std::string_view, 24> kPermissionNames = {
    "ACCESS_COARSE_LOCATION", "ACCESS_FINE_LOCATION", "ADD_VOICEMAIL", "BODY_SENSORS", "CALL_PHONE", "CAMERA",
    "GET_ACCOUNTS", "PROCESS_OUTGOING_CALLS", "READ_CALENDAR", "READ_CALL_LOG", "READ_CONTACTS",
    "READ_EXTERNAL_STORAGE", "READ_PHONE_STATE", "READ_SMS", "RECEIVE_MMS", "RECEIVE_SMS", "RECEIVE_WAP_PUSH",
    "RECORD_AUDIO", "SEND_SMS", "USE_SIP", "WRITE_CALENDAR", "WRITE_CALL_LOG", "WRITE_CONTACTS",
    "WRITE_EXTERNAL_STORAGE",
};
} // namespace

void AndroidNativeListener::awake() { Inst = this; }

void AndroidNativeListener::onDestroy() {
    // Clears Inst only if it is still this one, so a listener replaced by a newer awake does not
    // wipe out its successor.
    if (Inst == this) Inst = nullptr;
}

AndroidNativeListener& AndroidNativeListener::ensure() {
    if (Inst) return *Inst;
    return engine::Engine::instance().persistentRoot().addChild(kNodeName).add<AndroidNativeListener>();
}

void AndroidNativeListener::ShowToastMessage(const std::string& msg, int timeduration) {
    // A repeat of the text on screen is dropped and does not extend its time.
    if (isShowed && curMsg == msg) return;
    // The old timer must not end the new toast's flag: with A shown for 5 seconds and B 3 seconds
    // later, A's timer would clear isShowed at 5 although B lasts until 8.
    if (pendingReset_) routines.stop(pendingReset_);
    curMsg = msg;
    isShowed = true;
    native::NativePlatform::instance().toast(msg, timeduration);
    // Unscaled, as the toast itself: a frozen table does not keep it on screen.
    pendingReset_ = routines.start(resetAfter(timeduration));
}

engine::Routine AndroidNativeListener::resetAfter(double seconds) {
    co_await engine::waitRealtime(seconds);
    // The routine is about to end, so the next toast must not try to stop it.
    pendingReset_ = 0;
    ResetBOOL();
}

void AndroidNativeListener::ResetBOOL() { isShowed = false; }

void AndroidNativeListener::OnCameraOpen() { native::NativePlatform::instance().openCamera(); }
void AndroidNativeListener::OnGalleryOpen() { native::NativePlatform::instance().openGallery(); }

bool AndroidNativeListener::IsPermitted(AndroidPermission permission) {
    return native::NativePlatform::instance().hasPermission(GetPermittionStr(permission));
}

void AndroidNativeListener::RequestPremission(AndroidPermission permission, std::function<void()> onPermit,
                                              std::function<void()> notPermit) {
    native::NativePlatform::instance().requestPermission(GetPermittionStr(permission));
    // Only one pair is kept: a request made before the last one was answered replaces its
    // callbacks.
    permitCallBack = std::move(onPermit);
    notPermitCallBack = std::move(notPermit);
}

void AndroidNativeListener::CallbackOnPhotoPick(const std::string& filePath) {
    if (filePath == "vk_photo") {
        engine::Log::write("### User Cancel ###");
        return;
    }
    // Bounded before anything is read: a picked file may be anything, of any size.
    std::error_code ec;
    // With ec a missing or unreadable file is reported here instead of throwing. A file of exactly
    // kMaxPhotoBytes is accepted.
    const auto size = std::filesystem::file_size(filePath, ec);
    if (ec) {
        engine::Log::write("Photo pick: the file cannot be read");
        return;
    }
    if (size > kMaxPhotoBytes) {
        engine::Log::write("Photo pick refused: larger than " + std::to_string(kMaxPhotoBytes) + " bytes");
        return;
    }
    std::ifstream in(filePath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Decoded off the main thread: a photo straight from a camera can take a while.
    engine::decodePictureAsync(
        bytes.str(), {kMaxPhotoBytes, kMaxPhotoSide},
        [this](std::shared_ptr<engine::PixelImage> pixels, const std::string& why) {
            // On a refusal pickedPhoto is left as it was, so an earlier photo stays.
            if (!pixels) {
                engine::Log::write("Photo pick refused: " + why);
                return;
            }
            // Starts from an empty Picture so that nothing of the previous photo remains beside
            // the new pixels.
            pickedPhoto = engine::Picture{};
            pickedPhoto.pixels = std::move(pixels);
        },
        lifetime());
}

void AndroidNativeListener::OnPermit() {
    // Moved out and both callbacks cleared before the call, because the callback may itself
    // request another permission; clearing afterwards would erase the pair it has just stored.
    auto run = std::move(permitCallBack);
    ResetCallBacks();
    if (run) run();
}

void AndroidNativeListener::NotPermit() {
    auto run = std::move(notPermitCallBack);
    ResetCallBacks();
    if (run) run();
}

void AndroidNativeListener::ResetCallBacks() {
    permitCallBack = nullptr;
    notPermitCallBack = nullptr;
}

int AndroidNativeListener::getSDKInt() const { return native::NativePlatform::instance().sdkInt(); }

std::string AndroidNativeListener::GetPermittionStr(AndroidPermission permission) {
    const auto i = static_cast<size_t>(permission);
    // A value beyond the table gives the bare prefix "android.permission." instead of reading past
    // the array's end.
    return "android.permission." + std::string(i < kPermissionNames.size() ? kPermissionNames[i] : "");
}
