#include "platform/sdl/window_fit.h"

#include <algorithm>

namespace platform {

WindowFit fitWindow(int askedWidth, int askedHeight, int usableX, int usableY, int usableWidth,
                    int usableHeight, const WindowFrameEdges& edges, int frameWidth,
                    int frameHeight, int minWidth, int minHeight) {
    const int roomWidth = usableWidth - edges.left - edges.right;
    const int roomHeight = usableHeight - edges.top - edges.bottom;
    WindowFit fit;
    fit.width = askedWidth;
    fit.height = askedHeight;
    if (askedWidth > roomWidth || askedHeight > roomHeight) {
        const int fw = frameWidth > 0 ? frameWidth : 640, fh = frameHeight > 0 ? frameHeight : 480;
        int n = 1;
        while ((n + 1) * fw <= roomWidth && (n + 1) * fh <= roomHeight) ++n;
        if (fw <= roomWidth && fh <= roomHeight) {
            fit.width = n * fw;
            fit.height = n * fh;
        } else {
            // Not even the picture itself fits: its shape, as large as there is room for.
            fit.width = std::min(roomWidth, roomHeight * fw / fh);
            fit.height = fit.width * fh / fw;
        }
        fit.width = std::max(fit.width, minWidth);
        fit.height = std::max(fit.height, minHeight);
    }
    // Centred with its frame, and where it is too big for that, its top left corner shown.
    const int outerWidth = fit.width + edges.left + edges.right;
    const int outerHeight = fit.height + edges.top + edges.bottom;
    fit.x = usableX + std::max(0, (usableWidth - outerWidth) / 2) + edges.left;
    fit.y = usableY + std::max(0, (usableHeight - outerHeight) / 2) + edges.top;
    return fit;
}

}  // namespace platform
