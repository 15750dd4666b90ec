// Which way the picture reaches the screen: the player's settings first, then what the
// machine shows before any OpenGL is loaded; and which OpenGL renderers are software.
#include <gtest/gtest.h>

#include "platform/sdl/present_choice.h"

using platform::PresentFacts;
using platform::PresentPath;

namespace {

// The starting point for most cases. With all three facts set the expected path is Probe, so a
// case that changes one field and expects Surface or Renderer shows that this field alone decided
// it.
PresentFacts gpuOnX11() {
    PresentFacts f;
    f.x11 = true;
    f.gpuDevice = true;
    f.directRendering = true;
    return f;
}

// The facts are filled in by hand, not read from the machine running the test, so one run can
// cover machines with and without a GPU.
TEST(PresentChoice, PlayerSettingsFirstThenTheMachine) {
    struct Case {
        const char* what;
        PresentFacts facts;
        PresentPath expected;
    };
    // Takes the facts by value, so a change lands on a copy. noGpu serves several rows and must
    // stay as it was for each. `change` is auto because every lambda has a type of its own.
    auto with = [](PresentFacts f, auto change) {
        change(f);
        return f;
    };
    // Differs from the plain PresentFacts() of the Wayland row only in x11, yet that row expects
    // Probe and this one Surface: a missing GPU counts against OpenGL only under X11.
    PresentFacts noGpu;
    noGpu.x11 = true;
    const Case cases[] = {
        {"a GPU with direct rendering: try OpenGL", gpuOnX11(), PresentPath::Probe},
        {"no GPU device (a virtual machine, Xvfb)", noGpu, PresentPath::Surface},
        {"a GPU but an X server without direct rendering (Xvfb, remote X)",
         with(gpuOnX11(), [](PresentFacts& f) { f.directRendering = false; }),
         PresentPath::Surface},
        {"the player named a render driver, even without a GPU",
         with(noGpu, [](PresentFacts& f) { f.renderDriver = "opengl"; }), PresentPath::Renderer},
        {"the player named SDL's software renderer",
         with(gpuOnX11(), [](PresentFacts& f) { f.renderDriver = "software"; }),
         PresentPath::Renderer},
        {"a framebuffer setting means the window surface",
         with(gpuOnX11(), [](PresentFacts& f) { f.framebufferAcceleration = "1"; }),
         PresentPath::Surface},
        {"the render driver wins over the framebuffer setting",
         with(noGpu,
              [](PresentFacts& f) {
                  // Without the driver name these facts would give Surface, so Renderer can only
                  // come from renderDriver.
                  f.renderDriver = "opengl";
                  f.framebufferAcceleration = "0";
              }),
         PresentPath::Renderer},
        {"an empty setting is no setting",
         with(gpuOnX11(),
              [](PresentFacts& f) {
                  f.renderDriver = "";
                  f.framebufferAcceleration = "";
              }),
         PresentPath::Probe},
        {"OpenGL forced to software",
         with(gpuOnX11(), [](PresentFacts& f) { f.glAlwaysSoftware = "1"; }), PresentPath::Surface},
        {"LIBGL_ALWAYS_SOFTWARE=0 forces nothing",
         with(gpuOnX11(), [](PresentFacts& f) { f.glAlwaysSoftware = "0"; }), PresentPath::Probe},
        {"Gallium told to use llvmpipe",
         with(gpuOnX11(), [](PresentFacts& f) { f.galliumDriver = "LLVMpipe"; }),
         PresentPath::Surface},
        {"Gallium told to use a hardware driver",
         with(gpuOnX11(), [](PresentFacts& f) { f.galliumDriver = "radeonsi"; }),
         PresentPath::Probe},
        {"not X11 (Wayland): nothing known before OpenGL, try it", PresentFacts(),
         PresentPath::Probe},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::choosePresentPath(c.facts), c.expected) << c.what;
}

TEST(PresentChoice, SoftwareRasterisersByTheirRendererString) {
    // Part of a name is not enough to judge by: "LLVM 15.0.6" stands in both the llvmpipe and the
    // Radeon string, and "D3D12" in a software and a hardware row. A null string counts as
    // software.
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"Google SwiftShader", true},
        {nullptr, true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Intel(R) UHD Graphics)", false},
        {"D3D12 (NVIDIA GeForce RTX 3070)", false},
    };
    // The null row gets a text of its own, since a null pointer is no string to print.
    for (const auto& c : cases)
        EXPECT_EQ(platform::isSoftwareRasteriser(c.renderer), c.software)
            << (c.renderer ? c.renderer : "(null)");
}

}  // namespace
