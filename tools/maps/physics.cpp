// The player's movement and terrain collision, frame by frame. The constants
// and the order of the tests are the game's own: a map that passes here
// plays the same way in the game.
#include "maps/physics.h"

#include <algorithm>
#include <cmath>

#include "maps/codes.h"

namespace {

// With fire power the player can shoot a breakable block out of his way, or
// leave it and stand on it: it is passable to him but still carries him.
bool BreakableShotAway(const SimWorld& world, int t) { return t == 131 && world.hasFire; }

// Group A carries from timer 96 on, the other group up to 159, so between 96 and 159 both hold
// him. With blinkKnown false the timer is ignored and both carry.
bool FadingCarries(const SimWorld& world, int t) {
    if (!world.blinkKnown) return true;
    if (IsFadingA(t)) return world.blinkTimer >= 96;
    return world.blinkTimer <= 159;
}

// The cell's left and top edge in pixels. The windows below compare them with the top-left corner
// of the player's 32 x 64 box, so his feet are at y + 64.
struct Cell {
    float h, l;
};

// The feet are between 4 pixels above the cell's top and 8 below it. For row 10 (l = 320) that is
// y between 252 and 264. The window is 12 pixels tall and a fall is capped at 5.5 a frame, so he
// cannot drop past it between two frames.
bool InLandingWindow(const SimBody& b, Cell c, float halfWidth) {
    return c.h - halfWidth < b.x && b.x < c.h + halfWidth && c.l - 68 < b.y && b.y < c.l - 56 && b.vy > 0;
}
bool InHeadWindow(const SimBody& b, Cell c) {
    return c.h - 26 < b.x && b.x < c.h + 26 && c.l + 16 < b.y && b.y < c.l + 28 && b.vy < 0;
}
// There is no speed test, so a player who stands still is pushed out too. The bounds are strict:
// the x = h - 32 that the push sets is already outside. The y range lies between the landing
// window and the head window and shares no y with either.
bool InLeftWindow(const SimBody& b, Cell c) {
    return c.h - 32 < b.x && b.x < c.h + 8 && c.l - 56 < b.y && b.y < c.l + 16;
}
bool InRightWindow(const SimBody& b, Cell c) {
    return c.h - 8 < b.x && b.x < c.h + 32 && c.l - 56 < b.y && b.y < c.l + 16;
}

// The landing, head, left and right tests of an ordinary block. Returns
// which of the first two fired: 1 landing, 2 head, 0 neither.
int FullSet(SimBody& b, Cell c, float halfWidth, int column, int row, int code, SimEvents& ev) {
    int fired = 0;
    if (InLandingWindow(b, c, halfWidth)) {
        b.airborne = 0;
        b.vy = 0;
        b.y = c.l - 64;
        ev.landed = true;
        ev.landColumn = column;
        ev.landRow = row;
        ev.landCode = code;
        fired = 1;
    }
    // A landing above leaves vy at 0, so this cannot follow it on the same cell. The 0.3 set here
    // is no longer a rise, so a second block overhead is not bumped in the same frame.
    if (InHeadWindow(b, c)) {
        b.airborne = 1;
        b.vy = 0.3f;
        b.y = c.l + 28;
        ev.headBump = true;
        ev.headColumn = column;
        ev.headRow = row;
        ev.headCode = code;
        fired = 2;
    }
    // The side windows overlap for x between h - 8 and h + 8. The left one comes first and moves
    // him to h - 32, out of the right one, so from the middle he goes left.
    if (InLeftWindow(b, c)) {
        b.vx = 0;
        b.x = c.h - 32;
        ev.sidePush = true;
        ev.sideColumn = column;
        ev.sideRow = row;
    }
    if (InRightWindow(b, c)) {
        b.vx = 0;
        b.x = c.h + 32;
        ev.sidePush = true;
        ev.sideColumn = column;
        ev.sideRow = row;
    }
    return fired;
}

void LandingOnly(SimBody& b, Cell c, int column, int row, int code, SimEvents& ev) {
    if (InLandingWindow(b, c, 28)) {
        b.airborne = 0;
        b.vy = 0;
        b.y = c.l - 64;
        ev.landed = true;
        ev.landColumn = column;
        ev.landRow = row;
        ev.landCode = code;
    }
}

// Close under the cell the latch becomes 2. StepPlayer wants 0 for a jump and then overwrites the
// latch from the button, so one contact refuses a jump for one frame.
void CeilingLatch(SimBody& b, Cell c) {
    if (c.h - 30 < b.x && b.x < c.h + 30 && c.l + 28 < b.y && b.y < c.l + 36) b.jumpLatch = 2;
}

// Reports contact but leaves the body alone. The caller picks the top window: with -60 to -52 a
// player resting at l - 64 on a floor beside the spikes is not hurt.
void HurtContacts(const SimBody& b, Cell c, float topLow, float topHigh, int column, int row, SimEvents& ev) {
    bool top = c.h - 28 < b.x && b.x < c.h + 28 && c.l + topLow < b.y && b.y < c.l + topHigh && b.vy > 0;
    if (top || InHeadWindow(b, c) || InLeftWindow(b, c) || InRightWindow(b, c)) {
        ev.hurt = true;
        ev.harmColumn = column;
        ev.harmRow = row;
    }
}

// Unlike spikes this also moves the player, and side contact clears vy too. ev.landed stays unset
// here, so the caller sees harm and not ground. The last cell hit is the one reported.
void HazardContacts(SimBody& b, Cell c, int column, int row, SimEvents& ev) {
    bool hit = false;
    if (c.h - 28 < b.x && b.x < c.h + 28 && c.l - 68 < b.y && b.y < c.l - 56 && b.vy > 0) {
        b.airborne = 0;
        b.vy = 0;
        b.y = c.l - 64;
        hit = true;
    }
    if (InHeadWindow(b, c)) {
        b.airborne = 1;
        b.vy = 0;
        b.y = c.l + 28;
        hit = true;
    }
    if (InLeftWindow(b, c)) {
        b.vx = 0;
        b.vy = 0;
        b.x = c.h - 32;
        hit = true;
    }
    if (InRightWindow(b, c)) {
        b.vx = 0;
        b.vy = 0;
        b.x = c.h + 32;
        hit = true;
    }
    if (hit) {
        ev.hazard = true;
        ev.harmColumn = column;
        ev.harmRow = row;
    }
}

// On 15 rows the lowest y is 416, with the feet at 480. The bottom edge works as ground, so
// airborne and the latch are cleared, but vy is kept.
void ApplyBounds(SimBody& b, const FmfMap& map, SimEvents& ev) {
    if (b.x < 0) b.x = 0;
    if (b.y < 0) b.y = 0;
    float right = static_cast<float>(map.width * 32 - 32);
    if (b.x > right) b.x = right;
    float bottom = static_cast<float>(map.height * 32 - 64);
    if (b.y > bottom) {
        b.y = bottom;
        b.jumpLatch = 0;
        b.airborne = 0;
        ev.onBottom = true;
    }
}

// A downward speed marks him airborne even on a floor, where gravity adds a little each step.
// CollidePlayer has to land him again each frame, or he could not jump. inWater still comes from
// the previous collision.
void VerticalLimits(SimBody& b, bool hasAir) {
    float fall = hasAir ? (b.inWater ? 1.0f : 2.2f) : (b.inWater ? 2.5f : 5.5f);
    if (b.vy > fall) {
        b.vy = fall;
        b.airborne = 1;
    } else if (b.inWater && b.vy < -4.5f) {
        b.vy = -4.5f;
    } else if (b.vy > 0) {
        b.airborne = 1;
    }
}

// Runs before the other terrain. The head response waits until the loop ends: vy stays negative
// meanwhile, so two neighbouring blocks can both be bumped, and ev keeps the last. Hidden blocks
// have no side test.
void StarBlocks(SimBody& b, const FmfMap& map, int fc, int fr, SimEvents& ev) {
    bool bumped = false;
    for (int r = std::max(fr - 1, 0); r <= fr + 3 && r < map.height; r++)
        for (int c = std::max(fc - 1, 0); c <= fc + 2 && c < map.width; c++) {
            int t = map.layers[LAYER_TERRAIN][c + r * map.width];
            if (!IsStarBlock(t)) continue;
            float x = static_cast<float>(c * 32), y = static_cast<float>(r * 32);
            if (x - 28 < b.x && b.x < x + 28 && y - 68 < b.y && b.y < y - 56 && b.vy > 0) {
                b.vy = 0;
                b.airborne = 0;
                b.y = y - 64;
                ev.landed = true;
                ev.landColumn = c;
                ev.landRow = r;
                ev.landCode = t;
            }
            if (x - 28 < b.x && b.x < x + 28 && y + 16 < b.y && b.y < y + 28 && b.vy < 0) {
                bumped = true;
                ev.starBlockBumped = true;
                ev.bumpColumn = c;
                ev.bumpRow = r;
            }
            if (!IsHiddenStarBlock(t) && y - 56 < b.y && b.y < y + 16) {
                if (x - 32 < b.x && b.x < x + 8) {
                    b.vx = 0;
                    b.x = x - 32;
                    ev.sidePush = true;
                    ev.sideColumn = c;
                    ev.sideRow = r;
                }
                if (x - 8 < b.x && b.x < x + 32) {
                    b.vx = 0;
                    b.x = x + 32;
                    ev.sidePush = true;
                    ev.sideColumn = c;
                    ev.sideRow = r;
                }
            }
        }
    if (bumped) {
        b.vy = 0.3f;
        b.airborne = 1;
    }
}

}  // namespace

