#pragma once
// An RGBA image the renderer can draw. Made from pixels (generated art) or loaded from a PNG file.
// Textures live until Textures::Reset; the renderer keeps its own GPU copy per texture (draw only textures
// made here). Create with a name already taken replaces that texture's pixels in place, so sprites keep
// pointing at it; Load of a path already loaded returns the same texture.
#include <cstdint>
#include <string>
#include <vector>

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;   // 0xAARRGGBB, row 0 at the top
    void* backendHandle = nullptr;  // owned by the renderer
    uint32_t revision = 0;          // bump after editing pixels
};

class Textures {
public:
    static Texture* Create(const std::string& name, int width, int height, std::vector<uint32_t> pixels);
    static Texture* Load(const std::string& path);  // null when unreadable
    static Texture* Find(const std::string& name);
    static void Reset();
    // Bumped by Reset, so renderers drop their GPU copies of textures that no longer exist.
    static uint32_t generation();
};
