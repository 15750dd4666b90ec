/*
 * Picks a way to present frames from facts the caller has gathered, and tells from a renderer's
 * name whether it draws in software. The choice is a chain of tests where the first match wins,
 * and Probe is the answer when none settles it.
 */
#include "platform/sdl/present_choice.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

namespace platform {
namespace {

bool set(const char* value) { return value && *value; }

// Unset, empty, "0", "false" and "no" count as off, the words in any case; anything else is on.
bool truthy(const char* value) {
    if (!set(value)) return false;
    return !(std::strcmp(value, "0") == 0 || strcasecmp(value, "false") == 0 ||
             strcasecmp(value, "no") == 0);
}

std::string lower(const char* text) {
    std::string s(text ? text : "");
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

PresentPath choosePresentPath(const PresentFacts& facts) {
    // Tested first, so a render driver named explicitly overrides every sign of software drawing
    // below.
    if (set(facts.renderDriver)) return PresentPath::Renderer;
    if (set(facts.framebufferAcceleration)) return PresentPath::Surface;
    if (truthy(facts.glAlwaysSoftware)) return PresentPath::Surface;
    const std::string gallium = lower(facts.galliumDriver);
    if (gallium == "llvmpipe" || gallium == "softpipe" || gallium == "swr")
        return PresentPath::Surface;
    if (facts.x11 && (!facts.gpuDevice || !facts.directRendering)) return PresentPath::Surface;
    return PresentPath::Probe;
}

bool isSoftwareRasteriser(const char* glRenderer) {
    if (!glRenderer) return true;  // a renderer that cannot say what it is has no GPU behind it
    const std::string r = lower(glRenderer);
    static const char* const software[] = {
        "llvmpipe",    "softpipe", "swrast", "software rasterizer", "basic render driver",
        "swiftshader", "lavapipe"};
    for (const char* name : software)
        if (r.find(name) != std::string::npos) return true;
    return false;
}

}  // namespace platform
