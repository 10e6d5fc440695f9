// Card codes and card names: the deck's own codes, scripted deals, pack indexes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "table/deck_codes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)rules::decodeSymbol(text);
    (void)rules::decodePackIndex(text);
    const rules::DecodedCard decoded = rules::decodeCard(text);
    (void)decoded.card.toString();
    if (auto card = rules::cardFromName(text)) {
        // A name read back is the name of that card.
        auto again = rules::cardFromName(card->toString());
        if (!again || again->toString() != card->toString()) __builtin_trap();
    }
    return 0;
}
