// The output stage's signal path: the frame resampler, the AC coupling, and the fades and
// volume of the stage that joins them.
#include "shell/audio_resampler.h"
#include "shell/audio_stage.h"
#include "shell/dc_blocker.h"
#include "shell/stereo_mix.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

constexpr int outputRate = 48000;

// A sine of `cycles` cycles per sample period around level 128, sampled as the machine does:
// one sample each period on a grid that runs on across frames, each frame lasting 20 ms and
// `periods` sample periods, so that it holds the samples that fall into it (a varying count).
struct SineFrames {
    double cycles, amplitude, periods;

    std::vector<float> Resample(FrameResampler& resampler, int frames) const {
        std::vector<float> out, made(size_t(resampler.LargestOutput()));
        std::vector<uint8_t> samples;
        std::vector<float> levels;
        int64_t next = 0; // the next sample's number
        for (int frame = 1; frame <= frames; ++frame) {
            samples.clear();
            for (; double(next) < frame * periods; ++next)
                samples.push_back(uint8_t(
                    std::lround(128 + amplitude * std::sin(2 * M_PI * double(next) * cycles))));
            levels.assign(samples.begin(), samples.end());
            const int count = resampler.Resample(
                {samples.data(), int(samples.size()), periods, 20000}, levels.data(), made.data());
            out.insert(out.end(), made.begin(), made.begin() + count);
        }
        return out;
    }
};

// The amplitude of the component at `frequency`, and what remains once it and the mean are
// taken out (least squares at the known frequency).
struct Fit {
    double amplitude, residual;
};
Fit FitSine(const std::vector<float>& signal, size_t from, size_t to, double frequency) {
    double c = 0, s = 0, mean = 0;
    for (size_t i = from; i < to; ++i)
        mean += signal[i];
    mean /= double(to - from);
    for (size_t i = from; i < to; ++i) {
        c += (signal[i] - mean) * std::cos(2 * M_PI * frequency * double(i) / outputRate);
        s += (signal[i] - mean) * std::sin(2 * M_PI * frequency * double(i) / outputRate);
    }
    c *= 2.0 / double(to - from);
    s *= 2.0 / double(to - from);
    double residual = 0;
    for (size_t i = from; i < to; ++i) {
        const double model = mean + c * std::cos(2 * M_PI * frequency * double(i) / outputRate) +
                             s * std::sin(2 * M_PI * frequency * double(i) / outputRate);
        residual = std::max(residual, std::abs(signal[i] - model));
    }
    return {std::hypot(c, s), residual};
}

} // namespace

class AudioStageTest : public QObject {
    Q_OBJECT

  private slots:
    // Each frame's sample periods are spread over exactly its 20 ms, so a tone keeps its pitch
    // (cycles per sample period times periods a frame times 50) and its level, and the frames
    // join without a jump of phase, whatever their lengths and the sampling's phase.
    void ATonePassesAtItsPitchAndLevelAcrossFrameJoins() {
        const struct {
            double frequency; // at 22 050 sample periods a second
            double periods;   // a frame's sample periods
        } cases[] = {
            {998.4, 441},                       // frames of 441 samples
            {998.4, 442.329},                   // the 48K's frames: 442 or 443 samples
            {439.73, 443.189},                  // the 128's
            {5000.0, 442.329}, {8000.0, 441.5}, // near the top of the passband
        };
        for (const auto& c : cases) {
            FrameResampler resampler(outputRate, 2048, 1.0);
            const double cycles = c.frequency / 22050;
            std::vector<float> out = SineFrames{cycles, 100, c.periods}.Resample(resampler, 60);
            QCOMPARE(out.size(), size_t(960 * 60));
            const double heard = cycles * c.periods * 50;
            const Fit fit = FitSine(out, 4800, out.size() - 480, heard);
            QVERIFY2(std::abs(fit.amplitude - 100) < 100 * 0.01,
                     qPrintable(QString("%1 Hz: amplitude %2").arg(heard).arg(fit.amplitude)));
            // The 8-bit steps of the input are all that is left besides the tone.
            QVERIFY2(fit.residual < 2,
                     qPrintable(QString("%1 Hz: residual %2").arg(heard).arg(fit.residual)));
        }
    }

    // Nearest-sample resampling would repeat a tone at its image about the input's sampling
    // rate (22 050 - f): the band limit leaves next to nothing there.
    void ImagesOfTheInputRateAreSuppressed() {
        for (double frequency : {3000.0, 8000.0}) {
            FrameResampler resampler(outputRate, 2048, 1.0);
            std::vector<float> out =
                SineFrames{frequency / 22050, 100, 441}.Resample(resampler, 50);
            const double image = FitSine(out, 4800, out.size(), 22050 - frequency).amplitude;
            QVERIFY2(image < 100 * 0.001,
                     qPrintable(QString("image of %1 Hz: %2").arg(frequency).arg(image)));
        }
    }

