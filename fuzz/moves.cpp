// A game's list of moves, as the score server receives it. Whatever the text, ParseMoves must not
// throw or fault; every move it reads must write out as a line that reads back the same; and the
// moves must play on a new game without faulting, each either taken or leaving the game as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "game/model/Replay.h"
#include "game/model/SavedGame.h"

namespace model = tazzle::model;

namespace {

// The game as the save sees it, for telling whether a refused move changed anything.
model::MemoryKeyValues Saved(const model::Game& game) {
    model::MemoryKeyValues saved;
    model::SaveGame(game, saved);
    return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const model::MoveList list = model::ParseMoves(text);
    if (!list.ok) {
        FUZZ_CHECK(list.moves.empty());
        FUZZ_CHECK(list.errorLine >= 1);
        return 0;
    }
    model::Game game;
    game.tipStatus = 3;  // past the tutorial: every number and power-up in play
    model::NewGame(game, size);
    model::Deal(game);
    for (const model::ParsedMove& parsed : list.moves) {
        model::Move again;
        std::string error;
        FUZZ_CHECK(model::ParseMove(model::MoveText(parsed.move), again, error));
        FUZZ_CHECK(again == parsed.move);

        const model::MemoryKeyValues before = Saved(game);
        if (!model::Apply(game, parsed.move)) FUZZ_CHECK(Saved(game) == before);
    }
    (void)model::Summary(game);
    return 0;
}
