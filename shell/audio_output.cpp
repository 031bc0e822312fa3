#include "shell/audio_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>

namespace {

// The twelve buffers queued ahead and a little room for a server that takes its data in
// bursts; well within the ring of 50, so latency stays near the 240 ms queued ahead.
constexpr qsizetype audioQueueLimit = 16 * 441;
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
    audioPending.reserve(audioQueueLimit);
    audioFeedTimer.start();
    return true;
}

void AudioOutput::Write(const uint8_t* data, int length) {
    if (audioDevice == nullptr) return;
    FeedSink();
    qsizetype inSink = audioSink->bufferSize() - audioSink->bytesFree();
    if (inSink + qsizetype(audioPending.size()) + length <= audioQueueLimit)
        audioPending.insert(audioPending.end(), data, data + length);
    FeedSink();
}

void AudioOutput::FeedSink() {
    if (audioDevice == nullptr || audioPending.empty()) return;
    qsizetype room = std::min<qsizetype>(audioSink->bytesFree(), audioPending.size());
    if (room <= 0) return;
    qint64 written = audioDevice->write(reinterpret_cast<const char*>(audioPending.data()), room);
    if (written > 0) audioPending.erase(audioPending.begin(), audioPending.begin() + written);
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
