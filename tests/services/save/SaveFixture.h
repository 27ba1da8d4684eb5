#pragma once
// A fresh data folder per test, the shipped settings file, and a new record.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/io/DataLock.h"
#include "platform/io/Settings.h"
#include "services/SaveData.h"
#include "support/TempDir.h"

class SaveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir("lb_save_");
        ASSERT_FALSE(dir.empty());
        Application::SetPersistentDataPath(dir);
        Settings::Reset();
        Settings::LoadFile(std::string(LB_SOURCE_DIR) + "/assets/settings.json");
        ASSERT_EQ(Settings::Get("SaveKey").size(), 16u);
        ASSERT_EQ(Settings::Get("SaveIV").size(), 16u);
        SaveData::Instance().Reset();
        Log::SetCapture(true);  // the warnings of rejected files are checked where they matter, not printed
    }
    void TearDown() override {
        Log::SetCapture(false);
        SaveData::Instance().Reset();
        Settings::Reset();
        RemoveTempDir(dir);
    }

    static SaveData& Save() { return SaveData::Instance(); }
    static std::string SavePath() { return SaveData::Path(); }

    static void WriteFile(const std::string& path, std::string_view bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // What is in the data folder besides the save itself: temporaries and rejected files, by name.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            // The folder's lock file stays for good: it is no leftover.
            if (name != SaveData::FilePath && name != "openssl.in" && name != DataLock::FileName)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static void SetRecord(const SaveDataObject& r) {
        Save().SetBgmVolume(r.bgmVolume);
        Save().SetSeVolume(r.seVolume);
        Save().SetHighScore(r.highScore);
    }

    // The key and IV as the command-line cipher wants them.
    static std::string Hex(std::string_view bytes) {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (unsigned char c : bytes) {
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    }

    // The key and IV every build has used for its save files: the shipped settings must keep them.
    static constexpr const char* FileKey = "Qm7tLx2ZpR9wKs4V";
    static constexpr const char* FileIV = "Tn5eYu8cHa3PqW6d";

    // Runs the system's openssl cipher tool with that key and IV on `input`; its stdout, or nullopt when
    // it failed.
    std::optional<std::string> OpensslAes(const std::string& args, std::string_view input) const {
        std::string in = dir + "/openssl.in";
        WriteFile(in, input);
        std::string cmd = "openssl enc -aes-128-cbc -nopad -K " + Hex(FileKey) + " -iv " + Hex(FileIV) + " " +
                          args + " -in " + in + " 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return std::nullopt;
        std::string out;
        char buf[512];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        if (pclose(p) != 0) return std::nullopt;
        return out;
    }

    // The stream around a string of less than 16384 bytes, written out byte by byte rather than by the
    // code under test.
    static std::string HandMadeStream(std::string_view text) {
        EXPECT_LT(text.size(), 16384u);
        std::string s(
            "\x00"
            "\x01\x00\x00\x00"
            "\xFF\xFF\xFF\xFF"
            "\x01\x00\x00\x00"
            "\x00\x00\x00\x00"
            "\x06"
            "\x01\x00\x00\x00",
            22);
        if (text.size() < 128) {
            s += static_cast<char>(text.size());
        } else {
            s += static_cast<char>(0x80 | (text.size() & 0x7F));
            s += static_cast<char>(text.size() >> 7);
        }
        s += text;
        s += '\x0B';
        return s;
    }

    std::string dir;
};
