/*
 * Makes a uniquely named directory that lives as long as its object, with files reached by bare
 * name, and patterned bytes to fill them.
 */
#pragma once
// A temporary program folder for ROM files, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mirelt-XXXXXX").string();
        // mkdtemp fills in the Xs inside pattern itself, so pattern is already the real name when
        // copied.
        path = ::mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload does not throw on a failed removal; an exception leaving a
        // destructor would end the program.
        std::filesystem::remove_all(path, ignored);
    }
    // A copy would share the path, and whichever went first would delete the other's folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return path + "/" + name; }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        // The temporary stream closes at the end of this statement, so Read can follow at once.
        std::ofstream(File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::vector<uint8_t> Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        // A file that cannot be opened gives an empty vector.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // The order is unspecified, so sort before comparing; subfolders are listed but not
        // entered.
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::string path;
};

// A ROM image whose bytes tell where they came from.
inline std::vector<uint8_t> RomImage(uint8_t tag, size_t size = 16384) {
    std::vector<uint8_t> bytes(size);
    // Sums wrap at 256: tag 250 gives 250, 1, 8. Different tags differ at every offset.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(tag + i * 7);
    return bytes;
}
