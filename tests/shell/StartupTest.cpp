// Start-up: the hook's frame pacing and the start-up scene loaded once, the application object's one-time
// initialisation (saved volumes into the sound manager) and its self-removing duplicate.
#include <filesystem>

#include "ShellFixture.h"
#include "services/SimpleSoundManager.h"
#include "shell/AppDelegate.h"

namespace shelltest {
namespace {

using StartupTest = ShellTest;

// Each case runs the hook from a fresh engine with the logo scene opened first, then counts loaded
// scenes and live application objects. A hook that loads without looking would give 2 in the
// second and third cases.
TEST_F(StartupTest, HookPacesFramesAndLoadsTheStartupSceneOnce) {
    struct Case {
        const char* name;
        bool alreadyOpen;
        int hookRuns;
    } cases[] = {
        {"fresh start", false, 1},
        {"start-up scene already open", true, 1},
        {"hook run twice", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Put back to values other than the expected 1 and 60, so a case cannot pass on what the
        // hook set in the case before it.
        Time::SetVSyncCount(0);
        Time::SetTargetFrameRate(-1);
        SceneManager::LoadScene(LogoSceneSetup::Name);
        // Additive keeps the logo scene loaded beside this one, so the hook meets both.
        if (c.alreadyOpen)
            SceneManager::LoadScene(Initialize::INITIALIZE_SCENE_NAME, LoadSceneMode::Additive);
        for (int i = 0; i < c.hookRuns; ++i) Initialize::RuntimeInitializeApplication();
        Step(2);
        EXPECT_EQ(LoadedCount(Initialize::INITIALIZE_SCENE_NAME), 1);
        EXPECT_EQ(CountAlive<AppDelegate>(), 1);
        EXPECT_EQ(Time::vSyncCount(), 1);
        EXPECT_EQ(Time::targetFrameRate(), 60);
    }
}

TEST_F(StartupTest, SavedPercentagesBecomeSoundVolumes) {
    struct Case {
        const char* name;
        bool file;
        int bgm, se;
        float wantBgm, wantSe;
    } cases[] = {
        {"saved 80 and 35", true, 80, 35, 0.8f, 0.35f},
        {"saved 0 and 100", true, 0, 100, 0.0f, 1.0f},
        {"no save file", false, 0, 0, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Restart keeps the data folder, so the file saved by the previous case would otherwise be
        // read in the "no save file" case. Removing a file that does not exist is no error.
        std::filesystem::remove(SaveData::Path());
        SaveData& save = SaveData::Instance();
        save.Reset();
        if (c.file) {
            save.SetBgmVolume(c.bgm);
            save.SetSeVolume(c.se);
            ASSERT_TRUE(save.Save());
            save.Reset();  // only the file may bring the values back
        }
        // No frame is stepped after this, so the volumes must already be in the sound manager when
        // StartUp returns: a saved 35 reads as 0.35, and without a file both volumes are full.
        StartUp(LogoSceneSetup::Name);
        SimpleSoundManager* sound = SimpleSoundManager::Instance();
        ASSERT_NE(sound, nullptr);
        EXPECT_FLOAT_EQ(sound->Volume().BgmVolume(), c.wantBgm);
        EXPECT_FLOAT_EQ(sound->Volume().SeVolume(), c.wantSe);
    }
}

// Three different music volumes tell the sources apart: 10 in the file, 80 in the record in memory
// and 0.5 in the sound manager. A second read would turn the 80 into 10, and a second
// initialisation would overwrite the 0.5.
TEST_F(StartupTest, SecondApplicationObjectRemovesItselfWithoutInitialising) {
    SaveData& save = SaveData::Instance();
    save.SetBgmVolume(80);
    save.SetSeVolume(35);
    ASSERT_TRUE(save.Save());
    StartUp(LogoSceneSetup::Name);
    Step();
    // A later copy must not read the file again: change it under the running game.
    save.SetBgmVolume(10);
    save.SetSeVolume(10);
    ASSERT_TRUE(save.Save());
    save.SetBgmVolume(80);
    save.SetSeVolume(35);
    SimpleSoundManager::Instance()->Volume().SetBgmVolume(0.5f);

    GameObject::Create("AppDelegate (copy)")->AddComponent<AppDelegate>();
    Step();
    // CountAlive skips components already marked as destroyed, so one frame is enough for the copy
    // to drop out.
    EXPECT_EQ(CountAlive<AppDelegate>(), 1);
    EXPECT_EQ(save.GetBgmVolume(), 80);
    EXPECT_FLOAT_EQ(SimpleSoundManager::Instance()->Volume().BgmVolume(), 0.5f);
}

}  // namespace
}  // namespace shelltest
