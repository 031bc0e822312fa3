/*
 * Passes tapped samples to a WAV writer and turns a refused write or a closed output into a single
 * onEnded call, while the file stays open until Finish.
 */
#include "shell/sound_recorder.h"

bool SoundRecorder::Start(const std::string& path, int rate, int channels, std::string& reason) {
    if (Running()) return false;
    ended = false;
    if (wav.Open(path, rate, channels, reason)) return true;
    wav.Abandon();
    return false;
}

void SoundRecorder::Take(std::span<const int16_t> samples) {
    if (Running() && !ended && !wav.Append(samples)) End();
}

void SoundRecorder::OutputClosed() {
    if (Running() && !ended) End();
}

void SoundRecorder::End() {
    // Set before the call, so later samples are ignored until Finish.
    ended = true;
    if (onEnded) onEnded();
}

bool SoundRecorder::Finish(std::string& reason) {
    if (!Running()) return false;
    ended = false;
    return wav.Finish(reason);
}
