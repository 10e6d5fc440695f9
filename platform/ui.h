#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/routine.h"
#include "platform/text_fit.h"

namespace engine {

// Pixels made in code (a scratch-off surface, a decoded download). RGBA8, row-major.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<uint32_t> rgba;  // 0xAABBGGRR in memory order R, G, B, A
    uint64_t version = 1;        // bump after editing so the renderer re-uploads
    void touch() { ++version; markVisualChange(); }
};

// A picture: an asset path (SVG or PNG, rasterised at the size drawn) or pixels, optionally a
// sub-rectangle of it in source pixels.
struct Picture {
    std::string path;
    std::shared_ptr<PixelImage> pixels;
    Rect sub{};
    bool valid() const { return !path.empty() || pixels; }
    bool operator==(const Picture& o) const { return path == o.path && pixels == o.pixels && sub == o.sub; }
    static Picture asset(std::string p) { Picture q; q.path = std::move(p); return q; }
};

enum class Align { Left, Center, Right };

class Text : public ComponentOf<Text> {
public:
    Text() : ComponentOf(false) {}
    Text(std::string t, float size, Color c = Color::white(), Align a = Align::Center)
        : ComponentOf(false), text_(std::move(t)), fontSize_(size), color_(c), align_(a) {}
    const std::string& text() const { return text_; }
    void setText(std::string t) {
        if (t != text_) { text_ = std::move(t); markVisualChange(); }
    }
    float fontSize() const { return fontSize_; }
    void setFontSize(float s) { if (s != fontSize_) { fontSize_ = s; markVisualChange(); } }
    Color color() const { return color_; }
    void setColor(Color c) { if (!(c == color_)) { color_ = c; markVisualChange(); } }
    Align align() const { return align_; }
    void setAlign(Align a) { align_ = a; markVisualChange(); }
    bool bold = false;
    bool wrap = false;  // wrap to the node's width
    Color outline{0, 0, 0, 0};  // a soft shadow/outline when alpha > 0
    // A line wider than the node: smaller, cut with an ellipsis, or both (not for wrapped text).
    TextFit fit = TextFit::None;
    float minFontSize = 0;  // 0: 70 % of the size
    bool keepEnd = false;   // a cut keeps the end of the text
    void setFit(TextFit f, float minSize = 0, bool end = false) {
        fit = f;
        minFontSize = minSize;
        keepEnd = end;
        markVisualChange();
    }
    // What is drawn: the text and its size once fitted to the node's width.
    const FittedLine& fitted() const;
    // A line cut at the node's edges (the Clip fits) starts this far left of the node's left edge.
    float scrollX() const { return scrollX_; }
    void setScrollX(float x) { if (x != scrollX_) { scrollX_ = x; markVisualChange(); } }

private:
    std::string text_;
    float fontSize_ = 24;
    Color color_ = Color::white();
    Align align_ = Align::Center;
    float scrollX_ = 0;
    struct FitCache {
        std::string text;
        float fontSize = -1, width = -1;
        bool bold = false, keepEnd = false;
        TextFit fit = TextFit::None;
        float minFontSize = 0;
        uint64_t generation = 0;
        FittedLine line;
    };
    mutable FitCache fitCache_;
};

class Image : public ComponentOf<Image> {
public:
    enum class Fill { None, Horizontal, Vertical, Radial360 };
    Image() : ComponentOf(false) {}
    explicit Image(Picture p, Color c = Color::white()) : ComponentOf(false), picture_(std::move(p)), color_(c) {}
    const Picture& picture() const { return picture_; }
    void setPicture(Picture p) { if (!(p == picture_)) { picture_ = std::move(p); markVisualChange(); } }
    Color color() const { return color_; }
    void setColor(Color c) { if (!(c == color_)) { color_ = c; markVisualChange(); } }
    float fillAmount() const { return fill_; }
    void setFillAmount(float f) {
        f = f < 0 ? 0 : (f > 1 ? 1 : f);
        if (f != fill_) { fill_ = f; markVisualChange(); }
    }
    Fill fillMethod = Fill::None;
    bool preserveAspect = false;
    // A shown full-screen panel with this set swallows taps beneath it.
    bool raycastTarget = false;
    // Rounded rectangle of a flat colour when no picture is set (radius in units).
    float cornerRadius = 0;

private:
    Picture picture_;
    Color color_ = Color::white();
    float fill_ = 1;
};

