/*
 * Keeps the textures in one registry, looked up by name, and fills them from raw pixels or an
 * image file. Load uses the path as the name and hands its converted pixels to Create, so both
 * kinds share one lookup. Growing the registry leaves the Texture pointers already handed out
 * valid; Reset ends them all.
 */
#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

namespace {
struct Registry {
    std::vector<std::unique_ptr<Texture>> textures;
    uint32_t generation = 1;
};
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

Texture* Textures::Create(const std::string& name, int width, int height, std::vector<uint32_t> pixels) {
    // One negative side empties the whole image; cast to size_t it would ask for a huge array.
    if (width < 0 || height < 0) width = height = 0;
    // A short pixel array would make the renderer read past its end.
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    Texture* t = Find(name);
    if (!t) {
        R().textures.push_back(std::make_unique<Texture>());
        t = R().textures.back().get();
        t->name = name;
    }
    t->width = width;
    t->height = height;
    t->pixels = std::move(pixels);
    // Tells a changed image from the one copied before; a new texture leaves here with revision 1.
    ++t->revision;
    return t;
}

Texture* Textures::Load(const std::string& path) {
    if (Texture* t = Find(path)) return t;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return nullptr;
    std::vector<uint32_t> px(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    SDL_LockSurface(argb);
    // Copied row by row, because a surface's pitch may be more than width * 4 bytes.
    for (int y = 0; y < argb->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            px[static_cast<size_t>(y) * static_cast<size_t>(argb->w) + static_cast<size_t>(x)] = row[x];
    }
    SDL_UnlockSurface(argb);
    int w = argb->w, h = argb->h;
    SDL_FreeSurface(argb);
    return Create(path, w, h, std::move(px));
}

Texture* Textures::Find(const std::string& name) {
    for (auto& t : R().textures)
        if (t->name == name) return t.get();
    return nullptr;
}

void Textures::Reset() {
    R().textures.clear();
    ++R().generation;
}

uint32_t Textures::generation() { return R().generation; }
