#include "table/win_dialog.h"

#include "state/wallet.h"

void WinDialog::update() {
    ResultDialog::update();
    ratecount = wallet::readInt(wallet::keys::ratecount);
}

void WinDialog::counted() {
    // From the store, not the mirror: a write earlier in this frame counts too.
    ratecount = wallet::addSaturating(wallet::readInt(wallet::keys::ratecount), 1);
    wallet::write(wallet::keys::ratecount, ratecount);
}

engine::Node& buildWinDialog(engine::Node& parent, ResultDialogSetup setup) {
    engine::Node& root = parent.addChild("WinDialog");
    auto& dialog = root.add<WinDialog>();
    auto wallet = result_dialog_detail::layout(root, dialog, "YOU WON!", std::move(setup));
    dialog.gwcoin = wallet.chips;
    dialog.gwdimond = wallet.diamonds;
    return root;
}
