// The saved game as the preference store hands it over: the input's lines are the stored texts
// (board, piece, the undo record's board, piece and scores, the generator, the day of the daily
// best) and then the stored numbers, in the order of the keys below. Whatever they hold, loading
// must not fault; a game that loads must save as texts that load back to the same save; and a
// board or piece text that parses must write out as one that parses back to the same value.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "game/model/SavedGame.h"

namespace model = tazzle::model;

namespace {

constexpr const char* kTextKeys[] = {
    model::Keys::HexGridString,     model::Keys::HexGroupString, model::Keys::SavedHexGrid,
    model::Keys::SavedHexGroup,     model::Keys::SavedHexGridScore, model::Keys::GameRandom,
    model::Keys::BestScore24Date,
};
constexpr const char* kIntKeys[] = {
    model::Keys::Coin,         model::Keys::BestScore,        model::Keys::BestScore24, model::Keys::UndoStock,
    model::Keys::UndoUsed,     model::Keys::TipStatus,        model::Keys::LastScore,   model::Keys::HammerPrice,
    model::Keys::TrashPrice,   model::Keys::SurpriseBoxScore, model::Keys::HammerVideo, model::Keys::TrashVideo,
    model::Keys::ReviveRequested,
};

// Loads as the game does at start-up, then saves what it holds: the whole game when one was in
// progress, only the profile when none was.
model::MemoryKeyValues LoadAndSave(const model::MemoryKeyValues& stored, bool& inProgress) {
    model::Game game;
    model::NewGame(game, 1);
    model::LoadProfile(stored, game);
    inProgress = model::LoadGameInProgress(stored, game);
    model::MemoryKeyValues saved;
    if (inProgress) {
        model::SaveGame(game, saved);
    } else {
        model::SaveProfile(game, saved);
    }
    return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    model::MemoryKeyValues stored;
    std::size_t line = 0;
    for (std::size_t start = 0; start <= input.size(); ++line) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view text = input.substr(start, end - start);
        start = end + 1;
        if (line < std::size(kTextKeys)) {
            stored.SetString(kTextKeys[line], std::string(text));
        } else if (line - std::size(kTextKeys) < std::size(kIntKeys)) {
            int value = 0;
            const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec == std::errc() && ptr == text.data() + text.size()) {
                stored.SetInt(kIntKeys[line - std::size(kTextKeys)], value);
            }
        }
    }

    const std::string boardText = stored.GetString(model::Keys::HexGridString, "");
    model::Board board;
    if (model::ParseBoardText(boardText, board)) {
        model::Board again;
        FUZZ_CHECK(model::ParseBoardText(model::BoardText(board), again));
        FUZZ_CHECK(again == board);
    }
    const std::string pieceText = stored.GetString(model::Keys::HexGroupString, "");
    model::Piece piece;
    if (model::ParsePieceText(pieceText, piece)) {
        model::Piece again;
        FUZZ_CHECK(model::ParsePieceText(model::PieceText(piece), again));
        FUZZ_CHECK(again == piece);
    }

    bool inProgress = false;
    const model::MemoryKeyValues saved = LoadAndSave(stored, inProgress);
    bool savedInProgress = false;
    const model::MemoryKeyValues savedAgain = LoadAndSave(saved, savedInProgress);
    FUZZ_CHECK(savedInProgress == inProgress);
    FUZZ_CHECK(savedAgain == saved);
    return 0;
}
