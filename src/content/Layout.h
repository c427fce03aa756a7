// Where things sit in the world: the camera framing and the resting spot under the board.
#pragma once

#include "engine/Math.h"
#include "game/board/HexGridManager.h"

namespace content {

// The board spans columns 0..6 and rows 0..15; the camera looks at its middle column, with room
// above it for the header and below it for the waiting piece and the power-up bar.
constexpr float kCameraSize = 5.4f;
constexpr float kBoardCenterX = 3.0f * tazzle::HexGridManager::xStep;
constexpr float kCameraY = 1.8f;
constexpr engine::Vector3 kRestingSpot{kBoardCenterX, -1.59f, 0.0f};

// Screen pixels per world unit at this screen height: what the art is drawn at.
inline float WorldPixelsPerUnit(int screenHeight) { return static_cast<float>(screenHeight) / (2.0f * kCameraSize); }

// Sorting orders of the world sprites.
constexpr int kOrderBoardBackground = -10;
constexpr int kOrderRing = -9;
// Connectors sit on a layer of their own, above every tile they bridge.
constexpr int kLayerConnectors = 1;

}  // namespace content
