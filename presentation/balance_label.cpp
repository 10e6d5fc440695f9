/*
 * Reads the balance each frame; equal text causes no redraw.
 */
#include "presentation/balance_label.h"

#include "platform/text_util.h"

void BalanceLabel::show() {
    if (text && key) text->setText(engine::groupDigits(wallet::readInt(*key)));
}
