#include "route_planner/moves.h"

#include <vector>

#include "platform/internal.h"

namespace planner {

uint8_t KeysOfMove(int move, int frameInMove) {
    const Move& m = MOVES[move];
    return static_cast<uint8_t>(m.held | (frameInMove < m.tapFrames ? m.tapped : 0));
}

void HoldBits(uint8_t bits) {
    std::vector<int> codes;
    for (const KeyWord& key : KEYS)
        if (bits & key.bit) codes.push_back(key.code);
    platform::test::HoldKeys(codes);
}
}  // namespace planner
