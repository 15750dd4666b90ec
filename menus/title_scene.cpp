#include "menus/title_scene.h"

// Placeholder until the scene lands: it shows nothing and never leaves.
TitleScene::TitleScene(GameApp* app) : app(app) {}
TitleScene::~TitleScene() = default;
void TitleScene::step() {}
