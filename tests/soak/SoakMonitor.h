#pragma once
// Checks that must hold at the end of every frame of a long run, whatever the player does. Install it
// before the run (it takes the engine's end-of-frame hook); every check returns "" when all is well or a
// line saying what is wrong. New scenes add their own checks with AddCheck.
//
// Standard checks:
//   board   every cell of every active board holds exactly one piece, and no piece sits in two cells
//   pools   an object pool never shrinks, stays within twice its first size (+32), and keeps its
//           objects in its own scene
//   scope   every running task and tween belongs to a live component of a loaded scene; unowned ones
//           stay few; each time the same set of scenes is freshly loaded, the numbers of objects, tasks
//           and tweens are no higher than at its second load (nothing piles up round after round)
//   save    the save file, whenever it changes, decodes
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ObjectPool;

class SoakMonitor {
public:
    using Check = std::function<std::string()>;

    SoakMonitor();
    ~SoakMonitor();
    SoakMonitor(const SoakMonitor&) = delete;
    SoakMonitor& operator=(const SoakMonitor&) = delete;

    void AddCheck(std::string name, Check check);
    void AddStandardChecks();
    // Takes the engine's end-of-frame hook (call from an AppRunner start hook, once the engine is up).
    void Install();
    // Runs every check once (the hook calls this).
    void RunChecks();

    int frames() const { return _frames; }
    int failureCount() const { return _failureCount; }
    // The first failures, "frame N [scene, ...] check: message".
    const std::vector<std::string>& failures() const { return _failures; }
    const std::set<std::string>& scenesSeen() const { return _scenesSeen; }
    // Largest count each check has seen (diagnostics for the report).
    int maxPoolSize() const { return _maxPoolSize; }

    static constexpr int MaxUnowned = 32;
    static constexpr int SceneLoadSlack = 8;

private:
    struct PoolRecord {
        std::weak_ptr<bool> alive;
        size_t first = 0;
        size_t largest = 0;
    };
    struct LoadSample {
        int objects = 0, tasks = 0, tweens = 0;
    };

    std::string CheckBoard();
    std::string CheckPools();
    std::string CheckScope();
    std::string CheckSave();
    std::string CheckTemporaries();
    std::string SceneKey() const;

    std::vector<std::pair<std::string, Check>> _checks;
    int _frames = 0;
    int _failureCount = 0;
    std::vector<std::string> _failures;
    std::set<std::string> _scenesSeen;

    std::map<const ObjectPool*, PoolRecord> _pools;
    int _maxPoolSize = 0;

    std::string _lastSceneKey;
    int _sampleInFrames = -1;
    std::map<std::string, int> _loadsOf;
    std::map<std::string, LoadSample> _baseline;

    std::string _saveStamp;
    int _temporaryLooks = 0;
};
