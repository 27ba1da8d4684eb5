#pragma once
// A loaded scene: its name and the objects that belong to it, in creation order.
#include <memory>
#include <string>
#include <vector>

class GameObject;

class Scene {
public:
    explicit Scene(std::string name, int handle) : _name(std::move(name)), _handle(handle) {}
    const std::string& name() const { return _name; }
    int handle() const { return _handle; }
    bool isLoaded() const { return _loaded; }
    bool IsValid() const { return _handle != 0; }
    // Every object of the scene (roots and children), creation order; null slots are moved-out objects.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return _objects; }
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class SceneManager;
    friend class GameObject;
    friend class Engine;
    std::string _name;
    int _handle;
    bool _loaded = true;
    bool _holes = false;  // a slot of _objects was emptied
    std::vector<std::unique_ptr<GameObject>> _objects;
};
