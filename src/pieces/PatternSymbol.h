#pragma once
// A shape for each of the six patterns, so that the blocks can be told apart without their colours:
// 0 disc, 1 diamond, 2 triangle, 3 plus, 4 ring, 5 star, white with a dark rim so it reads on every
// colour. The textures are made on first use and again after Textures::Reset.
#include <cstdint>
#include <vector>

struct Sprite;

namespace PatternSymbol {
constexpr int TextureSize = 96;
// The symbol of `pattern`, one unit square (scale its object), or null for a pattern outside 0..5.
const Sprite* ForPattern(int32_t pattern);
// Its pixels (0xAARRGGBB, row 0 at the top), TextureSize square; empty for a pattern outside 0..5.
std::vector<uint32_t> Pixels(int32_t pattern);
}  // namespace PatternSymbol
