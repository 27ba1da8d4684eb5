#pragma once
// A material: the main colour plus named colour properties (e.g. "_BottomColor" for a vertical gradient).
// Each renderer owns its own instance, so tinting one object never tints another.
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Math.h"

struct Texture;

class Material {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Texture* mainTexture = nullptr;

    void SetColor(const std::string& name, Color c) {
        if (name == "_Color") {
            color = c;
            return;
        }
        for (auto& p : _colors)
            if (p.first == name) {
                p.second = c;
                return;
            }
        _colors.emplace_back(name, c);
    }
    Color GetColor(const std::string& name) const {
        if (name == "_Color") return color;
        for (auto& p : _colors)
            if (p.first == name) return p.second;
        return Color{0, 0, 0, 0};
    }
    bool HasColor(const std::string& name) const {
        if (name == "_Color") return true;
        for (auto& p : _colors)
            if (p.first == name) return true;
        return false;
    }

private:
    std::vector<std::pair<std::string, Color>> _colors;
};
