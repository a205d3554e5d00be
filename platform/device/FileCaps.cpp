#include "platform/device/FileCaps.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Platform::FileCaps {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

struct PackagedKind {
    std::string_view folder;  // a leading folder, in lower case; empty: any
    std::string_view suffix;  // the name's end, in lower case; empty: any
    const FileCap* cap;
};

// First match wins: folders before extensions, so a level stays a level whatever it is named.
constexpr PackagedKind PACKAGED[] = {
    {"levels/", "", &LEVEL},
    {"scenes/", "", &SCENE},
    {"prefabs/", "", &TEMPLATE},
    {"timelines/", "", &TIMELINE},
    {"animators/", "", &ANIMATOR},
    {"configs/localisation/", "", &LOCALISATION},
    {"ghostdata/", "", &GHOST_RECORDING},
    {"", ".obj", &MESH},
    {"", ".mtl", &MATERIAL_LIBRARY},
    {"", ".png", &PICTURE},
    {"", ".jpg", &PICTURE},
    {"", ".jpeg", &PICTURE},
    {"", ".wav", &SOUND},
    {"", ".bytes", &PACKAGED_BYTES},
};

}  // namespace

const FileCap& ForPackaged(std::string_view path) {
    const std::string lower = Lower(path);
    for (const PackagedKind& kind : PACKAGED) {
        if (!kind.folder.empty() && !lower.starts_with(kind.folder)) continue;
        if (!kind.suffix.empty() && !lower.ends_with(kind.suffix)) continue;
        return *kind.cap;
    }
    return PACKAGED_DATA;
}

}  // namespace Platform::FileCaps