// Not the opposite of PlayerLandable: one-way, fading and shot-away blocks are both, spikes and
// hazards neither. The answers must agree with the branches of CollidePlayer, or the search walks
// where the physics would stop him.
bool PlayerPassable(const FmfMap& map, const SimWorld& world, int column, int row) {
    if (column < 0 || column >= map.width || row >= map.height) return false;
    if (row < 0) return true;
    int t = map.At(LAYER_TERRAIN, column, row);
    int m = map.At(LAYER_MARKERS, column, row);
    if (IsOrdinarySolid(t)) return m == MARK_PASSABLE || BreakableShotAway(world, t);
    if (t == 2) return world.toggle == 1;
    if (t == 3) return world.toggle == 0;
    if (IsHurtTile(t) || IsHazard(t)) return false;
    if (IsPipe(t) || IsItemBlock(t) || IsConveyor(t) || IsToggleBlock(t) || t == 104 || IsStarBlock(t)) return false;
    // While a switch runs, its floor is gone and its count blocks are solid.
    if (IsSwitchFloor(t)) return world.switchRunning[t - 112];
    if (IsCountBlock(t)) return !world.switchRunning[t - 115];
    if (IsStarSwitch(t)) return world.starSwitchUsed;
    return true;
}

bool PlayerLandable(const FmfMap& map, const SimWorld& world, int column, int row) {
    if (column < 0 || column >= map.width || row < 0) return false;
    if (row >= map.height) return true;
    int t = map.At(LAYER_TERRAIN, column, row);
    int m = map.At(LAYER_MARKERS, column, row);
    if (IsOrdinarySolid(t)) return m != MARK_PASSABLE;
    if (t == 2) return world.toggle == 0;
    if (t == 3) return world.toggle == 1;
    if (IsPipe(t) || IsItemBlock(t) || IsConveyor(t) || IsToggleBlock(t) || t == 104 || t == 105 ||
        IsStarBlock(t) || IsOneWayFront(t))
        return true;
    if (IsFadingA(t) || IsFadingB(t)) return FadingCarries(world, t);
    if (IsSwitchFloor(t)) return !world.switchRunning[t - 112];
    if (IsCountBlock(t)) return world.switchRunning[t - 115];
    if (IsStarSwitch(t)) return !world.starSwitchUsed;
    return false;
}

