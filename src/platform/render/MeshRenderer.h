#pragma once
// Draws a unit mesh (cube or quad, 1 x 1 x 1 centred on the object) with the object's transform, in the
// material's colour with simple flat lighting (cubes optionally bevelled, below). A quad whose material has
// "_BottomColor" is drawn as a vertical gradient from "_BottomColor" at the bottom to the main colour at the
// top.
#include "platform/objects/Component.h"
#include "platform/render/Material.h"

enum class MeshShape { Cube, Quad };

class MeshRenderer : public Component {
public:
    MeshShape mesh = MeshShape::Cube;
    bool lit = true;       // flat lighting by face normal
    int sortingOrder = 0;  // ties in depth broken by this
    // Cubes only: the width of a bevel round every face, as a fraction of the face (0: plain faces). Each
    // face is drawn as an inner square and four strips whose normals lean outwards, so the light picks out
    // the rims; with `shine` > 0 a band across the upper inner face is that much closer to white.
    float bevel = 0.0f;
    float shine = 0.0f;
    Material* material() { return &_material; }
    const Material& sharedMaterial() const { return _material; }

private:
    Material _material;
};
