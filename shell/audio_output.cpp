#include "shell/audio_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace {

// The queue toward the device (sink and pending) when a frame comes; a frame later it holds
// that plus the frame. Enough to ride out a frame 25 ms late on a busy system, short enough
// that the sound leaves the program well within 60 ms of the machine making it.
constexpr int keptLevelMicroseconds = 30000;
// The sink's own buffer, and so the sound server's share of the queue.
constexpr int sinkBufferMicroseconds = 40000;
// Less than this queued and no frame: frames have stopped coming (a dialog, a pause, unpaced
// frames).
constexpr int starvedMicroseconds = 5000;
// More than this queued, on the average, when frames come: the device took nothing for a while
// (a server waking up or stalled). The sound fades out and frames are left out until the queue
// is back at the level kept, rather than the excess being trimmed away over minutes. The
// device takes the sound in chunks of some 10 ms, so the level seen at a frame jumps by that.
constexpr int overfullMicroseconds = keptLevelMicroseconds + 12000;
constexpr double levelSmoothing = 1.0 / 16;
// While stopped, a frame fades in once the queue holds no more than the level kept and this.
constexpr int restartMicroseconds = keptLevelMicroseconds + 10000;
constexpr int feedIntervalMilliseconds = 5;

// Qt's descriptions of its audio errors.
std::string DescribeAudioError(QAudio::Error error) {
    switch (error) {
    case QAudio::OpenError: return "An error occurred opening the audio device.";
    case QAudio::IOError: return "An error occurred during read/write of audio device.";
    case QAudio::UnderrunError:
        return "Audio data is not being fed to the audio device at a fast enough rate.";
    case QAudio::FatalError:
        return "A non-recoverable error has occurred, the audio device is not usable at this "
               "time.";
    case QAudio::NoError: break;
    }
    return "The audio device could not be started.";
}

QAudioFormat WaveFormat(int rate, int channels) {
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// 48 000 Hz unless the device runs at 44 100 Hz: the server then resamples nothing. The
// channels wanted where the device takes them, else mono.
std::optional<QAudioFormat> ChooseFormat(const QAudioDevice& device, int channels) {
    std::vector<int> rates = {48000, 44100};
    if (device.preferredFormat().sampleRate() == 44100) std::swap(rates[0], rates[1]);
    for (int tried : {channels, 1})
        for (int rate : rates)
            if (device.isFormatSupported(WaveFormat(rate, tried))) return WaveFormat(rate, tried);
    return {};
}

qsizetype SamplesIn(int microseconds, int rate) {
    return qsizetype(int64_t(microseconds) * rate / 1000000);
}

} // namespace

OutputVolume outputVolume;

AudioOutput::AudioOutput() {
    audioFeedTimer.setInterval(feedIntervalMilliseconds);
    QObject::connect(&audioFeedTimer, &QTimer::timeout, [this] { Feed(); });
}

AudioOutput::~AudioOutput() {
    Close();
}

bool AudioOutput::Open(std::string& errorText) {
    Close();
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        errorText = "No audio output device is available.";
        return false;
    }
    std::optional<QAudioFormat> format = ChooseFormat(device, ChannelsOf(stereoMode));
    if (!format) {
        errorText = "The audio device " + device.description().toStdString() +
                    " does not support 48000 Hz or 44100 Hz mono 16-bit sound.";
        return false;
    }
    const int rate = format->sampleRate();
    channels = format->channelCount();
    channelsAsked = ChannelsOf(stereoMode);
    audioSink = std::make_unique<QAudioSink>(device, *format);
    audioSink->setBufferSize(SamplesIn(sinkBufferMicroseconds, rate) * FrameBytes());
    audioDevice = audioSink->start();
    if (audioDevice == nullptr || audioSink->error() != QAudio::NoError) {
        errorText = DescribeAudioError(audioSink->error());
        audioSink.reset();
        audioDevice = nullptr;
        return false;
    }
    stage = std::make_unique<AudioStage>(rate, channels);
    stage->SetStereoMode(stereoMode);
    stage->SetVolume(outputVolume.volume, outputVolume.muted);
    audioPending.clear();
    audioPending.reserve(size_t(SamplesIn(4 * overfullMicroseconds, rate) * channels));
    lastWritten = {};
    levelAtFrame.reset();
    Feed();
    audioFeedTimer.start();
    return true;
}

bool AudioOutput::SetStereoMode(StereoMode mode) {
    stereoMode = mode;
    if (audioDevice == nullptr) return true;
    // Between the two stereo orders the device stays as it opened: with two channels, or with
    // one where it took no more.
    if (ChannelsOf(mode) != channelsAsked) return false;
    stage->SetStereoMode(mode);
    return true;
}