// Call this before CollidePlayer, which corrects the new position and clears airborne for the next
// jump. The 0.275 push less 0.15 friction leaves 0.125 a frame, so 5.5 takes 44 frames from rest.
// The search's run-up speed rests on that 0.125.
void StepPlayer(SimBody& b, const SimInput& in, const SimWorld& world, const FmfMap& map, SimEvents& ev) {
    if (in.dir < 0) b.vx += -0.275f;
    if (in.dir > 0) b.vx += 0.275f;
    // Keyboard friction: one step every frame unless both directions are held.
    if (b.vx > 0) {
        b.vx -= 0.15f;
        if (b.vx <= 0) b.vx = 0;
    } else if (b.vx < 0) {
        b.vx += 0.15f;
        if (b.vx >= 0) b.vx = 0;
    }
    float relief = std::fabs(b.vx);
    if (relief > 0.025f) relief = 0.025f;
    if (in.jump && b.airborne == 0 && b.jumpLatch == 0) {
        b.airborne = 1;
        b.vy = -6;
        b.jumpLatch = 1;
    }
    // The latch follows the button, so on a block a held button does not jump again until it has
    // been released.
    b.jumpLatch = in.jump ? 1 : 0;
    float held, released;
    if (world.hasAir) {
        held = world.hasJump ? 0.08f : 0.095f;
        released = world.hasJump ? 0.14f : 0.2f;
    } else {
        held = world.hasJump ? 0.12f : 0.15f;
        released = world.hasJump ? 0.3f : 0.4f;
    }
    // Gravity is weaker while the button is held, so a longer press jumps higher. Without items a
    // full hold from standing rises by 6 - 0.15n summed over 40 frames: 240 - 123 = 117 pixels.
    b.vy += (in.jump ? held : released) - relief;
    VerticalLimits(b, world.hasAir);
    if (b.vx > 5.5f) b.vx = 5.5f;
    if (b.vx < -5.5f) b.vx = -5.5f;
    b.x = b.x + b.vx;
    b.y += b.vy;
    ApplyBounds(b, map, ev);
}

