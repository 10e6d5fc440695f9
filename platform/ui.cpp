#include "platform/ui.h"

#include <algorithm>

namespace engine {

namespace {
size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
} // namespace

const FittedLine& Text::fitted() const {
    const float width = wrap ? 0 : node().size().x;
    FitCache& c = fitCache_;
    if (c.text != text_ || c.fontSize != fontSize_ || c.width != width || c.bold != bold || c.fit != fit ||
        c.minFontSize != minFontSize || c.keepEnd != keepEnd || c.generation != textMeasureGeneration()) {
        c.text = text_;
        c.fontSize = fontSize_;
        c.width = width;
        c.bold = bold;
        c.fit = fit;
        c.minFontSize = minFontSize;
        c.keepEnd = keepEnd;
        c.generation = textMeasureGeneration();
        c.line = fitLine(text_, fontSize_, bold, width, wrap ? TextFit::None : fit, minFontSize, keepEnd);
    }
    return c.line;
}

void InputField::insert(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        size_t len = 1;
        unsigned char c = utf8[i];
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        if (characterLimit && utf8Length(text) >= characterLimit) break;
        text += utf8.substr(i, len);
        i += len;
    }
    if (onValueChanged) onValueChanged(text);
    markVisualChange();
}

void InputField::backspace() {
    if (text.empty()) return;
    size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    text.erase(i);
    if (onValueChanged) onValueChanged(text);
    markVisualChange();
}

float ScrollView::maxScroll() const {
    if (!content) return 0;
    return std::max(0.f, content->size().y - node().size().y);
}

void ScrollView::scrollBy(float dy) {
    scrollY = std::clamp(scrollY + dy, 0.f, maxScroll());
    if (content) {
        // Content's top edge sits at the view's top edge, moved up by the scroll.
        float top = node().size().y * (1 - node().pivot().y);
        float contentTop = content->size().y * (1 - content->pivot().y);
        auto p = content->localPosition();
        content->setLocalPosition({p.x, top - contentTop + scrollY, p.z});
    }
}

} // namespace engine
