#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/text_util.h"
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

bool InputField::dropSelection() {
    if (!allSelected) return false;
    allSelected = false;
    text.clear();
    caret = std::string::npos;
    return true;
}

std::string InputField::cutSelection() {
    std::string cut = selection();
    if (dropSelection()) {
        if (onValueChanged) onValueChanged(text);
        markVisualChange();
    }
    return cut;
}

void InputField::paste(const std::string& utf8) {
    // A name is one line: what follows a line break is not part of it, nor are other controls.
    std::string line;
    for (char c : utf8) {
        if (c == '\n' || c == '\r') break;
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) line += c;
    }
    insert(line);
}

void InputField::insert(const std::string& utf8) {
    if (utf8.empty()) return;
    dropSelection();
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
    if (dropSelection()) {
        if (onValueChanged) onValueChanged(text);
        markVisualChange();
        return;
    }
    const size_t at = caretPosition();
    if (at == 0) return;
    const size_t from = previousStart(text, at);
    text.erase(from, at - from);
    caret = caret == std::string::npos ? caret : from;
    if (onValueChanged) onValueChanged(text);
    markVisualChange();
}

void InputField::deleteForward() {
    if (dropSelection()) {
        if (onValueChanged) onValueChanged(text);
        markVisualChange();
        return;
    }
    const size_t at = caretPosition();
    if (at >= text.size()) return;
    text.erase(at, nextStart(text, at) - at);
    if (onValueChanged) onValueChanged(text);
    markVisualChange();
}

void InputField::moveCaret(int characters) {
    allSelected = false;
    size_t at = caretPosition();
    for (; characters < 0; ++characters) at = previousStart(text, at);
    for (; characters > 0; --characters) at = nextStart(text, at);
    caret = at >= text.size() ? std::string::npos : at;
    markVisualChange();
}

namespace {
struct ClipboardState {
    std::string memory;
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
};
ClipboardState& clipboard() {
    static ClipboardState c;
    return c;
}
} // namespace

std::string Clipboard::text() {
    auto& c = clipboard();
    return c.get ? c.get() : c.memory;
}

void Clipboard::setText(const std::string& utf8) {
    auto& c = clipboard();
    if (c.set) c.set(utf8);
    else c.memory = utf8;
}

void Clipboard::setBackend(std::function<std::string()> get, std::function<void(const std::string&)> set) {
    auto& c = clipboard();
    c.get = std::move(get);
    c.set = std::move(set);
}

namespace {
constexpr double kBlinkOnSeconds = 0.6;  // of each second
constexpr float kSelectionAlpha = 0.35f;

// The fit a label takes while its field is typed in: what would end with an ellipsis is cut at
// the edges instead, so every character stays where the caret can reach it.
TextFit typingFit(TextFit rest) {
    if (rest == TextFit::Ellipsis) return TextFit::Clip;
    if (rest == TextFit::ShrinkThenEllipsis) return TextFit::ShrinkThenClip;
    return rest;
}

// Wakes the frame loop when the caret turns on or off; nothing else needs a frame meanwhile.
Routine blinkTimes() {
    for (;;) {
        const double phase = std::fmod(Time::unscaledTime(), 1.0);
        co_await waitRealtime(std::max(0.01, (phase < kBlinkOnSeconds ? kBlinkOnSeconds : 1.0) - phase));
    }
}
} // namespace

void FieldCaret::setTyping(Text& label, bool on) {
    typing_ = on;
    if (on) {
        restFit_ = label.fit;
        label.setFit(typingFit(restFit_), label.minFontSize, label.keepEnd);
        routines.start(blinkTimes());
    } else {
        label.setFit(restFit_, label.minFontSize, label.keepEnd);
        label.setScrollX(0);
        routines.stopAll();
    }
}

void FieldCaret::onDisable() {
    Text* label = field && field->textNode ? field->textNode->get<Text>() : nullptr;
    if (typing_ && label) setTyping(*label, false);
    routines.stopAll();
}

void FieldCaret::update() {
    Node& self = node();
    Text* label = field && field->textNode ? field->textNode->get<Text>() : nullptr;
    const bool typing = field && field->focused && label;
    if (label && typing != typing_) setTyping(*label, typing);
    const bool selected = typing && field->allSelected;
    const bool show = typing && std::fmod(Time::unscaledTime(), 1.0) < kBlinkOnSeconds;
    // Only the image blinks: the node stays on and keeps running this update. A selection is
    // the same image, steady and faint, over the whole text.
    if (auto* img = self.get<Image>()) {
        Color c = img->color();
        c.a = selected ? kSelectionAlpha : show ? 1.f : 0.f;
        img->setColor(c);
    }
    if (!typing) return;
    // While typing the line is the label's whole text (at most made smaller).
    const FittedLine& line = label->fitted();
    const float width = measureText(line.text, line.fontSize, label->bold);
    const float box = field->textNode->size().x;
    // The label may show the text otherwise written (in capitals): the caret goes before the
    // same character there; a label showing something else has it at its end.
    const std::vector<size_t> shown = characterStarts(line.text);
    const size_t index = characterCount(std::string_view(field->text).substr(0, field->caretPosition()));
    float before = width;
    if (shown.size() == characterCount(field->text) && index < shown.size())
        before = measureText(std::string_view(line.text).substr(0, shown[index]), line.fontSize, label->bold);
    float left = -width / 2;
    if (cutsAtEdges(label->fit) && width > box) {
        // Scrolled no further than it takes to bring the caret back inside the field.
        float scroll = label->scrollX();
        scroll = std::min(scroll, before);
        scroll = std::max(scroll, before + kWidth / 2 - box);
        scroll = std::clamp(scroll, 0.f, width + kWidth / 2 - box);
        label->setScrollX(scroll);
        left = -box / 2 - scroll;
    } else {
        label->setScrollX(0);
        if (label->align() == Align::Left) left = -box / 2;
        else if (label->align() == Align::Right) left = box / 2 - width;
    }
    const Vec3 textPos = field->textNode->localPosition();
    if (selected) {
        const float shownLeft = std::max(left, -box / 2), shownRight = std::min(left + width, box / 2);
        self.setLocalPosition({textPos.x + (shownLeft + shownRight) / 2, textPos.y, textPos.z});
        self.setSize({std::max(kWidth, shownRight - shownLeft), line.fontSize * 1.15f});
        return;
    }
    self.setLocalPosition({textPos.x + left + before, textPos.y, textPos.z});
    self.setSize({kWidth, line.fontSize * 1.15f});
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

void CapitalLabel::keep(Text* label) {
    if (!label || label->text() == written_) return;
    written_ = toUpperUnicode(label->text());
    label->setText(written_);
}

} // namespace engine
