// Small media files for the table tests: a two-object model (first object shown or hidden) and a
// short WAV, plus a headless kit in a fresh working folder.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kit/kit.h"
#include "support/temp_dir.h"

namespace zvtest {

inline std::string Le16(int v) { return {char(v & 255), char((v >> 8) & 255)}; }
inline std::string Le32(int v) { return Le16(v & 0xFFFF) + Le16((v >> 16) & 0xFFFF); }

// 50 ms of silence, mono 16-bit PCM at 8000 Hz.
inline std::string Wav() {
    const int dataBytes = 800;
    return "RIFF" + Le32(36 + dataBytes) + "WAVE" + "fmt " + Le32(16) + Le16(1) + Le16(1) + Le32(8000) +
           Le32(16000) + Le16(2) + Le16(16) + "data" + Le32(dataBytes) + std::string(dataBytes, '\0');
}

// A triangle model whose first object is visible or hidden.
inline std::string Mqo(bool firstVisible) {
    return std::string("Metasequoia Document\r\nFormat Text Ver 1.1\r\n\r\n") +
           "Material 1 {\r\n\t\"paint\" col(0.5 0.5 0.5 1.0)\r\n}\r\n"
           "Object \"hull\" {\r\n\tvisible " + (firstVisible ? "15" : "0") +
           "\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t10 0 0\r\n\t\t0 10 0\r\n\t}\r\n"
           "\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\nEof\r\n";
}

class TableKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit_ = kit::MakeKit(kit::Backends::Headless);
        ASSERT_TRUE(kit_);
        ASSERT_EQ(kit_->Init(kit::StartOptions{}), 0);
        dir_.Write("Media/Model/Hull.mqo", Mqo(true));
        dir_.Write("Media/Model/Ghost.mqo", Mqo(false));
        dir_.Write("Media/Snd/Engine.wav", Wav());
    }
    TempDir dir_;
    std::unique_ptr<kit::Kit> kit_;
};

}  // namespace zvtest
