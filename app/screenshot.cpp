/*
 * Encodes a frame and its palette as a PNG in memory, then writes it under the first name not yet
 * taken. saveShownFrame gathers the back buffer, the current palette, the folder and the local
 * time, and saveScreenshot does the rest. A failure comes back as text in the result's error, with
 * saved left false.
 */
#include "app/screenshot.h"

#include <cstdio>

#include "gfx/display.h"
#include "platform/file_store.h"
#include "platform/os.h"
#include "platform/png_writer.h"
#include "platform/registry_file.h"
#include "platform/user_folders.h"

namespace {
// Two screenshots in one second are rare; a hundred means something else is wrong.
const int MaxAttempts = 100;
}  // namespace

std::string screenshotFolder() {
    std::string pictures = platform::picturesDirectory();
    if (!pictures.empty()) return pictures + "/Daubrix";
    return platform::registryDirectory();
}

std::string screenshotFileName(const std::tm& when, int attempt) {
    char name[64];
    // std::tm counts years from 1900 and months from 0, so a tm_year of 126 and a tm_mon of 11
    // give 2026-12.
    std::snprintf(name, sizeof name, "daubrix-%04d-%02d-%02d_%02d-%02d-%02d", when.tm_year + 1900,
                  when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    std::string out = name;
    if (attempt > 1) out += "-" + std::to_string(attempt);
    return out + ".png";
}

ScreenshotResult saveScreenshot(const platform::Surface& frame, const platform::Colour* palette,
                                const std::string& folder, const std::tm& when) {
    ScreenshotResult result;
    if (folder.empty()) {
        result.error = "no pictures folder and no data folder";
        return result;
    }
    // Encoding comes before the folder is made, so a frame that gives no PNG leaves no new folder
    // behind.
    std::string bytes =
        platform::encodePng(frame.pixels(), frame.width(), frame.height(), frame.pitch(), palette);
    if (bytes.empty()) {
        result.error = "no picture";
        return result;
    }
    if (!platform::makeFolders(folder, result.error)) return result;
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        std::string path = folder + "/" + screenshotFileName(when, attempt);
        bool existed = false;
        std::string error;
        if (platform::createNewFile(path, bytes, existed, error)) {
            result.saved = true;
            result.path = path;
            result.error.clear();
            return result;
        }
        result.error = path + ": " + error;
        // Only a name already taken is worth another attempt; any other failure ends the loop with
        // its own message.
        if (!existed) return result;
    }
    // Every name was taken: the error is the one for the last tried, ending in "-100.png".
    return result;
}

ScreenshotResult saveShownFrame(Display& display) {
    const platform::Surface* frame = display.getBackBuffer();
    if (!frame) {
        ScreenshotResult result;
        result.error = "no picture";
        return result;
    }
    return saveScreenshot(*frame, display.currentPalette(), screenshotFolder(),
                          platform::localTimeNow());
}
