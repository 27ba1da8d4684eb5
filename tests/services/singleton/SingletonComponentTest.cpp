#include <gtest/gtest.h>

#include <type_traits>

#include "platform/app/Application.h"
#include "platform/audio/AudioSource.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "services/SimpleSoundManager.h"
#include "services/SimpleTouchManager.h"
#include "services/SingletonComponent.h"

namespace {

// The live object of that name in any loaded scene.
GameObject* FindObject(const char* name) {
    for (Scene* s : SceneManager::UpdateOrder())
        for (const auto& o : s->objects())
            if (o && o->name() == name && !o->IsDestroyed()) return o.get();
    return nullptr;
}

// Keeps the base creation hook, like the effect manager: ends with its scene.
class SceneLocal : public SingletonComponent<SceneLocal> {};

// A persistent manager that counts its own set-up.
class Persistent : public SingletonComponent<Persistent> {
public:
    static inline int setups = 0;
    bool setUp = false;

protected:
    void Awake() override {
        if (!AwakePersistent()) return;
        setUp = true;
        ++setups;
    }
};

class SingletonComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Persistent::setups = 0;
        // Two copies of each in one scene, built as a scene set-up builds them.
        SceneManager::Register("Pair", [](Scene&) {
            GameObject::Create("LocalA")->AddComponent<SceneLocal>();
            GameObject::Create("LocalB")->AddComponent<SceneLocal>();
            GameObject::Create("ManagerA")->AddComponent<Persistent>();
            GameObject::Create("ManagerB")->AddComponent<Persistent>();
        });
        SceneManager::Register("Other", [](Scene&) { GameObject::Create("Nothing"); });
    }
    void TearDown() override { Engine::Reset(); }

    static GameObject* Find(const char* name) { return FindObject(name); }
};

TEST_F(SingletonComponentTest, LookupIsEmptyUntilOneExistsAndNeverCreates) {
    EXPECT_EQ(SceneLocal::Instance(), nullptr);
    EXPECT_EQ(SceneLocal::Instance(), nullptr);
    SceneLocal* made = GameObject::Create("Late")->AddComponent<SceneLocal>();
    EXPECT_EQ(SceneLocal::Instance(), made);
    EXPECT_FALSE(made->IsDestroyed());
}

TEST_F(SingletonComponentTest, DuplicateInOneSceneRemovesOnlyItselfBeforeAnySetUp) {
    SceneManager::LoadScene("Pair");
    GameObject* localA = Find("LocalA");
    GameObject* localB = Find("LocalB");
    GameObject* managerA = Find("ManagerA");
    GameObject* managerB = Find("ManagerB");
    ASSERT_TRUE(localA && localB && managerA && managerB);

    EXPECT_EQ(SceneLocal::Instance(), localA->GetComponent<SceneLocal>());
    EXPECT_EQ(localB->GetComponent<SceneLocal>(), nullptr);  // its component went, the object stays
    EXPECT_FALSE(localB->IsDestroyed());

    EXPECT_EQ(Persistent::Instance(), managerA->GetComponent<Persistent>());
    EXPECT_EQ(Persistent::setups, 1);
    EXPECT_EQ(managerB->GetComponent<Persistent>(), nullptr);
    EXPECT_EQ(managerA->scene(), SceneManager::PersistentScene());
    EXPECT_NE(managerB->scene(), SceneManager::PersistentScene());  // the duplicate marked nothing
}

TEST_F(SingletonComponentTest, SceneChangeKeepsThePersistentAndFindsTheNewSceneLocal) {
    SceneManager::LoadScene("Pair");
    Persistent* manager = Persistent::Instance();
    SceneLocal* firstLocal = SceneLocal::Instance();
    ASSERT_NE(firstLocal, nullptr);

    SceneManager::LoadScene("Other");
    Engine::Frame(1.0f / 60.0f);
    EXPECT_EQ(SceneLocal::Instance(), nullptr);
    EXPECT_EQ(Persistent::Instance(), manager);

    // Loading the scene again: its new local copy takes the role; its manager copies are duplicates
    // of the one that survived.
    SceneManager::LoadScene("Pair");
    Engine::Frame(1.0f / 60.0f);
    SceneLocal* secondLocal = SceneLocal::Instance();
    ASSERT_NE(secondLocal, nullptr);
    EXPECT_EQ(secondLocal, Find("LocalA")->GetComponent<SceneLocal>());
    EXPECT_EQ(Persistent::Instance(), manager);
    EXPECT_EQ(Persistent::setups, 1);
    EXPECT_EQ(Find("ManagerB")->GetComponent<Persistent>(), nullptr);
}

// The persistent managers of this folder: a duplicate in a later scene adds nothing (the sound manager's
// channels included) and leaves its object to end with that scene.
template <typename T>
class PersistentManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Application::SetHeadless(true);
    }
    void TearDown() override { Engine::Reset(); }
};
using Managers = ::testing::Types<SimpleTouchManager, SimpleSoundManager>;
TYPED_TEST_SUITE(PersistentManagerTest, Managers);

TYPED_TEST(PersistentManagerTest, DuplicateAddsNothingAndIsNotKept) {
    const int voices =
        std::is_same_v<TypeParam, SimpleSoundManager> ? 1 + SimpleSoundManager::NUM_CHANNEL : 0;
    SceneManager::Register("Start", [](Scene&) { GameObject::Create("First")->AddComponent<TypeParam>(); });
    SceneManager::Register("Next", [](Scene&) { GameObject::Create("Second")->AddComponent<TypeParam>(); });
    SceneManager::LoadScene("Start");
    TypeParam* first = TypeParam::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->scene(), SceneManager::PersistentScene());
    EXPECT_EQ(first->gameObject()->template GetComponents<AudioSource>().size(), static_cast<size_t>(voices));

    SceneManager::LoadScene("Next");
    Engine::Frame(1.0f / 60.0f);
    GameObject* second = FindObject("Second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetComponent<TypeParam>(), nullptr);
    EXPECT_TRUE(second->template GetComponents<AudioSource>().empty());
    EXPECT_NE(second->scene(), SceneManager::PersistentScene());
    EXPECT_EQ(TypeParam::Instance(), first);
}

}  // namespace
