// The tile and piece templates: number, colour and shadow visuals, the bomb visual, the bare
// board tile, and the three piece shapes.
#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"

namespace content {

struct GameSounds;

engine::Template SpriteTemplate(const std::string& name, const std::string& sprite, int sortingOrder = 0);
engine::Template HexagonTemplate(const GameSounds& sounds);
// The piece templates in board order: index 0 three tiles, 1 four tiles, 2 five tiles.
std::vector<engine::Template> PieceTemplates(const GameSounds& sounds);

}  // namespace content
