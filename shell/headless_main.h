#pragma once
// `mirelt --headless`: the run with no window, no sound device and no display connection. No
// QGuiApplication is made on this path, so it needs no X server and no DISPLAY.
#include <string>
#include <vector>

// The arguments after the program's name; returns the exit status.
int RunHeadlessCommand(int argc, char** argv, const std::vector<std::string>& arguments);
