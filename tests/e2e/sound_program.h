#pragma once
// The real program beside a private sound server: one server for the whole suite, started
// before its first test, and the Qt core application its recorder processes need.
#include "real_program.h"
#include "support/private_sound_server.h"

#include <QCoreApplication>

#include <memory>

namespace e2e {

class SoundProgramTest : public RealProgramTest {
  protected:
    static void SetUpTestSuite() { StartSoundServer(1); }
    // A suite that wants a sink of more channels calls this from its own SetUpTestSuite.
    static void StartSoundServer(int channels) {
        soundServer = std::make_unique<PrivateSoundServer>(channels);
        static int argc = 1;
        static char name[] = "e2e_sound_test";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }
    static void TearDownTestSuite() { soundServer.reset(); }

    inline static std::unique_ptr<PrivateSoundServer> soundServer;
};

} // namespace e2e
