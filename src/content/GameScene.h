// Builds the game scene: camera, board, piece templates, the canvas with its managers and
// screens, and the objects that survive reloads.
#pragma once

#include "engine/Engine.h"

namespace content {

// Draws the art for this screen and the stored skin and hands it to the engine. Once per run,
// before the first scene load.
void InstallArt(engine::Engine& e);
void BuildGameScene(engine::Engine& e);

}  // namespace content
