/*
 * Builds the losing result panel from the shared dialog layout and hands its chip and diamond
 * texts to the dialog.
 */
#include "table/loss_dialog.h"

engine::Node& buildLossDialog(engine::Node& parent, ResultDialogSetup setup) {
    engine::Node& root = parent.addChild("LossDialog");
    auto& dialog = root.add<LossDialog>();
    auto wallet = result_dialog_detail::layout(root, dialog, "YOU LOST", std::move(setup));
    dialog.gocoin = wallet.chips;
    dialog.godimond = wallet.diamonds;
    return root;
}
