#pragma once
// The picture on a screen larger (or smaller) than itself: where it goes, aspect kept and
// centred with black bars, and the 8-bit frame drawn there through the palette in one pass,
// scaled the way the scale mode says. Plain code with no display library, so any backend
// that presents into 32-bit pixels of its own uses it.
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace platform {

struct ScaleLayout {
    Rect picture;         // inside the output; empty when the output is
    int factor = 1;       // the whole factor of the sharp step
    bool smooth = false;  // a smooth step follows it (the picture is not factor times the frame)
};

// Never larger than the output, so the picture is never cut off. Crisp: the largest picture
// that fits, reached by the largest whole factor and then smoothly. Integer: whole factors
// only; below one it cannot be whole, and the picture is scaled down smoothly to fit.
// Nearest: the largest picture that fits, sharp pixels all the way.
ScaleLayout scaleLayout(ScaleMode mode, int frameWidth, int frameHeight, int outWidth,
                        int outHeight);
// A width x height rectangle in the middle of the output (left and top rounded down).
Rect centred(int width, int height, int outWidth, int outHeight);

class FrameScaler {
public:
    // Works out the column and row tables; does nothing when nothing changed.
    void configure(ScaleMode mode, int frameWidth, int frameHeight, int outWidth, int outHeight);
    const ScaleLayout& layout() const { return layout_; }
    // Draws frame through palette into the picture's rectangle of out (rows outPitchPixels
    // apart, outWidth x outHeight as configured); the bars around it are left untouched.
    // The frame must be the configured size.
    void scale(const Surface& frame, const uint32_t palette[256], uint32_t* out,
               int outPitchPixels);
    // The part of the output that the pixels of source (a rectangle of the frame) are drawn
    // into, smoothing with their neighbours included: every output pixel made from one of
    // them. Empty when none is (outside the frame, or left out when scaling down).
    Rect reach(const Rect& source) const;
    // Draws only that part, exactly as scale() draws it; at is where its top-left pixel goes,
    // and rows of it are outPitchPixels apart.
    void scalePart(const Surface& frame, const uint32_t palette[256], const Rect& source,
                   uint32_t* at, int outPitchPixels);

private:
    // Output columns [left, right) and rows [top, bottom) of the picture, in its own
    // coordinates.
    struct Span {
        int left, top, right, bottom;
    };
    Span spanOf(const Rect& source) const;
    // One axis of a smooth scale: destination pixel i is source index[i], blended with
    // index[i] + 1 by weight[i] / 256 (0: not blended at all).
    struct Axis {
        std::vector<int> index;
        std::vector<uint16_t> weight;
    };
    static void buildNearest(std::vector<int>& map, int source, int destination);
    static void buildSmooth(Axis& axis, int source, int destination, int factor);
    // out is where the span's top-left pixel goes.
    void scaleNearest(const Surface& frame, const uint32_t palette[256], uint32_t* out, int pitch,
                      const Span& span);
    void scaleSmooth(const Surface& frame, const uint32_t palette[256], uint32_t* out, int pitch,
                     const Span& span);
    // The row scaled across for the columns of the span being drawn, in output columns.
    const uint32_t* smoothRow(const Surface& frame, const uint32_t palette[256], int row,
                              const Span& span);

    ScaleMode mode_ = ScaleMode::Crisp;
    int frameWidth_ = 0, frameHeight_ = 0, outWidth_ = 0, outHeight_ = 0;
    bool configured_ = false;
    ScaleLayout layout_;
    std::vector<int> columns_, rows_;    // sharp: the source column and row of each
    Axis across_, down_;                 // smooth
    std::vector<uint16_t> acrossLanes_;  // the weights across, once per byte of a pixel
    std::vector<uint32_t> line_;         // one source row through the palette
    // Source rows already scaled across, in two slots chosen by the row's parity, so a
    // row and the next one below it are always both at hand.
    std::vector<uint32_t> scaled_[2];
    int scaledRow_[2] = {-1, -1};
};

}  // namespace platform
