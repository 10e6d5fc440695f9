#pragma once
// The native plugin's listener: toasts, camera and gallery picks, runtime permissions. The
// plugin's answers arrive by name on this object (CallbackOnPhotoPick, OnPermit, NotPermit).
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/node.h"
#include "platform/routine.h"
#include "platform/ui.h"

enum class AndroidPermission {
    ACCESS_COARSE_LOCATION, ACCESS_FINE_LOCATION, ADD_VOICEMAIL, BODY_SENSORS, CALL_PHONE, CAMERA,
    GET_ACCOUNTS, PROCESS_OUTGOING_CALLS, READ_CALENDAR, READ_CALL_LOG, READ_CONTACTS, READ_EXTERNAL_STORAGE,
    READ_PHONE_STATE, READ_SMS, RECEIVE_MMS, RECEIVE_SMS, RECEIVE_WAP_PUSH, RECORD_AUDIO,
    SEND_SMS, USE_SIP, WRITE_CALENDAR, WRITE_CALL_LOG, WRITE_CONTACTS, WRITE_EXTERNAL_STORAGE,
};

class AndroidNativeListener : public engine::ComponentOf<AndroidNativeListener> {
public:
    static inline AndroidNativeListener* Inst = nullptr;
    static constexpr const char* PackageClassName = "com.vornickplugin.VornickPlugins";
    static constexpr const char* kNodeName = "AndroidNativeListener";
    // A picked photo is read only within these bounds.
    static constexpr size_t kMaxPhotoBytes = size_t{8} * 1024 * 1024;
    static constexpr int kMaxPhotoSide = 4096;

    std::string curMsg;
    bool isShowed = false;
    static inline std::function<void()> permitCallBack;
    static inline std::function<void()> notPermitCallBack;
    // The last picked photo; the game hands it to no one.
    engine::Picture pickedPhoto;

    void awake() override;
    void onDestroy() override;

    void ShowToastMessage(const std::string& msg, int timeduration);
    void OnCameraOpen();
    void OnGalleryOpen();
    static bool IsPermitted(AndroidPermission permission);
    static void RequestPremission(AndroidPermission permission, std::function<void()> onPermit,
                                  std::function<void()> notPermit);

    // The plugin's answers.
    void CallbackOnPhotoPick(const std::string& filePath);
    void OnPermit();
    void NotPermit();

    static void ResetCallBacks();
    void ResetBOOL();
    int getSDKInt() const;
    static std::string GetPermittionStr(AndroidPermission permission);

    // The run's listener, made on the persistent root the first time it is asked for.
    static AndroidNativeListener& ensure();

private:
    engine::Routine resetAfter(double seconds);
    uint64_t pendingReset_ = 0;
    engine::Routines routines;  // last: its routines never outlive what they use
};
