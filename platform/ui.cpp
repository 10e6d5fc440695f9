#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/time.h"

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
    size_t at = caretPosition();
    for (size_t i = 0; i < utf8.size();) {
        size_t len = 1;
        unsigned char c = utf8[i];
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        if (characterLimit && utf8Length(text) >= characterLimit) break;
        const std::string piece = utf8.substr(i, len);
        text.insert(at, piece);
        at += piece.size();
        i += len;
    }
    caret = at >= text.size() ? std::string::npos : at;
    if (onValueChanged) onValueChanged(text);
    markVisualChange();
}

namespace {
// The start of the character before / after a byte position.
size_t previousStart(const std::string& s, size_t at) {
    if (at == 0) return 0;
    size_t i = at - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}
size_t nextStart(const std::string& s, size_t at) {
    if (at >= s.size()) return s.size();
    size_t i = at + 1;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}
} // namespace

void InputField::backspace() {
    const size_t at = caretPosition();
    if (at == 0) return;
    const size_t from = previousStart(text, at);
    text.erase(from, at - from);
    caret = caret == std::string::npos ? caret : from;
    if (onValueChanged) onValueChanged(text);
    markVisualChange();
}

void InputField::deleteForward() {
    const size_t at = caretPosition();
    if (at >= text.size()) return;
    text.erase(at, nextStart(text, at) - at);
    if (onValueChanged) onValueChanged(text);
    markVisualChange();
}

void InputField::moveCaret(int characters) {
    size_t at = caretPosition();
    for (; characters < 0; ++characters) at = previousStart(text, at);
    for (; characters > 0; --characters) at = nextStart(text, at);
    caret = at >= text.size() ? std::string::npos : at;
    markVisualChange();
}

void FieldCaret::update() {
    Node& self = node();
    const bool blinkOn = std::fmod(Time::unscaledTime(), 1.0) < 0.6;
    Text* label = field && field->textNode ? field->textNode->get<Text>() : nullptr;
    const bool show = field && field->focused && label && blinkOn;
    // Only the image blinks: the node stays on and keeps running this update.
    if (auto* img = self.get<Image>()) {
        Color c = img->color();
        c.a = show ? 1.f : 0.f;
        img->setColor(c);
    }
    if (!field || !label) return;
    const FittedLine& line = label->fitted();
    const std::string& full = field->text;
    const size_t at = field->caretPosition();
    // The shown text is the whole text, or an ellipsis and the end of it.
    float before = 0;
    if (line.text == full) {
        before = measureText(std::string_view(full).substr(0, at), line.fontSize, label->bold);
    } else if (line.text.size() > kEllipsis.size() && line.text.compare(0, kEllipsis.size(), kEllipsis) == 0) {
        const size_t tail = line.text.size() - kEllipsis.size();
        const size_t tailStart = full.size() >= tail ? full.size() - tail : 0;
        before = measureText(kEllipsis, line.fontSize, label->bold);
        if (at > tailStart)
            before += measureText(std::string_view(full).substr(tailStart, at - tailStart), line.fontSize, label->bold);
    } else {
        before = measureText(line.text, line.fontSize, label->bold);
    }
    const float width = measureText(line.text, line.fontSize, label->bold);
    const float box = field->textNode->size().x;
    float left = -width / 2;
    if (label->align() == Align::Left) left = -box / 2;
    else if (label->align() == Align::Right) left = box / 2 - width;
    const Vec3 textPos = field->textNode->localPosition();
    self.setLocalPosition({textPos.x + left + before, textPos.y, textPos.z});
    self.setSize({2.5f, line.fontSize * 1.15f});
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
