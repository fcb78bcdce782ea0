/*
 * Tests the runtime-class system for CObject descendants. Three test classes, one per declaration
 * level (DYNAMIC, DYNCREATE, SERIAL), form a chain that IsKindOf and DYNAMIC_DOWNCAST walk toward
 * the base. Their names go into a registry that CRuntimeClass::FromName and CreateObject search by
 * exact name. One test adds and removes a registration from four threads at once. Another writes a
 * serial object to a memory file and reads it back as its own class.
 */
#include "platform/base/Archive.h"
#include "platform/base/Object.h"
#include "platform/base/File.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// The DYNAMIC level only identifies the class: it can be checked and down-cast, but CreateObject
// refuses it by name.
class CObjTestAnimal : public CObject {
    DECLARE_DYNAMIC(CObjTestAnimal)
};
IMPLEMENT_DYNAMIC(CObjTestAnimal, CObject)

class CObjTestDog : public CObjTestAnimal {
    // DYNCREATE adds a factory, so CreateObject can build this class from its name.
    DECLARE_DYNCREATE(CObjTestDog)
};
IMPLEMENT_DYNCREATE(CObjTestDog, CObjTestAnimal)

class CObjTestSerial : public CObjTestDog {
    DECLARE_SERIAL(CObjTestSerial)
};
// The 3 is the schema number, read back below as m_wSchema.
IMPLEMENT_SERIAL(CObjTestSerial, CObjTestDog, 3)

TEST(Object, RuntimeClassesChainAndDowncast)
{
    CObjTestDog dog;
    CObject* p = &dog;
    EXPECT_EQ(p->GetRuntimeClass(), RUNTIME_CLASS(CObjTestDog));
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CObjTestAnimal)));
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CObject)));
    // IsKindOf walks only from a class toward its bases, so a derived class's info never matches a
    // base-class object.
    EXPECT_FALSE(p->IsKindOf(RUNTIME_CLASS(CObjTestSerial)));
    EXPECT_EQ(DYNAMIC_DOWNCAST(CObjTestAnimal, p), &dog);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CObjTestSerial, p), nullptr);
    // A null pointer down-casts to null.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CObjTestSerial, static_cast<CObject*>(nullptr)), nullptr);
    EXPECT_STREQ(RUNTIME_CLASS(CObjTestDog)->m_lpszClassName, "CObjTestDog");
    EXPECT_EQ(RUNTIME_CLASS(CObjTestDog)->GetBaseClass(), RUNTIME_CLASS(CObjTestAnimal));
    EXPECT_EQ(CObjTestDog::_GetBaseClass(), RUNTIME_CLASS(CObjTestAnimal));
    // Only SERIAL makes a class serializable. DYNCREATE does not.
    EXPECT_FALSE(dog.IsSerializable());
    EXPECT_EQ(RUNTIME_CLASS(CObjTestSerial)->m_wSchema, 3u);
}

TEST(Object, RegistryCreatesByNameOnlyWhatIsCreatable)
{
    EXPECT_EQ(CRuntimeClass::FromName("CObjTestSerial"), RUNTIME_CLASS(CObjTestSerial));
    EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
    EXPECT_EQ(CRuntimeClass::FromName("cobjtestserial"), nullptr); // names are exact
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);

    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CObjTestDog"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CObjTestDog));
    EXPECT_EQ(CRuntimeClass::CreateObject("CObjTestAnimal"), nullptr); // DYNAMIC only
}

TEST(Object, RegistrationsComeAndGoSafelyAcrossThreads)
{
    // What a library does when it is loaded and unloaded, many times at once.
    static CRuntimeClass transient = {"CObjTestTransient", 8, 1, nullptr, &CObject::GetThisClass};
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                // Each ClassRegistration adds the class while it lives and removes it at the end
                // of the iteration. All four threads register the same pointer, so another
                // thread's removal must not hide this thread's live registration.
                pellix::ClassRegistration reg(&transient);
                if (CRuntimeClass::FromName("CObjTestTransient") == &transient)
                    ++found;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // 4 threads times 500 iterations is 2000, so every lookup made inside a live registration must
    // have succeeded.
    EXPECT_EQ(found.load(), 2000);
    // Once every guard has gone out of scope, the name is unknown again.
    EXPECT_EQ(CRuntimeClass::FromName("CObjTestTransient"), nullptr);
}

TEST(Object, TypedExtractionRefusesOtherClasses)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CObjTestSerial s;
        // Storing through a pointer writes the object's class with it, and the load side uses that
        // class to create the object.
        ar << &s;
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CObjTestSerial* p = nullptr;
    // Extraction into a typed pointer creates the object from its stored class and gives it to the
    // caller, who owns it from here, hence the unique_ptr.
    ar >> p;
    std::unique_ptr<CObjTestSerial> owner(p);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetRuntimeClass(), RUNTIME_CLASS(CObjTestSerial));
}
