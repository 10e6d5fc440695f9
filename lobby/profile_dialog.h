#pragma once
// The lobby's avatar and name dialog: a panel that slides down into view and back up.
#include "presentation/dialogs.h"

class ProfileDialog final : public ComponentFrom<ProfileDialog, DialogPanel> {
public:
    engine::Node* mDialog = nullptr;
    // Dims the lobby and takes its taps while the dialog is open; optional.
    engine::Node* mBackdrop = nullptr;
    engine::Node* panel() const override { return mDialog; }

    void show();
    void hide();
    void onOk() { hide(); }
    void close() { hide(); }
};
