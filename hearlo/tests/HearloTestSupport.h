/*
 * Gives each test its own temporary folder holding the registry hive files, made the default
 * store, so tests never see one another's settings. SetUp also registers the onset filter, creates
 * the application key, routes shown messages into m_messages and names the application. TearDown
 * releases these and clears any audio backend, capture factory or scripted compressors a test
 * installed.
 */
#pragma once
// What the speech-input tests share: a scratch registry whose machine hive a normal user cannot
// write (writes land in the per-user overlay), an application named "HearloTest", the onset
// filter registered, and WAVEFORMATEX bytes for scripted compressors.
#include "core/classes/app/WinAppEx.h"
#include "outside/onsetfilter/testing/RegisterOnsetFilter.h"
#include "platform/base/MessageSink.h"
#include "platform/base/Registry.h"
#include "platform/media/AudioInput.h"
#include "platform/media/Devices.h"
#include "platform/media/MmSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace hearlo_test {

inline constexpr const char* kAppKey = "SOFTWARE\\Morvath Applications\\HearloTest";

inline std::vector<uint8_t> WaveFormatBytes(WORD channels, DWORD rate, WORD bits, DWORD bytesPerSec)
{
    WAVEFORMATEX f{};
    // Zero bits means a compressed format with block align 1. Otherwise the format is PCM with
    // block align channels × bits / 8; for example, 2 channels of 16 bits give 4.
    f.wFormatTag = bits ? WAVE_FORMAT_PCM : 0x55;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.nAvgBytesPerSec = bytesPerSec;
    f.nBlockAlign = static_cast<WORD>(bits ? channels * bits / 8 : 1);
    f.wBitsPerSample = bits;
    const auto* p = reinterpret_cast<const uint8_t*>(&f);
    return std::vector<uint8_t>(p, p + sizeof f);
}

class HearloFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep parallel runs and successive tests apart. remove_all
        // first clears whatever an aborted run left.
        m_dir = std::filesystem::temp_directory_path() /
                ("pellix-hearlo-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        const pellix::registry::HiveFiles files = pellix::registry::HiveFiles::InFolder(m_dir.string(), 0);
        pellix::registry::SetDefaultStore(std::make_unique<pellix::registry::RegistryStore>(files));
        ASSERT_TRUE(pellix::onsetfilter::testing::RegisterOnsetFilter());
        ASSERT_EQ(m_appKey.Create(HKEY_LOCAL_MACHINE, kAppKey), ERROR_SUCCESS);
        m_sink = std::make_unique<pellix::ScopedMessageSink>(&m_messages);
        m_app = std::make_unique<CWinAppEx>();
        m_app->m_pszAppName = "HearloTest";
    }
    void TearDown() override
    {
        // The store goes only after everything using it is gone, and the folder goes last.
        m_app.reset();
        m_sink.reset();
        m_appKey.Close();
        pellix::media::SetAudioBackend(nullptr);
        pellix::media::SetCaptureFactory({});
        pellix::media::SetScriptedCompressors({});
        pellix::registry::SetDefaultStore(nullptr);
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path m_dir;
    CRegKey m_appKey;
    pellix::ScriptedSink m_messages;
    std::unique_ptr<pellix::ScopedMessageSink> m_sink;
    std::unique_ptr<CWinAppEx> m_app;
};

} // namespace hearlo_test