    // At speeds above real time more samples fall into a frame than the output has room for
    // tones of: the band limit follows the output's Nyquist frequency down.
    void AFastSpeedLowersTheBandLimitInsteadOfAliasing() {
        FrameResampler resampler(outputRate, 4096, 1.0);
        // Four frames' samples in 20 ms: 8 kHz becomes 32 kHz, above 24 kHz; its alias would
        // lie at 16 kHz.
        std::vector<float> out = SineFrames{8000.0 / 22050, 100, 1764}.Resample(resampler, 30);
        QVERIFY(FitSine(out, 4800, out.size(), 16000).amplitude < 100 * 0.003);
        // A tone that stays below it passes.
        std::vector<float> lowOut = SineFrames{1000.0 / 22050, 100, 1764}.Resample(resampler, 30);
        QVERIFY(std::abs(FitSine(lowOut, 4800, lowOut.size(), 4000).amplitude - 100) < 2);
    }

    // The coupling puts any steady level at zero and passes the audible band.
    void TheCouplingRemovesSteadyLevelsAndPassesTones() {
        DcBlocker blocker(outputRate);
        blocker.Settle(200);
        QCOMPARE(blocker.Filter(200), 0.0f);
        // A step decays: the off level of a beeper that stopped sits at the middle again.
        float first = blocker.Filter(100);
        QCOMPARE(first, -100.0f);
        float later = 0;
        for (int i = 0; i < outputRate / 10; ++i)
            later = blocker.Filter(100);
        QVERIFY(std::abs(later) < 100 * 0.0001f);
        std::vector<float> tone;
        for (int i = 0; i < outputRate; ++i)
            tone.push_back(blocker.Filter(100 + 50 * std::sin(2 * M_PI * 200 * i / outputRate)));
        QVERIFY(std::abs(FitSine(tone, 4800, tone.size(), 200).amplitude - 50) < 50 * 0.01);
    }

    // The stage starts from silence with a fade in, centred on silence, stops with a fade from the
    // last sample played to silence, and glides to a new volume: no step anywhere is larger than
    // the tone's own, and a steady level is silence.
    void FadesAndVolumeGlideWithoutSteps() {
        AudioStage stage(outputRate);
        std::vector<uint8_t> levels(442, 200);
        std::vector<int16_t> out;
        stage.AddFrame({levels.data(), 442, 442, 20000}, out);
        for (int16_t sample : out)
            QCOMPARE(sample, int16_t(0));

        // A tone of amplitude 60 levels: its largest step between output samples.
        const double cycles = 1000.0 / 22050;
        auto toneFrame = [&](int frame) {
            for (int i = 0; i < 442; ++i)
                levels[size_t(i)] = uint8_t(
                    std::lround(128 + 60 * std::cos(2 * M_PI * cycles * (frame * 442 + i))));
            return FrameSound{levels.data(), 442, 442, 20000};
        };
        const int toneStep =
            int(std::ceil(60 * 256 * 2 * M_PI * 1000.0 * 442 * 50 / 22050 / outputRate)) + 256;
        auto largestStep = [](const std::vector<int16_t>& samples, size_t from) {
            int largest = 0;
            for (size_t i = from + 1; i < samples.size(); ++i)
                largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
            return largest;
        };

        out.clear();
        stage.Interrupt(std::array<int16_t, 1>{0}, out);
        QVERIFY(stage.Interrupted());
        stage.AddFrame(toneFrame(0), out);
        QVERIFY(!stage.Interrupted());
        // Fading in: the first samples are far quieter than the tone.
        const size_t fade = size_t(stage.FadeLength());
        QVERIFY(std::abs(out[fade + fade / 8]) < 60 * 256 / 4);
        for (int frame = 1; frame < 5; ++frame)
            stage.AddFrame(toneFrame(frame), out);
        QVERIFY(largestStep(out, 0) <= toneStep);
        // It starts centred on silence, though its first sample is at its peak.
        double mean = 0;
        for (size_t i = 0; i < 1920; ++i)
            mean += out[i];
        QVERIFY(std::abs(mean / 1920) < 60 * 256 * 0.05);

        // Stopping at a loud sample: the fade down is as gentle.
        const int16_t last = out.back();
        const size_t stopped = out.size();
        stage.Interrupt(std::array{last}, out);
        QCOMPARE(out.size(), stopped + fade);
        QCOMPARE(out.back(), int16_t(0));
        QVERIFY(largestStep(out, stopped - 1) <= int(32768 / fade) + 1);

        // Volume: half the setting is a quarter of the amplitude; muting glides to silence.
        out.clear();
        stage.SetVolume(50, false);
        for (int frame = 5; frame < 15; ++frame)
            stage.AddFrame(toneFrame(frame), out);
        std::vector<float> asFloat(out.begin(), out.end());
        const double full = 60 * 256;
        QVERIFY(
            std::abs(FitSine(asFloat, 2400, asFloat.size(), 1000.0 * 442 * 50 / 22050).amplitude -
                     full / 4) < full / 4 * 0.02);
        out.clear();
        stage.SetVolume(50, true);
        for (int frame = 15; frame < 17; ++frame)
            stage.AddFrame(toneFrame(frame), out);
        QVERIFY(largestStep(out, 0) <= toneStep);
        for (size_t i = fade; i < out.size(); ++i)
            QCOMPARE(out[i], int16_t(0));
    }

