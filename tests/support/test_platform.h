#pragma once
#include "platform/recording_platform.h"

// The recording platform that test_main installs and clears before each test.
RecordingPlatform& TestPlatform();
