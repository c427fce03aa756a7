// Connectors between neighbouring tiles of the same number, on the board and on the piece.
#include <gtest/gtest.h>

#include "game/board/HexGridManager.h"
#include "game/pieces/ConnectionController.h"
#include "game/pieces/ConnectionManager.h"
#include "game/pieces/Hex.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::ConnectionController;
using tazzle::ConnectionManager;
using tazzle::Hex;

// Finds the manager through the run's own engine, so the reference must not be used once that run
// has ended.
ConnectionManager& Connections(GameRun& run) {
    return *run.engine().Find("ConnectionManager")->GetComponent<ConnectionManager>();
}

TEST(Connectors, AStackOfThreeGetsTwoAndNoneBetweenTheOuterTwo) {
    Device device;
    GameRun run(device);
    Hex* top = run.Place(2, 15, 4);
    run.Place(2, 13, 4);
    Hex* bottom = run.Place(2, 11, 4);
    run.Step();
    Connections(run).MakeConnections();
    // Neighbours in one column lie two rows apart. Rows 15 and 13 touch, and so do 13 and 11, but
    // 15 and 11 are four rows apart, which leaves two connectors.
    EXPECT_EQ(Connections(run).LiveConnectionCount(), 2);
    for (const auto& c : Connections(run).connections) {
        auto* r = c->GetComponent<ConnectionController>();
        // Which end is stored as number 1 is not part of the rule, so the outer pair is looked for
        // both ways round.
        bool outer = (r->numberInstanceId1 == top->gameObject()->GetInstanceID() &&
                      r->numberInstanceId2 == bottom->gameObject()->GetInstanceID()) ||
                     (r->numberInstanceId2 == top->gameObject()->GetInstanceID() &&
                      r->numberInstanceId1 == bottom->gameObject()->GetInstanceID());
        EXPECT_FALSE(outer);
    }
}

TEST(Connectors, ATileEqualToAllSixNeighboursEndsWithSixAndRemovalKeepsTheRestInOrder) {
    Device device;
    GameRun run(device);
    Hex* centre = run.Place(3, 10, 6);
    // The neighbours of column 3, row 10 are two rows up and down in its own column and one row up
    // and down in columns 2 and 4.
    for (auto [x, y] : {std::pair{3, 8}, {2, 9}, {4, 9}, {4, 11}, {2, 11}, {3, 12}}) run.Place(x, y, 6);
    run.Place(0, 15, 2);
    run.Place(0, 13, 2);  // an unrelated pair
    run.Step();
    ConnectionManager& m = Connections(run);
    m.MakeConnections();
    int touching = 0;
    std::vector<engine::GameObject*> others;
    // Splits the connectors by whether either end is the centre. The ring tiles also touch one
    // another, so the second group can hold more than the pair in column 0.
    for (const auto& c : m.connections) {
        auto* r = c->GetComponent<ConnectionController>();
        int id = centre->gameObject()->GetInstanceID();
        if (r->numberInstanceId1 == id || r->numberInstanceId2 == id) {
            ++touching;
        } else {
            others.push_back(c.get());
        }
    }
    EXPECT_EQ(touching, 6);
    m.RemoveConnection(centre->gameObject()->GetInstanceID());
    std::vector<engine::GameObject*> left;
    for (const auto& c : m.connections) left.push_back(c.get());
    // Comparing the pointers in sequence catches a connector that was rebuilt or moved, which a
    // count would miss.
    EXPECT_EQ(left, others) << "the others stay, in their order";
    size_t before = m.connections.size();
    m.RemoveConnection(123456789);
    EXPECT_EQ(m.connections.size(), before) << "a tile without connectors changes nothing";
}

TEST(Connectors, TouchingBombsAreJoinedToo) {
    Device device;
    GameRun run(device);
    // 10 is the bomb's number; rows 14 and 12 make the two bombs direct neighbours in column 5.
    run.Place(5, 14, 10);
    run.Place(5, 12, 10);
    run.Step();
    Connections(run).MakeConnections();
    EXPECT_EQ(Connections(run).LiveConnectionCount(), 1);
}

TEST(Connectors, TheWaitingPieceJoinsItsFirstTileToItsTwinAboutATenthOfASecondLater) {
    // Only a match with the first number counts: "4,1,4" and "5,1,5,2" have one, while "1,4,4" and
    // "2,3,3,1" hold an equal pair that leaves the first tile out.
    for (const char* numbers : {"4,4,1", "4,1,4", "1,4,4", "2,3,3,1", "5,1,5,2"}) {
        Device device;
        GameRun run(device);
        ASSERT_TRUE(run.Click("PlayButton"));
        // Restore-style: a fresh piece whose numbers are written just after it is made.
        auto& board = run.board();
        run.engine().Destroy(board.nextHexGroup.get());
        std::vector<int> n;
        ASSERT_TRUE(tazzle::HexGridManager::ParseHexGroupText(numbers, n));
        // Template 1 is the piece of four tiles and template 0 the piece of three.
        engine::GameObject* piece = run.engine().Instantiate(board.hexGroupTemplates[n.size() == 4 ? 1 : 0]);
        board.Spawn(piece);
        std::vector<Hex*> tiles = board.NextHexGroupTiles();
        // The numbers are written before the next step, so the delayed check for a twin sees these
        // and not drawn ones.
        for (size_t i = 0; i < tiles.size(); ++i) tiles[i]->HexNumber(n[i]);
        run.Step(5);
        // At 60 frames a second, five frames are about 0.08 s and the three that follow bring it
        // to about 0.13 s, one on each side of the tenth. A connector shows up as a third child of
        // the piece.
        EXPECT_EQ(piece->childCount(), 2) << numbers << ": not yet";
        run.Step(3);
        bool twin = false;
        for (size_t i = 1; i < n.size(); ++i) twin = twin || n[i] == n[0];
        EXPECT_EQ(piece->childCount(), twin ? 3 : 2) << numbers;
    }
}

}  // namespace
