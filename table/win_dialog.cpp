/*
 * Builds the panel for a won game on top of the shared result dialog. The builder lets the common
 * layout make the panel, then binds the wallet texts and adds the prize line that setPrize fills.
 */
#include "table/win_dialog.h"

#include "platform/text_util.h"

#include "state/wallet.h"

void WinDialog::update() {
    ResultDialog::update();
    // Read again on each update, so the mirror follows changes written to the store elsewhere.
    ratecount = wallet::readInt(wallet::keys::ratecount);
}

void WinDialog::setPrize(int prize) {
    mPrize = prize;
    // The amount is kept even while no line is bound. Zero or less clears the text.
    if (mPrizeLine) mPrizeLine->setText(prize > 0 ? "+" + engine::groupDigits(prize) : "");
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
    // Dereferenced unchecked, so layout must already have made "Panel".
    engine::Node& panel = *root.find("Panel");
    engine::Node& prize = dialog_art::makeText(panel, "Prize", "", 30, {-300, -140, 0}, {180, 40},
                                               engine::Color::rgba8(120, 230, 120), true);
    prize.get<engine::Text>()->wrap = false;
    prize.get<engine::Text>()->setFit(engine::TextFit::ShrinkThenEllipsis, 18);
    dialog.mPrizeLine = prize.get<engine::Text>();
    return root;
}
