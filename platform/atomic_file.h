#pragma once
// Replacing a file without ever leaving it half-written: the bytes go to a temporary file in
// the same folder, which is renamed over the target only once it is complete and on disk.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// On failure the target is untouched, no temporary file is left, and reason holds the
// system's explanation ("No space left on device", ...). A target that is read-only is
// refused, not replaced. Temporaries that killed saves left beside the target are removed.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& reason);

// The same for a file written bit by bit over a long time (a recording): nothing reaches the
// target's name until Commit, and a writer given up (Abandon, or destroyed before Commit)
// leaves the target as it was and no temporary file behind.
class AtomicFileWriter {
  public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file beside `path`; false with the reason when the folder takes
    // no new file or the target is a folder.
    bool Open(const std::string& path, std::string& reason);
    bool IsOpen() const { return fd >= 0; }
    // Appends (buffered). False once any write has failed; Commit then gives the reason.
    bool Write(std::span<const uint8_t> bytes);
    // Replaces bytes already written, such as a header whose sizes are known only at the end.
    bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
    // Bytes written so far.
    uint64_t Size() const { return size; }
    // Why a write failed, or empty while none has.
    std::string Failure() const;
    // Everything to disk and renamed over the target. On failure the writer abandons.
    bool Commit(std::string& reason);
    void Abandon();

  private:
    bool Flush();

    std::string target, temporary;
    int fd = -1;
    int error = 0; // errno of the first failure
    uint64_t size = 0;
    std::vector<uint8_t> buffer;
};