qsizetype AudioOutput::FrameBytes() const {
    return qsizetype(sizeof(int16_t)) * channels;
}

qsizetype AudioOutput::PendingSamples() const {
    return qsizetype(audioPending.size()) / channels;
}

qsizetype AudioOutput::QueuedSamples() const {
    if (audioDevice == nullptr) return 0;
    return (audioSink->bufferSize() - audioSink->bytesFree()) / FrameBytes() + PendingSamples();
}

int64_t AudioOutput::PendingMicroseconds() const {
    return audioDevice == nullptr ? 0 : int64_t(PendingSamples()) * 1000000 / SampleRate();
}

int64_t AudioOutput::QueuedMicroseconds() const {
    return audioDevice == nullptr ? 0 : int64_t(QueuedSamples()) * 1000000 / SampleRate();
}

int AudioOutput::SampleRate() const {
    return stage ? stage->Rate() : 0;
}

std::optional<int32_t> AudioOutput::QueueExcess() const {
    if (audioDevice == nullptr || !levelAtFrame || stage->Interrupted()) return {};
    const qsizetype kept = SamplesIn(keptLevelMicroseconds, stage->Rate());
    return int32_t(int64_t(*levelAtFrame - kept) * 1000000 / stage->Rate());
}

void AudioOutput::PlayFrame(const FrameSound& sound) {
    if (audioDevice == nullptr) return;
    Feed();
    const int rate = stage->Rate();
    const qsizetype level = QueuedSamples();
    if (!stage->Interrupted()) {
        averageLevel += (double(level) - averageLevel) * levelSmoothing;
        if (averageLevel > double(SamplesIn(overfullMicroseconds, rate)) &&
            level > SamplesIn(restartMicroseconds, rate))
            Interrupt();
    }
    if (stage->Interrupted()) {
        if (QueuedSamples() > SamplesIn(restartMicroseconds, rate)) return;
        averageLevel = double(QueuedSamples());
    }
    levelAtFrame = QueuedSamples();
    stage->SetVolume(outputVolume.volume, outputVolume.muted);
    stage->AddFrame(sound, audioPending);
    Feed();
}

void AudioOutput::Interrupt() {
    audioPending.clear();
    stage->Interrupt(std::span(lastWritten).first(size_t(channels)), audioPending);
    levelAtFrame.reset();
}

void AudioOutput::Feed() {
    if (audioDevice == nullptr) return;
    const int rate = stage->Rate();
    if (!stage->Interrupted() && QueuedSamples() < SamplesIn(starvedMicroseconds, rate))
        Interrupt();
    // While no frames come the device plays silence, so that it never runs dry and the next
    // frame starts at the level kept.
    if (stage->Interrupted()) {
        const qsizetype missing = SamplesIn(keptLevelMicroseconds, rate) - QueuedSamples();
        if (missing > 0)
            audioPending.insert(audioPending.end(), size_t(missing * channels), int16_t(0));
    }
    MoveToSink();
}

// Whole sample periods only, so that the channels stay in step.
void AudioOutput::MoveToSink() {
    if (audioPending.empty()) return;
    const qsizetype room =
        std::min<qsizetype>(audioSink->bytesFree() / FrameBytes(), PendingSamples());
    if (room <= 0) return;
    const qint64 periods = audioDevice->write(reinterpret_cast<const char*>(audioPending.data()),
                                              room * FrameBytes()) /
                           FrameBytes();
    if (periods <= 0) return;
    const auto written = audioPending.begin() + periods * channels;
    if (tap) tap->Take({audioPending.data(), size_t(periods * channels)});
    std::copy(written - channels, written, lastWritten.begin());
    audioPending.erase(audioPending.begin(), written);
}

void AudioOutput::Reset() {
    if (audioDevice == nullptr) return;
    Interrupt();
    Feed();
}

void AudioOutput::Close() {
    audioFeedTimer.stop();
    if (audioDevice != nullptr) {
        if (!stage->Interrupted()) Interrupt();
        // The fade has to reach the device before it stops; the silence behind it need not.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!audioPending.empty() && std::chrono::steady_clock::now() < giveUp) {
            MoveToSink();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const auto played =
            std::chrono::steady_clock::now() + std::chrono::microseconds(QueuedMicroseconds());
        std::this_thread::sleep_until(std::min(played, giveUp));
    }
    if (SoundTap* ending = std::exchange(tap, nullptr)) ending->OutputClosed();
    audioPending.clear();
    if (!audioSink) return;
    audioSink->reset();
    audioSink.reset();
    audioDevice = nullptr;
    stage.reset();
}
