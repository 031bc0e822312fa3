#pragma once
// The machine's picture as its last frame end left it, shown whole: the frame the ULA drew, or
// the decoded screen with the border as the window's background. For a frame put back or run
// ahead, whose own picture did not reach the window.
void ShowWholePicture();
