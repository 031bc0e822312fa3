/*
 * Walks a loaded recording with cursors over its snapshots, blocks and frames, each call to Next()
 * handing the caller one thing to do. Playing a frame sets its fetch target and inputs; TakeInput
 * then uses up the inputs, and EndFrame checks that none is left. Steps point into the file held
 * here, so they must not outlive this object.
 */
#include "automation/rzx_playback.h"

RzxPlayback::RzxPlayback(RzxFile played) : file(std::move(played)) {
    for (const RzxRecording& block : file.recordings)
        frameCount += block.frames.size();
}

RzxPlayback::Step RzxPlayback::Next() {
    for (;;) {
        // A snapshot comes before the recording block it is stored ahead of; several in a row
        // are loaded in turn, and those after the last block at the end.
        if (nextSnapshot < file.snapshots.size() &&
            file.snapshots[nextSnapshot].recordingsBefore <= recording)
            return {Step::Kind::loadSnapshot, &file.snapshots[nextSnapshot++], nullptr};
        // A default Step is of kind finished, and no cursor moves, so further calls give the same
        // answer.
        if (recording == file.recordings.size()) return {};
        const RzxRecording& block = file.recordings[recording];
        if (!recordingStarted) {
            recordingStarted = true;
            return {Step::Kind::startRecording, nullptr, &block};
        }
        if (frame < block.frames.size()) {
            fetchTarget = block.frames[frame].fetchCount;
            inputs = block.Inputs(frame);
            inputAt = 0;
            ++frame;
            return {Step::Kind::playFrame, nullptr, &block};
        }
        // The loop goes round again, so snapshots due before the next block are returned ahead of
        // its start.
        ++recording;
        frame = 0;
        recordingStarted = false;
    }
}

bool RzxPlayback::EndFrame(std::string& problem) {
    // TakeInput stops at the end of inputs, so this cannot wrap below zero.
    const size_t unread = inputs.size() - inputAt;
    if (unread == 0) {
        // Only frames that fit are counted: if the fifth fails after four good ones, FrameNumber()
        // still gives 5 for the message.
        ++framesPlayed;
        return true;
    }
    problem = "the frame ended with " + std::to_string(unread) + " of its " +
              std::to_string(inputs.size()) + " port reads unused";
    return false;
}

std::string RzxPlayback::StatusText() const {
    return "Playback: frame " + std::to_string(FrameNumber()) + " of " + std::to_string(frameCount);
}

std::string RzxPlayback::StoppedMessage(const std::string& what) const {
    return "The recording does not fit the machine at frame " + std::to_string(FrameNumber()) +
           " of " + std::to_string(frameCount) + ": " + what +
           ". Playback has stopped; the machine runs on from there.";
}

std::string RzxPlayback::Overrun() const {
    return "the program read more ports than the " + std::to_string(inputs.size()) +
           " the frame holds";
}
