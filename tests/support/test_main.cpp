/*
 * Starts the test run with a listener that owns the platform object and points currentPlatform
 * back at it as each test starts, before the fixture's SetUp.
 */
#include "platform/recording_platform.h"

#include <gtest/gtest.h>

// Every core test runs against the recording platform, reset before each test.
namespace {
class RecordingPlatformEnvironment : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        recording.Clear();
        currentPlatform = &recording;
    }

  public:
    RecordingPlatform recording;
};
} // namespace

RecordingPlatform& TestPlatform() {
    // The cast is unchecked: currentPlatform must point at a RecordingPlatform.
    return static_cast<RecordingPlatform&>(*currentPlatform);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto* listener = new RecordingPlatformEnvironment;
    currentPlatform = &listener->recording;
    ::testing::UnitTest::GetInstance()->listeners().Append(listener);
    return RUN_ALL_TESTS();
}
