// One skin as the skinned elements see it: which sprite of the skin's sheet and which colour
// each of them takes. Sprites are named regions of the sheet the art builder paints from the
// skin's palette; both skins use the same names, so what a name shows is decided by the sheet
// that is installed, and a switch installs the new one before the elements are told.
#pragma once

#include <array>
#include <string>

#include "engine/Math.h"

namespace tazzle {

using SpriteName = std::string;

struct SkinData {
    static constexpr int countdownDigits = 6;
    static constexpr int hexNumbers = 9;  // numbers 1..9; index 0 is number 1

    std::string skinName;
    engine::Color baseColor;  // the camera's clear colour and the home screen
    SpriteName logo;
    engine::Color gameOverColor;  // the veil of the game-over screen
    SpriteName skinChangeButton;
    SpriteName playButton;
    SpriteName settingsButton;
    SpriteName rateButton;
    SpriteName leaderboardButton;
    SpriteName shareButton;
    SpriteName rv25CoinsButton;
    SpriteName retryButton;
    SpriteName reviveButton;
    std::array<SpriteName, countdownDigits> number;  // number0 .. number5, the revive countdown
    engine::Color gameplayButtonColor;
    engine::Color powerUpQtyBgColor;
    engine::Color coinTextColor;
    engine::Color bestScoreTextColor;
    engine::Color gameplayTextColor;
    engine::Color comboTextColor;
    engine::Color gameOverScoreTextColor;
    engine::Color tapToContinueTextColor;
    engine::Color powerUpQtyTextColor;
    engine::Color hexGridBgColor;
    engine::Color hammerXColor;
    engine::Color hammerAnimColor;
    std::array<SpriteName, hexNumbers> hex;  // hex1 .. hex9, the numbered faces
    SpriteName hexBomb;
    std::array<engine::Color, hexNumbers> hexColor;  // hexColor1 .. hexColor9
    std::array<SpriteName, hexNumbers> hexShadow;    // hexShadow1 .. hexShadow9

    // What the game shows beyond the entries above, so that nothing on any screen keeps the
    // look of the skin the game started with.
    engine::Color panelTextColor;        // texts on popup panels and the game-over card
    engine::Color buttonTextColor;       // labels on the accent buttons and the title ribbons
    engine::Color videoButtonTextColor;  // labels on the offers that play a video
    engine::Color pillTextColor;         // labels on pills that are not the coin counter
    engine::Color comboOutlineColor;     // the rim that lets the combo text read over any tile
    engine::Color closeIconColor;        // the cross that closes a popup
    engine::Color hexColorBomb;          // the colour visual of a bomb tile
    SpriteName roundButton;              // every other round button
    SpriteName wideButton;
    SpriteName videoButton;  // the shop's, the daily bonus' and the surprise box's offers
    SpriteName pill;
    SpriteName panel;
    SpriteName card;  // the game-over card
    SpriteName ribbon;
    SpriteName coinIcon;
    SpriteName giftBox;
    SpriteName emptyGiftBox;  // what of the box is not yet filled
    SpriteName prizeCard;
    SpriteName boxOpen;
    SpriteName boxOpenWithCard;
    SpriteName bonusCoins;
    SpriteName bonusUndo;
    SpriteName unhappyFace;
    SpriteName tutorialHand;
    std::array<SpriteName, hexNumbers> connector;  // the links between equal neighbours
    SpriteName connectorBomb;
    SpriteName bombFlash;
    SpriteName bombRing;
    SpriteName rotateArrows;  // the track and the arrows drawn over the rotate control

    // What the sheet paints under the texts: read by nothing in the game, kept here so that
    // every text's background can be checked against its colour.
    engine::Color panelColor;
    engine::Color pillColor;
    engine::Color buttonColor;
    engine::Color videoButtonColor;
    engine::Color prizeCardColor;
    std::array<engine::Color, hexNumbers> hexNumberColor;  // the digit painted on each face
};

}  // namespace tazzle
