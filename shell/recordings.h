#pragma once
// The Record menu's two built-in recordings: the sound as heard into a WAV file, and the
// picture with its border into an animated GIF.
#include "shell/gif_recorder.h"
#include "shell/record_menu.h"
#include "shell/sound_recorder.h"

#include <QObject>

class AudioOutput;

class SoundToWav : public Recording {
  public:
    ~SoundToWav() override;
    QString MenuCaption() const override { return QStringLiteral("Sound to &WAV..."); }
    QString StatusName() const override { return QStringLiteral("sound"); }
    bool Running() const override { return recorder.Running(); }
    void Start(QWidget* parent) override;
    void Stop(QWidget* parent) override;

  private:
    void EndedByItself();
    // Detaches from the output and puts the file in place, reporting a failure.
    bool Finish(QWidget* parent);

    SoundRecorder recorder;
    AudioOutput* output = nullptr; // the output tapped
    QString path;
    bool stopQueued = false;
    QObject lifetime; // what a queued stop is bound to
};

class AnimationToGif : public Recording {
  public:
    QString MenuCaption() const override { return QStringLiteral("&Animation (GIF)..."); }
    QString StatusName() const override;
    bool Running() const override { return recorder.Running(); }
    void Start(QWidget* parent) override;
    void Stop(QWidget* parent) override;
    void FrameEnded() override;

  private:
    GifRecorder recorder;
    QString path;
    bool stopQueued = false;
    QObject lifetime; // what a queued stop is bound to
};
