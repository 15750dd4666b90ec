#pragma once
// F12 keeps the picture on screen: the 640x480 frame through the palette as a PNG, named by
// the local date and time, in Daubrix/ in the player's pictures folder, else in the data
// folder beside the ranking table. An existing file is never written over.
#include <ctime>
#include <string>

#include "platform/platform.h"
#include "platform/surface.h"

class Display;

// $XDG_PICTURES_DIR/Daubrix (or the pictures folder user-dirs.dirs names), else the
// folder of the ranking table; empty when there is neither.
std::string screenshotFolder();

// "daubrix-2026-12-18_14-03-22.png"; a second try in the same second adds "-2", and so on.
std::string screenshotFileName(const std::tm& when, int attempt);

struct ScreenshotResult {
    bool saved = false;
    std::string path;   // the file written
    std::string error;  // why not
};

// The frame last shown (the display's back buffer between frames) into screenshotFolder(),
// named by the local time now.
ScreenshotResult saveShownFrame(Display& display);

// Writes the frame into `folder` (made when missing) under the first free name for `when`.
ScreenshotResult saveScreenshot(const platform::Surface& frame, const platform::Colour* palette,
                                const std::string& folder, const std::tm& when);
