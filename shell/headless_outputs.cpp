/*
 * Turns a run's picture into a PNG file and its sound into a WAV file. A PNG is encoded wholly in
 * memory and then written in one go. Sound passes frame by frame through the stage into a reused
 * sample buffer and on to the WAV writer, between StartWav and FinishWav.
 */
#include "shell/headless_outputs.h"

#include "platform/atomic_file.h"

#include <QBuffer>

QImage ImageFromPicture(const RgbPicture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x) {
            // Red sits in the lowest byte: 0x0000FF becomes qRgb(255, 0, 0).
            const uint32_t colour = picture.colours[size_t(y) * size_t(picture.width) + size_t(x)];
            line[x] =
                qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
        }
    }
    return image;
}

bool QtHeadlessOutputs::WritePng(const std::string& path, const RgbPicture& picture,
                                 std::string& reason) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!ImageFromPicture(picture).save(&buffer, "PNG")) {
        reason = "the picture could not be encoded";
        return false;
    }
    return WriteFileAtomically(path, std::vector<uint8_t>(png.begin(), png.end()), reason);
}

bool QtHeadlessOutputs::StartWav(const std::string& path, std::string& reason) {
    if (!wav.Open(path, wavRate, 1, reason)) return false;
    stage.emplace(wavRate);
    wavStopped = false;
    return true;
}

void QtHeadlessOutputs::AddWavFrame(const FrameSound& sound) {
    // The stage exists only between a successful StartWav and FinishWav; sound arriving outside
    // that time is dropped.
    if (!stage || wavStopped) return;
    samples.clear();
    stage->AddFrame(sound, samples);
    // Once the file is as large as WAV allows (some 13 hours), or a write failed (Finish
    // reports it), nothing more is added.
    wavStopped = !wav.Append(samples);
}

bool QtHeadlessOutputs::FinishWav(std::string& reason) {
    stage.reset();
    return wav.Finish(reason);
}