// Steers right in every frame with no friction, input or jump. From rest, 0.22 a frame meets the
// cap in the 14th frame.
void StepDemoPlayer(SimBody& b, const FmfMap& map, SimEvents& ev) {
    b.vx += 0.22f;
    float relief = std::fabs(b.vx);
    if (relief > 0.025f) relief = 0.025f;
    b.vy = b.vy + (0.4f - relief);
    VerticalLimits(b, false);
    const float top = 2.9729729f;
    if (b.vx > top) b.vx = top;
    if (b.vx < -top) b.vx = -top;
    b.x = b.x + b.vx;
    b.y += b.vy;
    ApplyBounds(b, map, ev);
}

// Run this between the step and CollidePlayer. The speed is left at 0.6 and not 0, so he still
// counts as falling and a floor tested afterwards can land him.
void RidePlatforms(SimBody& b, const std::vector<SimPlatform>& platforms, SimEvents& ev) {
    for (const SimPlatform& p : platforms) {
        if (b.x >= p.x - 24 && b.x <= p.x + p.reach && b.y >= p.y - 68 && b.y <= p.y - 52 &&
            static_cast<double>(b.vy) > 0.05) {
            b.airborne = 0;
            b.vy = 0.6f;
            b.y = p.y - 64;
            ev.platformRidden = p.id;
        }
    }
}

// One byte per cell, at column + row * width. It is a snapshot: after a change to the map it must
// be built again, or CollidePlayer skips new blocks.
std::vector<uint8_t> ActiveCells(const FmfMap& map) {
    std::vector<uint8_t> active(static_cast<size_t>(map.width) * map.height, 0);
    for (int r = 0; r < map.height; r++)
        for (int c = 0; c < map.width; c++) {
            int t = map.At(LAYER_TERRAIN, c, r), m = map.At(LAYER_MARKERS, c, r);
            bool inert = t == 0 || t == 1 || t == 8 || t == 12 || t == 16 || t >= 164;
            uint8_t bits = 0;
            if (IsStarBlock(t)) bits |= ACTIVE_STAR_BLOCK;
            else if (!inert) bits |= ACTIVE_TERRAIN;
            if (IsDurationMarker(m) || m == MARK_SPRING) bits |= ACTIVE_MARKER;
            active[c + r * map.width] = bits;
        }
    return active;
}

