#include "menus/logo_scene.h"

#include "app/game_app.h"
#include "gfx/direction.h"
#include "gfx/display.h"
#include "gfx/sprite.h"

namespace {
const BitmapResource LogoBitmap = bitmaps::MakerLogo;
const int LogoJingle = sounds::LogoJingle;
const unsigned JingleFrame = 10;
const unsigned LogoFrames = 190;
}  // namespace

LogoScene::LogoScene(GameApp* owner) : app(owner) {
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
    if (frameCounter == JingleFrame) app->playSound(LogoJingle);
    if (frameCounter >= LogoFrames) app->sceneId = SceneTitleStart;
}

void LogoScene::draw() {
    Surface* back = getBackBuffer();
    if (frameCounter < JingleFrame) {
        fillRect(back, nullptr, rgb(0, 0, 0));
        return;
    }
    fillRect(back, nullptr, rgb(255, 255, 255));
    zoom *= 0.9;
    if (zoom < 100.0) zoom = 100.0;
    int percent = roundToInt(zoom);
    logo->drawScaled(back, percent, percent);
}
