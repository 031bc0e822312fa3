#include "shell/audio_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>

namespace {

// Bytes queued toward the device (sink and pending): normally the twelve buffers queued
// ahead. Frames arrive a fraction slower or faster than the device plays them, so outside
// the band below a buffer is stretched or squeezed by a few samples; beyond the limit (a
// machine faster than real time) buffers are skipped. All well within the ring of 50.
constexpr qsizetype audioLowLevel = 8 * 441;
constexpr qsizetype audioHighLevel = 14 * 441;
constexpr qsizetype audioQueueLimit = 16 * 441;
// One sample in so many is doubled or left out: under 1 %, far below hearing.
constexpr int audioStretchSpacing = 110;
// The sink's own buffer; what does not fit waits in audioPending.
constexpr qsizetype audioSinkBytes = 12 * 441;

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

QAudioFormat WaveFormat() {
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::UInt8);
    return format;
}

} // namespace

AudioOutput::AudioOutput() {
    audioFeedTimer.setInterval(10);
    QObject::connect(&audioFeedTimer, &QTimer::timeout, [this] { FeedSink(); });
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
    QAudioFormat format = WaveFormat();
    if (!device.isFormatSupported(format)) {
        errorText = "The audio device " + device.description().toStdString() +
                    " does not support 22050 Hz mono 8-bit sound.";
        return false;
    }
    audioSink = std::make_unique<QAudioSink>(device, format);
    audioSink->setBufferSize(audioSinkBytes);
    audioDevice = audioSink->start();
    if (audioDevice == nullptr || audioSink->error() != QAudio::NoError) {
        errorText = DescribeAudioError(audioSink->error());
        Close();
        return false;
    }
    audioPending.reserve(2 * audioQueueLimit);
    audioFeedTimer.start();
    return true;
}

void AudioOutput::Write(const uint8_t* data, int length) {
    if (audioDevice == nullptr) return;
    FeedSink();
    qsizetype queued =
        audioSink->bufferSize() - audioSink->bytesFree() + qsizetype(audioPending.size());
    if (queued + length > audioQueueLimit) return;
    int adjust = queued < audioLowLevel ? 1 : queued > audioHighLevel ? -1 : 0;
    for (int i = 0; i < length; ++i) {
        bool adjusted = i % audioStretchSpacing == audioStretchSpacing - 1;
        if (adjusted && adjust < 0) continue;
        audioPending.push_back(data[i]);
        if (adjusted && adjust > 0) audioPending.push_back(data[i]);
    }
    FeedSink();
}

void AudioOutput::FeedSink() {
    if (audioDevice == nullptr || audioPending.empty()) return;
    qsizetype room = std::min<qsizetype>(audioSink->bytesFree(), audioPending.size());
    if (room <= 0) return;
    qint64 written = audioDevice->write(reinterpret_cast<const char*>(audioPending.data()), room);
    if (written > 0) audioPending.erase(audioPending.begin(), audioPending.begin() + written);
}

std::optional<int32_t> AudioOutput::QueueExcess() {
    if (audioDevice == nullptr) return {};
    qsizetype queued =
        audioSink->bufferSize() - audioSink->bytesFree() + qsizetype(audioPending.size());
    return int32_t((queued - (audioLowLevel + audioHighLevel) / 2) * 1000000 / 22050);
}

void AudioOutput::Reset() {
    if (!audioSink) return;
    audioPending.clear();
    audioSink->reset();
    audioDevice = audioSink->start();
}

void AudioOutput::Close() {
    audioFeedTimer.stop();
    audioPending.clear();
    if (!audioSink) return;
    audioSink->reset();
    audioSink.reset();
    audioDevice = nullptr;
}
