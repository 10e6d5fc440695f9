/*
 * Ties the panel's slide to its backdrop, so both open and close together.
 */
#include "lobby/profile_dialog.h"

void ProfileDialog::show() {
    isShowing = true;
    if (mBackdrop) mBackdrop->setActive(true);
    slideIn();
}

void ProfileDialog::hide() {
    isShowing = false;
    if (mBackdrop) mBackdrop->setActive(false);
    slideOut();
}
