/*
 * Queues a sound when there is a list, else plays it; with neither pointer nothing happens.
 */
#include "match/sound_events.h"

#include "scene/scene_context.h"

void emitSound(SoundEvents* events, SceneContext* app, int soundId) {
    if (events)
        events->emit(soundId);
    else if (app)
        app->playSound(soundId);
}
