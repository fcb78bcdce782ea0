#pragma once
// What the profile tests share: a scratch folder with a registry, an application whose base,
// configuration and profile paths lie in it, a scripted message sink, an offscreen Qt
// application, and a builder for profile bytes assembled from the file's table by hand.
#include "core/classes/app/WinAppEx.h"
#include "core/classes/values/RandomizedList.h"
#include "core/tests/TestDir.h"
#include "outside/diagnose/Einstellungen.h"
#include "outside/diagnose/WortListe.h"
#include "pellix/PellixDoc.h"
#include "platform/base/File.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CProfileTestApp : public CWinAppEx {
public:
    CFileName m_base;
    CFileName m_profile;
    CFileName GetBaseDir() override { return m_base; }
    CFileName GetProfileName() override { return m_profile; }
    BOOL GetLanguageInstalled(LANGUAGES_TYPE) override { return TRUE; }
};

// Profile bytes in the archive's forms, written out by hand.
struct Bytes {
    std::string b;
    Bytes& Int(int32_t v) { return Raw(&v, 4); }
    Bytes& Byte(uint8_t v) { return Raw(&v, 1); }
    Bytes& Word(uint16_t v) { return Raw(&v, 2); }
    Bytes& Raw(const void* p, size_t n)
    {
        b.append(static_cast<const char*>(p), n);
        return *this;
    }
    Bytes& Add(const std::string& more)
    {
        b += more;
        return *this;
    }
    Bytes& Str(const std::string& s) { return Byte(static_cast<uint8_t>(s.size())).Add(s); } // short form
    Bytes& Count(uint16_t n) { return Word(n); }
    Bytes& Guid(uint8_t first)
    {
        for (int i = 0; i < 16; ++i)
            Byte(static_cast<uint8_t>(first + i));
        return *this;
    }
    Bytes& Map(const std::vector<std::pair<std::string, uint32_t>>& entries)
    {
        Count(static_cast<uint16_t>(entries.size()));
        for (const auto& [k, v] : entries)
            Str(k).Raw(&v, 4);
        return *this;
    }
    // A class seen for the first time: FFFF, schema, name length, name.
    Bytes& NewClass(const std::string& name, uint16_t schema)
    {
        return Word(0xFFFF).Word(schema).Word(static_cast<uint16_t>(name.size())).Add(name);
    }
};

// Whether f throws the platform exception E (which is then deleted, as catchers must).
template <class E, class F>
bool Throws(F&& f)
{
    try {
        f();
    } catch (E* e) {
        e->Delete();
        return true;
    }
    return false;
}

// The bytes core's own writer gives one object (classes that write no nested objects).
template <class T>
std::string ObjectBytes(T& ob)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ob.Serialize(ar);
        ar.Close();
    }
    const BYTE* data = file.GetData();
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(file.GetLength()));
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = UniqueTestDir("profile");
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "base" / "Bilder");
        std::filesystem::create_directories(m_dir / "config");
        const pellix::registry::HiveFiles files = pellix::registry::HiveFiles::InFolder(m_dir.string(), 1);
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        m_app = std::make_unique<CProfileTestApp>();
        m_app->m_pszAppName = "PellixTest";
        m_app->m_base = CString((m_dir / "base").string().c_str());
        m_app->m_profile = CString((m_dir / "Profil.pdt").string().c_str());
        m_app->m_PathConfigFiles = CString((m_dir / "config").string().c_str());
        m_app->m_nLanguageKontent = LANGUAGE_GERMAN;
        m_doc = std::make_unique<CPellixDoc>();
    }
    void TearDown() override
    {
        m_doc.reset();
        m_app.reset();
        m_sink.reset();
        pellix::registry::SetDefaultStore(nullptr);
        std::filesystem::remove_all(m_dir);
        CRandomizedListWithPosInt::SetRandFunction(nullptr);
    }
    std::filesystem::path Profile() const { return m_dir / "Profil.pdt"; }
    // Files beside the profile other than itself: the kept copies.
    std::vector<std::filesystem::path> KeptCopies() const
    {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(m_dir)) {
            const auto name = e.path().filename().string();
            if (e.path().extension() == ".pdt" && name != "Profil.pdt")
                out.push_back(e.path());
        }
        return out;
    }

    std::filesystem::path m_dir;
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    std::unique_ptr<CProfileTestApp> m_app;
    std::unique_ptr<CPellixDoc> m_doc;
};
