/*
 * Each step draws with the old count and then raises it, so the black opening, the shrinking logo
 * and the move to the title scene all hang on one frame counter.
 */
#include "menus/logo_scene.h"

#include "scene/scene_context.h"
#include "gfx/direction.h"
#include "gfx/display.h"
#include "gfx/sprite.h"

namespace {
const BitmapResource LogoBitmap = bitmaps::MakerLogo;
const int LogoJingle = sounds::LogoJingle;
const unsigned JingleFrame = 10;
const unsigned LogoFrames = 190;
}  // namespace

LogoScene::LogoScene(SceneContext* owner) : app(owner) {
    zoom = 1000.0;
    logo = std::make_unique<Sprite>(LogoBitmap);
    frameCounter = 0;
    // Silent apart from the jingle.
    app->stopMusic();
    logo->setTransparent(0);
    logo->centreAt(320, 240);
}

LogoScene::~LogoScene() = default;

void LogoScene::step() {
    draw();
    frameCounter += 1;
    // Falls at the end of the tenth black frame; the next step draws the first white one.
    if (frameCounter == JingleFrame) app->playSound(LogoJingle);
    if (frameCounter >= LogoFrames) app->setSceneId(SceneTitleStart);
}

void LogoScene::draw() {
    Surface* back = app->display().getBackBuffer();
    if (frameCounter < JingleFrame) {
        app->display().fillRect(back, nullptr, rgb(0, 0, 0));
        return;
    }
    app->display().fillRect(back, nullptr, rgb(255, 255, 255));
    // The zoom changes here and not in step, so each draw after the black frames shrinks it: 900,
    // 810, 729 and so on, held at 100 from the 22nd.
    zoom *= 0.9;
    if (zoom < 100.0) zoom = 100.0;
    int percent = roundToInt(zoom);
    logo->drawScaled(back, percent, percent);
}

// The logo tells the trace nothing of itself.
std::string LogoScene::traceFields() const { return std::string(); }