void CollidePlayer(SimBody& b, SimWorld& world, const FmfMap& map, SimGimmick gimmick, SimEvents& ev,
                   const std::vector<uint8_t>* active) {
    b.inWater = 0;
    b.onGround = 0;
    int fc = static_cast<int>(b.x * 0.03125f);
    int fr = static_cast<int>(b.y * 0.03125f);
    uint8_t near = ACTIVE_TERRAIN | ACTIVE_STAR_BLOCK | ACTIVE_MARKER;
    if (active) {
        // The cells around him decide which passes run. With no bit set he is also out of the
        // water, so the early return skips no effect. With active null, near keeps all its bits.
        near = 0;
        for (int r = std::max(fr - 1, 0); r <= fr + 3 && r < map.height; r++)
            for (int c = std::max(fc - 1, 0); c <= fc + 2 && c < map.width; c++) near |= (*active)[c + r * map.width];
        if (!near) return;
    }
    if (near & ACTIVE_STAR_BLOCK) StarBlocks(b, map, fc, fr, ev);

    // Only these cells of the game's 21 x 16 window can touch a 32 x 64 box
    // (the rows a landing, a head bump or a side push can reach).
    // A cell holds one code, so one block of the game's chain applies.
    for (int r = fr; r <= fr + 3 && r < map.height && (near & ACTIVE_TERRAIN); r++) {
        for (int c = fc; c <= fc + 2 && c < map.width; c++) {
            if (active && !((*active)[c + r * map.width] & ACTIVE_TERRAIN)) continue;
            int t = map.layers[LAYER_TERRAIN][c + r * map.width];
            if (t == 0 || t == 1 || t == 8 || t == 12 || t == 16 || t >= 164 || IsStarBlock(t)) continue;
            Cell cell{static_cast<float>(c * 32), static_cast<float>(r * 32)};
            if (IsOrdinarySolid(t)) {
                // Only ordinary blocks set onGround, which the springs below ask for. They also
                // catch him 26 pixels to each side, where the other blocks use 28.
                if (map.layers[LAYER_MARKERS][c + r * map.width] != MARK_PASSABLE &&
                    FullSet(b, cell, 26, c, r, t, ev) == 1)
                    b.onGround = 1;
            } else if (IsPipe(t)) {
                FullSet(b, cell, 28, c, r, t, ev);
                CeilingLatch(b, cell);
            } else if (IsToggleBlock(t)) {
                // The toggle flips inside the pass, so cells visited later see the new state. A
                // second toggle block beside this one cannot flip it back, as the bump left vy at
                // 0.3.
                if (FullSet(b, cell, 28, c, r, t, ev) == 2) {
                    world.toggle ^= 1;
                    ev.toggled = true;
                }
            } else if (t == 2 || t == 3) {
                if (world.toggle == t - 2) FullSet(b, cell, 28, c, r, t, ev);
            } else if (t >= 4 && t <= 7) {
                HurtContacts(b, cell, -60, -52, c, r, ev);
            } else if (t >= 20 && t <= 23) {
                HurtContacts(b, cell, -68, -56, c, r, ev);
            } else if (IsHazard(t)) {
                HazardContacts(b, cell, c, r, ev);
            } else if (IsWater(t)) {
                if (cell.h - 32 < b.x && b.x < cell.h + 32 && cell.l - 32 < b.y && b.y < cell.l + 32) b.inWater = 1;
            } else if (IsConveyor(t)) {
                if (FullSet(b, cell, 28, c, r, t, ev) == 1) {
                    // The belt moves x directly, past friction and the speed cap. Standing is a
                    // new landing each frame, so the push repeats: code 97 gives 1.8 right, or
                    // left once toggled.
                    static const float push[6] = {-1.8f, 1.8f, -3.6f, 3.6f, -7.2f, 7.2f};
                    float p = push[t - 96];
                    b.x += world.toggle ? -p : p;
                }
                CeilingLatch(b, cell);
            } else if (t == 104) {
                FullSet(b, cell, 28, c, r, t, ev);
                CeilingLatch(b, cell);
            } else if (t == 105 || IsOneWayFront(t)) {
                LandingOnly(b, cell, c, r, t, ev);
            } else if (IsSwitchFloor(t)) {
                if (!world.switchRunning[t - 112] && FullSet(b, cell, 28, c, r, t, ev) == 1) {
                    world.switchRunning[t - 112] = true;
                    ev.switchStarted = t - 112;
                }
            } else if (IsCountBlock(t)) {
                if (world.switchRunning[t - 115]) FullSet(b, cell, 28, c, r, t, ev);
            } else if (IsStarSwitch(t)) {
                if (!world.starSwitchUsed && FullSet(b, cell, 28, c, r, t, ev) == 1) {
                    world.starSwitchUsed = true;
                    ev.switchStarted = 3;
                }
            } else if (IsItemBlock(t)) {
                if (FullSet(b, cell, 28, c, r, t, ev) == 2) {
                    ev.itemBumped = t;
                    ev.bumpColumn = c;
                    ev.bumpRow = r;
                }
            } else if (IsFadingA(t) || IsFadingB(t)) {
                if (FadingCarries(world, t)) LandingOnly(b, cell, c, r, t, ev);
            }
        }
    }

    // Must follow the terrain pass: a spring needs the onGround and the zero vy that a landing
    // sets. Its window holds y = l - 32, a player whose lower cell is the spring's.
    for (int r = fr; r <= fr + 3 && r < map.height && (near & ACTIVE_MARKER); r++) {
        for (int c = fc; c <= fc + 2 && c < map.width; c++) {
            int m = map.layers[LAYER_MARKERS][c + r * map.width];
            if (m != MARK_SPRING && !IsDurationMarker(m)) continue;
            float h = static_cast<float>(c * 32), l = static_cast<float>(r * 32);
            if (IsDurationMarker(m) && h - 32 < b.x && b.x < h + 32 && l - 56 < b.y && b.y < l + 28) {
                world.durationSet = true;
                ev.durationTouched = true;
            }
            if (m == MARK_SPRING && h - 24 < b.x && b.x < h + 24 && l - 36 < b.y && b.y < l - 30 &&
                b.onGround == 1 && static_cast<double>(b.vy) <= 0.0005) {
                b.airborne = 1;
                b.vy = -9;
                b.jumpLatch = 1;
                ev.spring = true;
                ev.springColumn = c;
                ev.springRow = r;
            }
        }
    }

    // Clearing airborne lets each new press of the button start another stroke upward. Under the
    // other gimmicks water still changes the speed limits but does neither of these.
    if (gimmick == SIM_GIMMICK_NONE && b.inWater) {
        b.vx *= 0.95f;
        b.airborne = 0;
    }
}
