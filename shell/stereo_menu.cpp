/*
 * Carries the stereo choice from the menu, or from the stored setting, to the sampling and the
 * sound device. Both ways end in ApplyStereoMode; the menu's stores the number first.
 * AddStereoMenu has to run before ReadStereoSetting for the stored choice to be ticked, as the
 * menu is found by its object name.
 */
#include "shell/stereo_menu.h"

#include "platform/settings.h"
#include "shell/qt_platform.h"
#include "shell/stereo_mix.h"
#include "sound/sampling.h"
#include "sound/wave_output.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {
const char settingKey[] = "AYStereo";

void ApplyStereoMode(StereoMode mode) {
    // A stereo mix needs each AY channel's share of a sample; mono does without the shares.
    samplingKeepsAyShares = mode != StereoMode::Mono;
    QtPlatform* platform = CurrentQtPlatform();
    if (!platform || platform->Audio().SetStereoMode(mode)) return;
    // One channel or two: the device opens again (a sound recording that runs ends with it,
    // its file saved). A device that fails now says so, as at the start.
    if (!soundOpen) return;
    CloseWaveOutput();
    soundOpen = OpenWaveOutput();
    if (soundOpen) QueueFirstWaveBuffers();
}
} // namespace

void AddStereoMenu(QMenu* options) {
    QMenu* menu = options->addMenu(QStringLiteral("So&und"));
    menu->setObjectName(QStringLiteral("stereo"));
    auto* items = new QActionGroup(menu);
    const std::pair<StereoMode, QString> modes[] = {
        {StereoMode::Mono, QStringLiteral("&Mono")},
        {StereoMode::Abc, QStringLiteral("&ABC Stereo")},
        {StereoMode::Acb, QStringLiteral("A&CB Stereo")},
    };
    for (const auto& [mode, caption] : modes) {
        QAction* item = menu->addAction(caption);
        item->setCheckable(true);
        item->setData(int(mode));
        // Mono is ticked until ReadStereoSetting ticks the stored mode; the group is exclusive, so
        // that unticks this one.
        item->setChecked(mode == StereoMode::Mono);
        items->addAction(item);
    }
    // QActionGroup::triggered answers the user's choice and not setChecked, so the ticks set by
    // ReadStereoSetting neither store nor apply a mode.
    QObject::connect(items, &QActionGroup::triggered, menu, [](QAction* item) {
        SaveSettingNumber(settingKey, item->data().toInt());
        ApplyStereoMode(StereoMode(item->data().toInt()));
    });
}

void ReadStereoSetting(QWidget* window) {
    const auto mode = StereoMode(ReadSettingInRange(settingKey, int(StereoMode::Mono),
                                                    int(StereoMode::Mono), int(lastStereoMode)));
    if (auto* menu = window->findChild<QMenu*>(QStringLiteral("stereo")))
        for (QAction* item : menu->actions())
            item->setChecked(item->data().toInt() == int(mode));
    ApplyStereoMode(mode);
}