    // A tone on one AY channel, the others and the beeper steady, reaches the speakers the mode
    // names: a side channel its own side alone at the mono level, the middle one both at equal
    // power. The beeper always sounds in the middle at the mono level, as does a 48K's sound,
    // which carries no AY shares.
    void EachModePutsTheToneWhereItBelongs() {
        constexpr double middle = M_SQRT1_2;
        enum Source { A, B, C, Beeper, NoShares };
        const struct {
            StereoMode mode;
            Source tone;
            double left, right; // of the mono level
        } cases[] = {
            {StereoMode::Abc, A, 1, 0},      {StereoMode::Abc, B, middle, middle},
            {StereoMode::Abc, C, 0, 1},      {StereoMode::Acb, A, 1, 0},
            {StereoMode::Acb, B, 0, 1},      {StereoMode::Acb, C, middle, middle},
            {StereoMode::Abc, Beeper, 1, 1}, {StereoMode::Acb, NoShares, 1, 1},
            {StereoMode::Mono, A, 1, 1},     {StereoMode::Mono, C, 1, 1},
        };
        const double cycles = 1000.0 / 22050, heard = cycles * 442 * 50;
        const double amplitude = 12;
        for (const auto& c : cases) {
            const int channels = c.mode == StereoMode::Mono ? 1 : 2;
            AudioStage stage(outputRate, channels);
            stage.SetStereoMode(c.mode);
            std::vector<uint8_t> samples(442), shares(3 * 442);
            std::vector<int16_t> out;
            for (int frame = 0; frame < 30; ++frame) {
                for (int i = 0; i < 442; ++i) {
                    const auto tone = uint8_t(std::lround(
                        amplitude + amplitude * std::sin(2 * M_PI * cycles * (frame * 442 + i))));
                    int beeper = c.tone == Beeper || c.tone == NoShares ? tone : 31;
                    for (int channel = 0; channel < 3; ++channel)
                        shares[size_t(3 * i + channel)] = channel == c.tone ? tone : 5 + channel;
                    samples[size_t(i)] =
                        uint8_t(beeper + shares[size_t(3 * i)] + shares[size_t(3 * i + 1)] +
                                shares[size_t(3 * i + 2)]);
                }
                FrameSound sound{samples.data(), 442, 442, 20000,
                                 c.tone == NoShares ? nullptr : shares.data()};
                stage.AddFrame(sound, out);
            }
            QCOMPARE(out.size(), size_t(960 * 30 * channels));
            for (int speaker = 0; speaker < channels; ++speaker) {
                std::vector<float> heardHere;
                for (size_t i = size_t(speaker); i < out.size(); i += size_t(channels))
                    heardHere.push_back(out[i]);
                const double expected = 256 * amplitude * (speaker == 0 ? c.left : c.right);
                const double measured = FitSine(heardHere, 4800, heardHere.size(), heard).amplitude;
                QVERIFY2(std::abs(measured - expected) < 256 * amplitude * 0.02,
                         qPrintable(QString("mode %1, source %2, speaker %3: %4 of %5")
                                        .arg(int(c.mode))
                                        .arg(int(c.tone))
                                        .arg(speaker)
                                        .arg(measured)
                                        .arg(expected)));
            }
        }
    }

    // A stop on two speakers fades each from its own last sample, in step.
    void AStereoStopFadesEachSpeakerFromItsLastSample() {
        AudioStage stage(outputRate, 2);
        std::vector<int16_t> out;
        stage.Interrupt(std::array<int16_t, 2>{8000, -4000}, out);
        const size_t fade = size_t(stage.FadeLength());
        QCOMPARE(out.size(), 2 * fade);
        QVERIFY(out[0] > 7000 && out[1] < -3500);
        QCOMPARE(out[2 * fade - 2], int16_t(0));
        QCOMPARE(out[2 * fade - 1], int16_t(0));
        for (size_t i = 2; i < out.size(); ++i)
            QVERIFY(std::abs(out[i]) <= std::abs(out[i - 2]));
    }
};

QTEST_MAIN(AudioStageTest)
#include "audio_stage_test.moc"
