// The tile and piece templates: number, colour and shadow visuals, the bomb visual, the bare
// board tile, and the three piece shapes.
#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SpriteRenderer.h"
#include "game/skins/SkinBehaviour.h"

namespace content {

struct GameSounds;

engine::Template SpriteTemplate(const std::string& name, const std::string& sprite, int sortingOrder = 0);
// A world sprite that follows the skin: the sprite, or the tint over `sprite`, of its entry.
engine::SpriteRenderer* AddSkinnedSprite(engine::GameObject& o, tazzle::SpriteTypes skin,
                                         const std::string& sprite = {});
// The number visual of a tile with this number (1..9).
engine::Template NumberTemplate(int number);
// The colour visual of a tile with this number (1..9, 10 a bomb): the flat face in the
// number's colour under a glow.
engine::Template ColourTemplate(int number);
engine::Template HexagonTemplate(const GameSounds& sounds);
// Landing shadows for numbers 1..9, each knowing its number.
engine::Template ShadowTemplate(int number);
// Connectors for numbers 1..10, drawn above the tiles they join.
engine::Template ConnectorTemplate(int number);
// The bomb visual, which is also the blast placed on every cell an explosion reaches.
engine::Template BombTemplate(const GameSounds& sounds);
// The piece templates in board order: index 0 three tiles, 1 four tiles, 2 five tiles.
std::vector<engine::Template> PieceTemplates(const GameSounds& sounds);

}  // namespace content
