#pragma once
// Fitting one line of text into a label's width: a smaller size, or an ellipsis, or both. The
// widths come from the front end's font when one runs, else from an estimate.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Width in canvas units of one line as drawn at `fontSize`.
using TextMeasure = std::function<float(std::string_view utf8, float fontSize, bool bold)>;
// The front end installs its font's measure (nullptr: back to the estimate).
void setTextMeasure(TextMeasure measure);
float measureText(std::string_view utf8, float fontSize, bool bold);
// Changes whenever the measure may answer differently (a new measure, a new window scale).
uint64_t textMeasureGeneration();
void textMeasureChanged();

// Where each character starts, as a reader counts characters (a letter with its accents is
// one), in bytes from the start; text that is not valid UTF-8 counts byte by byte.
std::vector<size_t> characterStarts(std::string_view utf8);
size_t characterCount(std::string_view utf8);

enum class TextFit {
    None,                // drawn as it is, whatever its width
    Shrink,              // a smaller size, no smaller than the minimum
    Ellipsis,            // cut at a character and ended with "…"
    ShrinkThenEllipsis,  // smaller down to the minimum, then cut
    Clip,                // drawn whole and cut at the node's edges (a field being typed in)
    ShrinkThenClip,      // smaller down to the minimum, then cut at the node's edges
};

// The fits whose line may stay wider than the node, to be cut where it is drawn.
inline bool cutsAtEdges(TextFit f) { return f == TextFit::Clip || f == TextFit::ShrinkThenClip; }

struct FittedLine {
    std::string text;
    float fontSize = 0;
};

inline constexpr std::string_view kEllipsis = "\u2026";

// The line as it fits `width`. minFontSize 0: 70 % of the size. keepEnd: the cut takes the
// start away instead ("…the end", for a field that shows what is being typed).
FittedLine fitLine(std::string_view text, float fontSize, bool bold, float width, TextFit fit,
                   float minFontSize = 0, bool keepEnd = false);

} // namespace engine
