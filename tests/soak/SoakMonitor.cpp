/*
 * Tests the running game's state at the end of a frame and turns what is wrong into text.
 * RunChecks first notes whether the set of loaded scenes changed, then calls the checks in the
 * order they were added; a check hands back an empty string or one line, which is counted and, up
 * to a limit, kept. The checks remember pool sizes, samples per scene set and the save file's
 * stamp from frame to frame. CheckScope also relies on the scene key and countdown that RunChecks
 * sets before calling it.
 */
#include "SoakMonitor.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/Puzzle.h"
#include "board/PuzzleCell.h"
#include "effects/ObjectPool.h"
#include "game/RatePrompt.h"
#include "game/RecordBook.h"
#include "platform/io/Files.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/Scene.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Task.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"
#include "services/PlayerOptions.h"
#include "services/SaveData.h"

namespace {
constexpr size_t MaxFailuresKept = 20;

// Every live component of type T in every loaded scene (persistent first), active or not.
template <typename T, typename Fn>
void ForEach(Fn&& fn) {
    for (int s = 0; s < SceneManager::SceneCount(); ++s)
        for (auto& o : SceneManager::ObjectsOf(*SceneManager::SceneAt(s))) {
            if (!o || o->IsDestroyed()) continue;
            // The dynamic_cast also matches classes derived from T. fn cannot end the walk, so
            // callers that want only the first problem must return early themselves.
            for (auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) fn(*t);
        }
}

bool IsLoaded(const Scene* scene) {
    for (int s = 0; s < SceneManager::SceneCount(); ++s)
        if (SceneManager::SceneAt(s) == scene) return true;
    return false;
}

int ObjectCount() {
    int n = 0;
    for (int s = 0; s < SceneManager::SceneCount(); ++s)
        for (auto& o : SceneManager::ObjectsOf(*SceneManager::SceneAt(s)))
            if (o && !o->IsDestroyed()) ++n;
    return n;
}

// Checks the owner of a task or tween; counts the unowned.
std::string CheckOwner(const char* what, Component* owner, int& unowned) {
    // No owner is not a failure in itself: the caller compares the total with MaxUnowned after its
    // loop.
    if (!owner) {
        ++unowned;
        return "";
    }
    GameObject* o = owner->gameObject();
    if (!o || o->IsDestroyed()) return std::string("a ") + what + " outlives its destroyed object";
    if (!IsLoaded(o->scene())) return std::string("a ") + what + " of '" + o->name() + "' outlives its scene";
    return "";
}
}  // namespace

SoakMonitor::SoakMonitor() = default;
SoakMonitor::~SoakMonitor() = default;

void SoakMonitor::AddCheck(std::string name, Check check) {
    _checks.emplace_back(std::move(name), std::move(check));
}

void SoakMonitor::AddStandardChecks() {
    AddCheck("board", [this] { return CheckBoard(); });
    AddCheck("pools", [this] { return CheckPools(); });
    AddCheck("scope", [this] { return CheckScope(); });
    AddCheck("save", [this] { return CheckSave(); });
    AddCheck("temporaries", [this] { return CheckTemporaries(); });
}

void SoakMonitor::Install() {
    // The hook holds a bare this, so the monitor must outlive it or the hook must be replaced
    // first.
    Engine::SetEndOfFrameHook([this] { RunChecks(); });
}

std::string SoakMonitor::SceneKey() const {
    std::string key;
    // Names are joined in load order, so "A,B" and "B,A" count as different sets with separate
    // baselines.
    for (Scene* s : SceneManager::LoadedScenes()) key += (key.empty() ? "" : ",") + s->name();
    return key;
}

void SoakMonitor::RunChecks() {
    ++_frames;
    std::string key = SceneKey();
    if (key != _lastSceneKey) {
        _lastSceneKey = key;
        for (Scene* s : SceneManager::LoadedScenes()) _scenesSeen.insert(s->name());
        // CheckScope counts this down within the same call: 2 becomes 1 this frame and 0 at the
        // end of the next, when the sample is taken.
        _sampleInFrames = 2;  // once the new scene's Start hooks have run
    }
    for (auto& [name, check] : _checks) {
        std::string problem = check();
        if (problem.empty()) continue;
        ++_failureCount;
        // Only the texts are capped; the count goes on, and a fault that lasts adds one each frame
        // its check reports it.
        if (_failures.size() < MaxFailuresKept)
            _failures.push_back("frame " + std::to_string(Time::frameCount()) + " [" + key + "] " + name +
                                ": " + problem);
    }
}

std::string SoakMonitor::CheckBoard() {
    std::string problem;
    ForEach<Puzzle>([&](Puzzle& board) {
        // Once one board has a problem the rest are skipped, so the message names the first.
        if (!problem.empty() || !board.gameObject()->activeInHierarchy()) return;
        std::set<const PuzzlePiece*> seen;
        for (int32_t i = 0; i < board.GetCellNumTotal(); ++i) {
            const PuzzleCell* cell = board.PeekCell(i);
            const PuzzlePiece* piece = cell ? cell->Piece() : nullptr;
            if (!piece) {
                problem = "cell " + std::to_string(i) + " holds no piece";
                return;
            }
            // insert gives false for a pointer already in the set: if cells 3 and 7 share a piece,
            // the message names cell 7.
            if (!seen.insert(piece).second) {
                problem = "cell " + std::to_string(i) + " holds a piece that is also in another cell";
                return;
            }
        }
    });
    return problem;
}

