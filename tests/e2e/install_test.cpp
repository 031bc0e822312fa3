// make install into a temporary prefix: the files it puts there, the file types the desktop
// learns from them, and the installed program launched as the desktop entry launches it.
#include "real_program.h"

#include <iomanip>
#include <set>
#include <sstream>

namespace {

using namespace e2e;

std::set<std::string> InstalledFiles(const std::filesystem::path& prefix) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix))
        if (!entry.is_directory()) files.insert(entry.path().lexically_relative(prefix).string());
    return files;
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The Exec line of a desktop entry split into its words, quotes taken off, %f replaced.
std::vector<std::string> ExecCommand(const std::string& entry, const std::string& file) {
    const size_t start = entry.find("\nExec=") + 6;
    std::istringstream line(entry.substr(start, entry.find('\n', start) - start));
    std::vector<std::string> words;
    std::string word;
    while (line >> std::quoted(word))
        words.push_back(word == "%f" ? file : word);
    return words;
}

class InstallTest : public RealProgramTest {
  protected:
    InstallTest() { firstDisplay = 195; }
};

TEST_F(InstallTest, InstallsTheProgramItsRomDesktopEntryTypesAndIcon) {
    const std::filesystem::path prefix = configFolder.filePath("prefix").toStdString();
    const std::string install = "cmake --install " + std::string(MIRELT_BINARY_DIR) + " --prefix " +
                                prefix.string() + " >" +
                                configFolder.filePath("install.log").toStdString() + " 2>&1";
    ASSERT_EQ(system(install.c_str()), 0)
        << FileText(configFolder.filePath("install.log").toStdString());

    const std::set<std::string> files = InstalledFiles(prefix);
    for (const std::string expected :
         {"bin/mirelt", "lib/mirelt/mirelt", "lib/mirelt/spectrum.rom", "lib/mirelt/startup128.rom",
          "lib/mirelt/freebasic.rom", "lib/mirelt/README.md", "share/applications/mirelt.desktop",
          "share/mime/packages/mirelt.xml", "share/icons/hicolor/48x48/apps/mirelt.png",
          "share/icons/hicolor/256x256/apps/mirelt.png"})
        EXPECT_TRUE(files.count(expected)) << expected;
    EXPECT_EQ(QImage(QString::fromStdString(
                         (prefix / "share/icons/hicolor/256x256/apps/mirelt.png").string()))
                  .size(),
              QSize(256, 256));

    // The desktop's file-type database, rebuilt by the install, knows the Spectrum endings;
    // WAV recordings are the desktop's own audio/x-wav.
    const std::string globs = FileText(prefix / "share/mime/globs2");
    for (const std::string type : {"sna", "z80", "szx", "tap", "tzx", "pzx", "rzx"})
        EXPECT_NE(globs.find("application/x-zx-spectrum-" + type + ":*." + type), std::string::npos)
            << type;
    const std::string entry = FileText(prefix / "share/applications/mirelt.desktop");
    EXPECT_NE(entry.find("\nMimeType=application/x-zx-spectrum-sna;application/"
                         "x-zx-spectrum-z80;application/x-zx-spectrum-szx;application/"
                         "x-zx-spectrum-tap;application/"
                         "x-zx-spectrum-tzx;application/x-zx-spectrum-pzx;application/"
                         "x-zx-spectrum-rzx;audio/x-wav;\n"),
              std::string::npos);

    // A double-click on a snapshot runs the entry's command with the file: the installed
    // program starts, finds its ROM beside itself and opens the file.
    const std::string snapshot = configFolder.filePath("game.sna").toStdString();
    std::ofstream(snapshot, std::ios::binary) << std::string(49179, '\0');
    const std::vector<std::string> command = ExecCommand(entry, snapshot);
    ASSERT_EQ(command.size(), 2u);
    EXPECT_EQ(command[0], (prefix / "bin/mirelt").string());
    StartProgram(command);
    EXPECT_FALSE(WaitForWindow("Mirelt - game.sna").empty());
    Screenshot("installed-program");
}

} // namespace
