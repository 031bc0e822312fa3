/*
 * Turns palette-index frames into an animated GIF through giflib, whose output goes to the
 * caller's AtomicFileWriter by way of a callback. Begin writes the header, palette and loop,
 * AddFrame writes the part that differs from the picture kept in shown, and End closes the stream.
 * A null gif means not begun, ended or failed, and AddFrame and End then refuse.
 */
#include "shell/gif_encoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace {
// UserData is the writer given to EGifOpen in Begin. Returning fewer bytes than asked is how
// giflib learns that the write failed.
int WriteToFile(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* file = static_cast<AtomicFileWriter*>(gif->UserData);
    return file->Write({bytes, size_t(length)}) ? length : 0;
}

struct Rectangle {
    int left, top, width, height;
};

// The smallest rectangle holding every pixel that differs, or a single pixel where none does:
// a frame is stored even when nothing changed, so that it keeps its time.
Rectangle ChangedRectangle(const uint8_t* before, const uint8_t* after, int width, int height) {
    // The limits start inside out so that the first differing row sets them all; bottom still at
    // -1 afterwards means that no row differed.
    int top = height, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* a = before + y * width;
        const uint8_t* b = after + y * width;
        if (std::memcmp(a, b, size_t(width)) == 0) continue;
        top = std::min(top, y);
        bottom = y;
        int first = 0, last = width - 1;
        // memcmp has found a difference in this row, so both scans stop at one without a bounds
        // check.
        while (a[first] == b[first])
            ++first;
        while (a[last] == b[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0) return {0, 0, 1, 1};
    // Both edges are inclusive, hence the + 1: changes in rows 10 to 12 and columns 5 to 20 give
    // {5, 10, 16, 3}.
    return {left, top, right - left + 1, bottom - top + 1};
}
} // namespace

// Closing can still write through the callback, so the writer passed to Begin must outlive an
// encoder that has not ended.
GifEncoder::~GifEncoder() {
    if (gif) EGifCloseFile(gif, nullptr);
}

// The file is given up after any failure: it is closed here, and nothing more is added.
bool GifEncoder::Failed(int error, std::string& reason) {
    const char* text = GifErrorString(error);
    reason = text ? text : "the GIF encoder failed";
    if (gif) EGifCloseFile(gif, nullptr);
    gif = nullptr;
    return false;
}

bool GifEncoder::Begin(AtomicFileWriter& file, int frameWidth, int frameHeight,
                       const std::array<uint32_t, 16>& palette, std::string& reason) {
    int error = 0;
    gif = EGifOpen(&file, WriteToFile, &error);
    if (!gif) return Failed(error, reason);
    width = frameWidth;
    height = frameHeight;
    first = true;
    shown.assign(size_t(width) * size_t(height), 0);
    line.resize(size_t(width));
    std::array<GifColorType, 16> colours;
    // The casts keep the low byte after each shift: 0xC08040 becomes red 0x40, green 0x80, blue
    // 0xC0.
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = {GifByteType(palette[i]), GifByteType(palette[i] >> 8),
                      GifByteType(palette[i] >> 16)};
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    if (!map) return Failed(E_GIF_ERR_NOT_ENOUGH_MEM, reason);
    // The delays and the loop are GIF89 extensions.
    EGifSetGifVersion(gif, true);
    const int described = EGifPutScreenDesc(gif, width, height, 8, 0, map);
    // giflib has made its own copy of the map, so ours is freed before the result is checked, on
    // success and failure alike.
    GifFreeMapObject(map);
    if (described == GIF_ERROR) return Failed(gif->Error, reason);
    // NETSCAPE2.0 with a loop count of 0: play for ever.
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                              'P', 'E', '2', '.', '0'};
    // The sub-block number 1, then the loop count in two bytes, low byte first.
    static const GifByteType loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof application, application) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR)
        return Failed(gif->Error, reason);
    return true;
}

bool GifEncoder::AddFrame(const uint8_t* pixels, int hundredths, std::string& reason) {
    if (!gif) return Failed(E_GIF_ERR_NOT_WRITEABLE, reason);
    // The first frame is stored whole, because shown holds only zeros so far and not a picture any
    // viewer has.
    const Rectangle changed = first ? Rectangle{0, 0, width, height}
                                    : ChangedRectangle(shown.data(), pixels, width, height);
    first = false;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = hundredths;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR ||
        EGifPutImageDesc(gif, changed.left, changed.top, changed.width, changed.height, false,
                         nullptr) == GIF_ERROR)
        return Failed(gif->Error, reason);
    for (int y = changed.top; y < changed.top + changed.height; ++y) {
        const uint8_t* row = pixels + y * width + changed.left;
        // row - pixels is the offset within the frame, and shown has the same layout: width 280,
        // row 2, left 5 gives 565.
        std::memcpy(shown.data() + (row - pixels), row, size_t(changed.width));
        std::memcpy(line.data(), row, size_t(changed.width));
        if (EGifPutLine(gif, line.data(), changed.width) == GIF_ERROR)
            return Failed(gif->Error, reason);
    }
    return true;
}

bool GifEncoder::End(std::string& reason) {
    if (!gif) return Failed(E_GIF_ERR_NOT_WRITEABLE, reason);
    int error = 0;
    const int closed = EGifCloseFile(gif, &error);
    // Cleared before the result is checked, so that Failed only words the reason and does not
    // close the file twice.
    gif = nullptr;
    if (closed == GIF_ERROR) return Failed(error, reason);
    return true;
}
