// The saved game: the rules' whole value written to the preference store in one go, and read
// back from it. Nothing else writes a game's keys, so what is on disk is always one moment of one
// game, never parts of two.
#pragma once

#include "engine/Prefs.h"
#include "game/model/GameModel.h"

namespace tazzle {

struct GameSave {
    // What outlives a game (coins, the best scores, the undo stock and record, the tutorial).
    static void LoadProfile(model::Game& game);
    // The game in progress; false, and nothing changed, when what is stored cannot be played on.
    static bool LoadGameInProgress(model::Game& game);
    // The stored game in progress that could not be read, kept aside as it was.
    static void SetAside();
    // All of it in one write; with `inPlay` false only what outlives a game.
    static void Commit(const model::Game& game, bool inPlay);
    // For the preference store: an entry the game cannot have written is a bad entry, taken
    // from the backup or left out, like one that cannot be read.
    static engine::PrefsEntryCheck EntryCheck();
};

}  // namespace tazzle
