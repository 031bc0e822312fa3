// Writes the program icon as PNG files of the sizes the desktop's icon theme looks for:
// OUTDIR/SIZExSIZE/apps/mirelt.png.
#include "shell/program_icon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    // Drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (!QDir().mkpath(folder) ||
            !DrawProgramIcon(size).save(folder + QStringLiteral("/mirelt.png"), "PNG")) {
            std::fprintf(stderr, "%s: cannot write the icons into %s\n", argv[0], argv[1]);
            return 1;
        }
    }
    return 0;
}
