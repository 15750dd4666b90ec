#pragma once
// The phases shared by the title, setup, results and ranking scenes: opening wipe, taking
// input, closing wipe.
enum MenuPhase { MenuFadingIn = 0, MenuActive = 1, MenuFadingOut = 2 };