std::string SoakMonitor::CheckPools() {
    std::string problem;
    // Forget pools whose component is gone (their address may be reused).
    for (auto it = _pools.begin(); it != _pools.end();) {
        // An expired token and one that reads false both mean the pool is gone. This must come
        // before the walk below, or a new pool at the same address would inherit the old sizes.
        auto alive = it->second.alive.lock();
        it = alive && *alive ? std::next(it) : _pools.erase(it);
    }
    ForEach<ObjectPool>([&](ObjectPool& pool) {
        size_t size = pool.GetObjects().size();
        if (size == 0) return;  // not made yet
        // try_emplace leaves an existing record alone, so first stays the size at which the pool
        // was first seen filled.
        auto [it, added] = _pools.try_emplace(&pool);
        PoolRecord& r = it->second;
        if (added) {
            r.alive = pool.aliveToken();
            r.first = r.largest = size;
        }
        // Placed after the record is made, so a pool met behind a failing one still gets its first
        // size on time.
        if (!problem.empty()) return;
        const std::string name = pool.gameObject()->name();
        if (size < r.largest) {
            problem = "pool '" + name + "' shrank from " + std::to_string(r.largest) + " to " +
                      std::to_string(size);
            return;
        }
        r.largest = size;
        _maxPoolSize = std::max(_maxPoolSize, static_cast<int>(size));
        // The +32 rules for small pools, the doubling above 32: a first size of 10 allows 42, one
        // of 40 allows 80.
        if (size > std::max(2 * r.first, r.first + 32)) {
            problem =
                "pool '" + name + "' grew from " + std::to_string(r.first) + " to " + std::to_string(size);
            return;
        }
        for (GameObject* o : pool.GetObjects())
            if (!o || o->IsDestroyed() || o->scene() != pool.gameObject()->scene()) {
                problem = "pool '" + name + "' holds an object that left its scene or was destroyed";
                return;
            }
    });
    return problem;
}

std::string SoakMonitor::CheckScope() {
    int unownedTasks = 0, unlinkedTweens = 0, tasks = 0, tweens = 0;
    for (int i = 0, n = Tasks::OwnerCount(); i < n; ++i) {
        Component* owner = nullptr;
        if (!Tasks::OwnerAt(i, owner)) continue;
        ++tasks;
        // Returning here also leaves the sample countdown below where it stands, so no sample is
        // taken while an owner is gone.
        if (std::string p = CheckOwner("task", owner, unownedTasks); !p.empty()) return p;
    }
    for (int i = 0, n = Tweens::LinkCount(); i < n; ++i) {
        Component* link = nullptr;
        if (!Tweens::LinkAt(i, link)) continue;
        ++tweens;
        if (std::string p = CheckOwner("tween", link, unlinkedTweens); !p.empty()) return p;
    }
    // Exactly MaxUnowned still passes; the next one fails.
    if (unownedTasks > MaxUnowned) return std::to_string(unownedTasks) + " tasks without an owner";
    if (unlinkedTweens > MaxUnowned) return std::to_string(unlinkedTweens) + " tweens without a component";

    // Zero and -1 both mean that no sample is due.
    if (_sampleInFrames > 0 && --_sampleInFrames == 0) {
        LoadSample now{ObjectCount(), tasks, tweens};
        int loads = ++_loadsOf[_lastSceneKey];
        // The first load may set up things that stay for the run; from the second on, nothing may pile up.
        if (loads == 2) _baseline[_lastSceneKey] = now;
        if (loads > 2) {
            const LoadSample& b = _baseline[_lastSceneKey];
            // Later loads are measured against the second, not the one before, so slow growth adds
            // up: with 100 objects then, 108 pass and 109 fail.
            auto over = [](int v, int base) { return v > base + SceneLoadSlack; };
            if (over(now.objects, b.objects) || over(now.tasks, b.tasks) || over(now.tweens, b.tweens)) {
                std::ostringstream out;
                out << "load " << loads << " of these scenes has " << now.objects << " objects, " << now.tasks
                    << " tasks, " << now.tweens << " tweens; the second had " << b.objects << ", " << b.tasks
                    << ", " << b.tweens;
                return out.str();
            }
        }
    }
    return "";
}

// A data file is replaced within one frame: at the end of any frame no temporary of one may be left.
std::string SoakMonitor::CheckTemporaries() {
    namespace fs = std::filesystem;
    // The old value is tested, so the first call looks, then every thirtieth after it.
    if (_temporaryLooks++ % 30 != 0) return "";  // a folder listing every frame would slow the soak down
    const fs::path folder = fs::path(SaveData::Path()).parent_path();
    // With an error code the iterator does not throw: a folder that cannot be listed ends the loop
    // and passes.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const char* target :
             {SaveData::FilePath, RatePrompt::FileName, RecordBook::FileName, PlayerOptions::FileName})
            if (Files::IsTemporaryOf(name, target) || name == std::string(target) + ".tmp")
                return "a temporary file was left behind: " + it->path().string();
    }
    return "";
}

std::string SoakMonitor::CheckSave() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string path = SaveData::Path();
    auto size = fs::file_size(path, ec);
    if (ec) return "";  // not written yet
    auto time = fs::last_write_time(path, ec);
    if (ec) return "";
    std::string stamp = std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
    if (stamp == _saveStamp) return "";
    // Stored before decoding, so a bad file is reported once per change, not every frame until the
    // next save.
    _saveStamp = stamp;
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!SaveData::Decode(bytes.str())) return "the save file " + path + " does not decode";
    return "";
}
