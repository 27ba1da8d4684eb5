#include "platform/objects/PassList.h"

#include <algorithm>

#include "platform/objects/Component.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/Scene.h"

namespace {
// Start is 1, Update 2 and LateUpdate 4, so a component in Start and LateUpdate holds 5.
constexpr uint8_t Bit(PassList::Pass pass) { return static_cast<uint8_t>(1u << static_cast<int>(pass)); }
}  // namespace

// The three lists, made before anything runs (constant initialisation), so a look needs no guard: they are
// asked for several times a frame.
struct PassListStore {
    PassList lists[PassList::PassCount] = {PassList(PassList::Pass::Start), PassList(PassList::Pass::Update),
                                           PassList(PassList::Pass::LateUpdate)};
};
namespace {
LB_PASS_LIST_CONSTINIT PassListStore g_lists{};
}  // namespace

PassList& PassList::Of(Pass pass) { return g_lists.lists[static_cast<int>(pass)]; }

PassList::Entry PassList::EntryOf(Component* c) {
    const GameObject* o = c->_gameObject;
    return Entry{o->scene()->handle(), o->_order, c->_order, c};
}

bool PassList::Before(const Entry& a, const Entry& b) {
    if (a.scene != b.scene) return a.scene < b.scene;
    if (a.object != b.object) return a.object < b.object;
    return a.component < b.component;
}

// Works even when `e` itself is gone. If objects 4, 7 and 9 are listed and 7 leaves during its own
// visit, the result is index 1, where 9 now stands.
size_t PassList::UpperBound(const Entry& e) const {
    return static_cast<size_t>(std::upper_bound(_entries.begin(), _entries.end(), e, Before) -
                               _entries.begin());
}

void PassList::Insert(Component* c) {
    const Entry e = EntryOf(c);
    // Most members join at the end (new objects, new components); the search is for pooled objects
    // switched back on.
    auto at = _entries.empty() || Before(_entries.back(), e)
                  ? _entries.end()
                  : std::upper_bound(_entries.begin(), _entries.end(), e, Before);
    _entries.insert(at, e);
    c->_passes |= Bit(_pass);
    ++_version;
}

void PassList::Remove(Component* c) {
    if (!(c->_passes & Bit(_pass))) return;
    c->_passes &= static_cast<uint8_t>(~Bit(_pass));
    const Entry e = EntryOf(c);
    auto it = std::lower_bound(_entries.begin(), _entries.end(), e, Before);
    if (it == _entries.end() || it->c != c)  // its place is always where its key says; look everywhere anyway
        it = std::find_if(_entries.begin(), _entries.end(), [c](const Entry& x) { return x.c == c; });
    if (it != _entries.end()) _entries.erase(it);
    ++_version;
}

void PassList::Join(Component* c) {
    const GameObject* o = c->_gameObject;
    if (!o || !o->activeInHierarchy() || !c->_enabled) return;
    // Indexed by Pass, so the order must match the enum. A component that has started and is
    // switched on again skips the Start list.
    const bool wants[PassCount] = {!c->_started, !c->_noUpdate, !c->_noLateUpdate};
    for (int p = 0; p < PassCount; ++p) {
        PassList& list = Of(static_cast<Pass>(p));
        if (wants[p] && !(c->_passes & Bit(list._pass))) list.Insert(c);
    }
}

void PassList::Leave(Component* c) {
    if (!c->_passes) return;
    for (int p = 0; p < PassCount; ++p) Of(static_cast<Pass>(p)).Remove(c);
}

void PassList::ClearAll() {
    for (int p = 0; p < PassCount; ++p) {
        PassList& list = Of(static_cast<Pass>(p));
        list._entries.clear();  // what was in them is gone already
        ++list._version;
    }
}

void PassList::DropObjects(const std::function<bool(GameObject*)>& dying) {
    for (int p = 0; p < PassCount; ++p) {
        PassList& list = Of(static_cast<Pass>(p));
        const size_t before = list._entries.size();
        std::erase_if(list._entries, [&](const Entry& e) {
            if (!dying(e.c->_gameObject)) return false;
            // Clears the bits of all passes at once. The later lists still drop their entries,
            // because they pick by object and not by bit.
            e.c->_passes = 0;
            return true;
        });
        if (list._entries.size() != before) ++list._version;
    }
}
