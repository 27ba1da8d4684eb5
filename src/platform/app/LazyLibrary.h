#pragma once
// A shared library opened at its first use rather than when the program starts. SDL_ttf, SDL_image and
// fontconfig bring FreeType, HarfBuzz, GLib and the image codecs with them, some 2 MB of pages in every
// process that links them; a headless run that draws nothing never calls them, so it never maps them.
class LazyLibrary {
public:
    explicit constexpr LazyLibrary(const char* soname) : _soname(soname) {}
    // The address of `name`, opening the library if it is not open yet; null when either is missing (the
    // reason is logged once per library).
    void* Symbol(const char* name);
    // True once the library was opened: calls that only ask about or undo earlier use (TTF_WasInit,
    // TTF_Quit) answer without opening it.
    bool isOpen() const { return _handle != nullptr; }

private:
    const char* _soname;
    void* _handle = nullptr;
    bool _tried = false;
};
