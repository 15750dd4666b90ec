#include "menus/logo_scene.h"

// Placeholder until the scene lands: it shows nothing and never leaves.
LogoScene::LogoScene(GameApp* app) : app(app) {}
LogoScene::~LogoScene() = default;
void LogoScene::step() {}
