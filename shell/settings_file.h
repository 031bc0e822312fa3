#pragma once
// The per-user settings store on Qt: an INI file per application (Pelk.ini) in the user's
// configuration folder, groups for the sections. The file is anyone's to edit or replace, so it
// is looked at before Qt opens it: what is not a regular file (a FIFO would hang the reader, a
// link to a device would be replaced by the writer) is left alone, and the program runs on the
// defaults. Values that cannot be stored are kept until the program ends.
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <tuple>

class SettingsFile {
  public:
    std::string Get(const std::string& application, const std::string& section,
                    const std::string& key, const std::string& defaultValue);
    void Save(const std::string& application, const std::string& section, const std::string& key,
              const std::string& value);
    // What went wrong with the file that the user has not been told yet: each kind of trouble
    // is told once.
    std::optional<std::string> TakeProblem();

  private:
    // True when Qt may open the file.
    bool Usable(const QString& path);

    std::map<std::tuple<std::string, std::string, std::string>, std::string> keptForThisRun;
    std::optional<std::string> problem;
    bool refusalTold = false, writeFailureTold = false;
};

// The application's settings file, found without opening it.
QString SettingsFilePath(const QString& application);
