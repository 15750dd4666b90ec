#include "menus/setup_scene.h"

// Placeholder until the scene lands: it shows nothing and never leaves.
SetupScene::SetupScene(GameApp* app) : app(app) {}
SetupScene::~SetupScene() = default;
void SetupScene::step() {}
