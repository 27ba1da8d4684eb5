#pragma once
// A sprite whose square texture is worked out from a shading function, made with Textures::Create on
// first use and found again by name until Textures::Reset (the next call then makes it again).
struct Sprite;

class ProceduralSprite {
public:
    // Colour r, g, b and alpha in 0..1 at (nx, ny), each in -1..1 across the square.
    using Shade = void (*)(float nx, float ny, float* rgba);

    // Fills `sprite` with the texture `name` (`size` texels square, shaded by `shade`, fading to nothing
    // before the square's edge so that no hard border shows) drawn `worldSize` units wide.
    static const Sprite* Get(Sprite& sprite, const char* name, int size, float worldSize, Shade shade);
};
