#pragma once
// RZX input recordings on the running machine. Playback loads a recording's snapshots in turn
// and runs each recorded frame for exactly its opcode fetches, its port reads answered from the
// recording; a run that stops fitting ends playback with a message naming the frame, and the
// machine runs on live from there. Recording keeps, from an embedded snapshot of the machine
// on, each frame's fetches and port reads, with bookmarks to roll back to.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The whole file is read first: a malformed one, or one whose first snapshot does not load, is
// refused with a message and changes nothing. Otherwise playback begins.
bool OpenInputRecording(const std::string& path);
// The same for a file already read; path names it in messages.
bool OpenInputRecordingFromBytes(std::span<const uint8_t> bytes, const std::string& path);
bool InputPlaybackRunning();
// Playback ends; the machine runs on live from where it is.
void StopInputPlayback();
// "Playback: frame n of m", or empty when nothing plays.
std::string InputPlaybackStatusText();

// From the machine as it is now; false with a message when its snapshot cannot be taken.
bool StartInputRecording();
bool InputRecordingRunning();
// Ends the recording and writes it, compressed, through the atomic writer. On failure a message
// says why and the recording goes on, so that it can be saved elsewhere.
bool SaveInputRecording(const std::string& path);
// Ends the recording without a file.
void DiscardInputRecording();
// The machine was replaced from outside (a file opened, a reset): a recording being made goes on
// from a snapshot of the new machine, as from a bookmark.
void FollowMachineReplaced();
// A rollback point at the machine as it is now: its number, from 1.
size_t InsertInputBookmark();
// The machine back as it was at the last bookmark (or the start), recording on from there:
// the bookmark's number, 0 for the start.
size_t RollBackInputRecording();

// For a run that stops at an address: while a recording is made or played, its frames are cut
// short before an instruction there (and not ended), as the run's own frames are.
void StopInputFramesAt(std::optional<uint16_t> address);