class Button : public ComponentOf<Button> {
public:
    Button() : ComponentOf(false) {}
    explicit Button(std::function<void()> click) : ComponentOf(false), onClick(std::move(click)) {}
    std::function<void()> onClick;
    bool interactable = true;
    bool pressed = false;  // pointer is down on it (drawn slightly smaller)
};

// Keeps a label in capitals, as some labels are every frame: the text is upper-cased only when
// it is not the one this keeper last wrote.
class CapitalLabel {
public:
    void keep(Text* label);

private:
    std::string written_;
};

// Pointer handlers on any node (cards use them).
class TapHandler : public ComponentOf<TapHandler> {
public:
    TapHandler() : ComponentOf(false) {}
    std::function<void()> onTap;
    std::function<void(Vec2)> onPointerDown, onPointerUp, onDragBegin, onDrag, onDragEnd;
};

class InputField;

// The blinking caret of a field, drawn where typing goes in its shown text (a thin image on a
// node beside the field's text). While the field is typed in, a text longer than the field is
// cut at its edges instead of ended with an ellipsis, and scrolls to keep the caret in view.
class FieldCaret : public ComponentOf<FieldCaret> {
public:
    static constexpr float kWidth = 2.5f;
    InputField* field = nullptr;
    void update() override;
    void onDisable() override;

private:
    void setTyping(Text& label, bool on);
    bool typing_ = false;
    TextFit restFit_ = TextFit::None;
    Routines routines;  // last: its routines never outlive what they use
};

class InputField : public ComponentOf<InputField> {
public:
    InputField() : ComponentOf(false) {}
    std::string text;
    std::string placeholder;
    size_t characterLimit = 0;  // 0: none
    bool focused = false;
    std::function<void(const std::string&)> onValueChanged, onEndEdit;
    // Enter while typing (after which the edit ends as for any other way out).
    std::function<void(const std::string&)> onSubmit;
    Node* textNode = nullptr;  // a child Text that shows the content (found by the field)
    // Where typing goes, in bytes, always at a character's start; npos: the end.
    size_t caret = std::string::npos;
    size_t caretPosition() const { return caret < text.size() ? caret : text.size(); }
    void insert(const std::string& utf8);
    void backspace();
    void deleteForward();
    void moveCaret(int characters);  // -1 left, +1 right
    void caretHome() { allSelected = false; caret = 0; markVisualChange(); }
    void caretEnd() { allSelected = false; caret = std::string::npos; markVisualChange(); }
    // Ctrl+A: the whole text is selected; typing, pasting or deleting then replaces it, and a
    // move of the caret ends the selection.
    bool allSelected = false;
    void selectAll() { allSelected = !text.empty(); caret = std::string::npos; markVisualChange(); }
    std::string selection() const { return allSelected ? text : std::string(); }
    // Ctrl+X: the selection goes (and is returned).
    std::string cutSelection();
    // Ctrl+V: one line of the pasted text, as typed.
    void paste(const std::string& utf8);

private:
    bool dropSelection();
};

// The system's clipboard; the window's front end lends its own, else it is kept in memory.
class Clipboard {
public:
    static std::string text();
    static void setText(const std::string& utf8);
    static void setBackend(std::function<std::string()> get, std::function<void(const std::string&)> set);
};

class ScrollView : public ComponentOf<ScrollView> {
public:
    ScrollView() : ComponentOf(false) {}
    Node* content = nullptr;  // child moved vertically inside the view's box
    float scrollY = 0;        // 0 at the top
    void scrollBy(float dy);
    float maxScroll() const;
};

// Multiplies the alpha of a subtree; can also stop it taking taps.
class CanvasGroup : public ComponentOf<CanvasGroup> {
public:
    CanvasGroup() : ComponentOf(false) {}
    float alpha() const { return alpha_; }
    void setAlpha(float a) { if (a != alpha_) { alpha_ = a; markVisualChange(); } }
    bool interactable = true;
    bool blocksRaycasts = true;

private:
    float alpha_ = 1;
};

// A 2D box collider: the node's size is its hit area.
class BoxBounds : public ComponentOf<BoxBounds> {
public:
    BoxBounds() : ComponentOf(false) {}
};

} // namespace engine
