/*
 * Checks a pool that makes copies of a prefab, hands them out active and takes them back by
 * deactivating them. The fixture puts the pool on an owner object, which also serves as the parent
 * of the copies. CreatePool comes first in each test, then Rent and Return; Return is static and
 * names no pool, so a returned object is found again by the pool that made it.
 */
#include <gtest/gtest.h>

#include "effects/ObjectPool.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"

namespace {

class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        owner = GameObject::Create("Owner");
        pool = owner->AddComponent<ObjectPool>();
    }
    void TearDown() override { Engine::Reset(); }

    // The position is a marker: a copy found at (1, 2, 3) shows that the build function ran on it.
    static Prefab Marked(const char* name) {
        return Prefab{name, [](GameObject& root) {
                          root.transform()->SetLocalPosition(Vector3{1.0f, 2.0f, 3.0f});
                      }};
    }

    GameObject* owner = nullptr;
    ObjectPool* pool = nullptr;
};

TEST_F(ObjectPoolTest, MakesInactiveCopiesUnderParentAndGrowsByOnePerRentWhenExhausted) {
    pool->CreatePool(Marked("Fx"), owner->transform(), 2);
    ASSERT_EQ(pool->GetObjects().size(), 2u);
    for (GameObject* o : pool->GetObjects()) {
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(o->transform()->parent(), owner->transform());
        EXPECT_EQ(o->transform()->localPosition(), (Vector3{1.0f, 2.0f, 3.0f}));  // the template ran
    }

    GameObject* a = pool->Rent();
    GameObject* b = pool->Rent();
    EXPECT_EQ(pool->GetObjects().size(), 2u);
    // Both prepared copies are out, so this call has to make a third, which goes to the end of the
    // list.
    GameObject* c = pool->Rent();
    ASSERT_EQ(pool->GetObjects().size(), 3u);
    EXPECT_EQ(pool->GetObjects()[2], c);

    // Copies are numbered from 1, and one made on demand continues the count.
    const char* names[] = {"Fx1", "Fx2", "Fx3"};
    GameObject* rented[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rented[i]->name(), names[i]);
        EXPECT_TRUE(rented[i]->activeSelf());
        EXPECT_EQ(rented[i]->transform()->parent(), owner->transform());
    }
}

TEST_F(ObjectPoolTest, RentHandsOutTheLowestFreeObjectFirst) {
    pool->CreatePool(Marked("P"), owner->transform(), 3);
    GameObject* first = pool->Rent();
    GameObject* second = pool->Rent();
    pool->Rent();

    // Returned in the opposite order to renting: a pool that reused objects in order of return
    // would give out second before first.
    ObjectPool::Return(second);
    ObjectPool::Return(first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(pool->Rent(), first);
    EXPECT_EQ(pool->Rent(), second);
    EXPECT_EQ(pool->GetObjects().size(), 3u);
}

TEST_F(ObjectPoolTest, ReturnIgnoresNullAndDoesNotCareWhichPoolAnObjectCameFrom) {
    pool->CreatePool(Marked("A"), owner->transform(), 1);
    auto* other = owner->AddComponent<ObjectPool>();
    other->CreatePool(Marked("B"), owner->transform(), 1);

    ObjectPool::Return(nullptr);  // must not crash

    GameObject* fromA = pool->Rent();
    // Returned "through" the other pool's owner: it is simply deactivated, and its own pool re-uses it.
    ObjectPool::Return(fromA);
    EXPECT_FALSE(fromA->activeSelf());
    EXPECT_EQ(other->GetObjects().size(), 1u);
    // This pool holds one object, so getting the same pointer back shows reuse and not growth.
    EXPECT_EQ(pool->Rent(), fromA);
}

TEST_F(ObjectPoolTest, EmptyPoolMakesItsFirstCopyOnRent) {
    pool->CreatePool(Marked("Pop"), owner->transform(), 0);
    EXPECT_TRUE(pool->GetObjects().empty());
    GameObject* o = pool->Rent();
    ASSERT_NE(o, nullptr);
    // Numbering starts at 1 even when the first copy is made by Rent.
    EXPECT_EQ(o->name(), "Pop1");
    EXPECT_TRUE(o->activeSelf());
}

}  // namespace
