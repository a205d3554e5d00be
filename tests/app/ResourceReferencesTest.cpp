// Every sprite and clip a packaged file names is packaged too, and every
// sheet's sprites lie on its picture: a screen naming "Sprites/UI#coinn" or
// a sound list naming a clip that was never made would otherwise only show
// as a log line and a white square or a silent button.

#include "platform/audio/AudioClip.h"
#include "platform/device/ImageDecoder.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/ui/SpriteSheet.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the walk found wrong, one line each: the file, then what it names.
struct Walk {
    std::vector<std::string> faults;
    std::vector<std::string> clips;  // every clip reference seen
};

// A sheet's sprite ("Sprites/UI#coin"): a path, '#' and a name. Colours
// ("#FFFFFF") and text never read as one.
bool SheetSprite(const std::string& value) {
    const std::size_t at = value.find('#');
    if (at == 0 || at == std::string::npos || at + 1 == value.size()) return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (i != at && !std::isalnum(c) && c != '_' && !(c == '/' && i < at)) return false;
    }
    return true;
}

void Check(const std::string& file, const std::string& value, Walk& walk) {
    if (SheetSprite(value)) {
        if (!Engine::UI::SpriteSheet::Find(value))
            walk.faults.push_back(file + ": no sprite '" + value + "'");
        return;
    }
    if (value.starts_with("Sprites/")) {
        if (!Platform::Resources::Exists(value))
            walk.faults.push_back(file + ": no picture '" + value + "'");
        return;
    }
    if (value.starts_with("Audio/")) {
        // A mixer or a sound list is a JSON file; anything else is a clip.
        if (Platform::Resources::Exists(value + ".json")) return;
        walk.clips.push_back(value);
        if (!Engine::AudioClip::Load(value))
            walk.faults.push_back(file + ": no clip '" + value + "'");
    }
}

void Visit(const std::string& file, const nlohmann::json& node, Walk& walk) {
    if (node.is_string()) {
        Check(file, node.get<std::string>(), walk);
    } else if (node.is_structured()) {
        for (const auto& child : node)
            Visit(file, child, walk);
    }
}

// Every JSON file under `root`, in path order, and every sheet's rectangles.
Walk WalkResources(const fs::path& root) {
    Walk walk;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        const std::string file = fs::relative(path, root).generic_string();
        std::ifstream in(path);
        const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        if (json.is_discarded()) {
            walk.faults.push_back(file + ": not JSON");
            continue;
        }
        Visit(file, json, walk);
        if (file.starts_with("Sprites/") && json.contains("sprites")) {
            std::ifstream picture(root / (json.value("texture", std::string()) + ".png"),
                                  std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(picture)), {});
            const auto image = Platform::ImageDecoder::Decode(bytes);
            if (!image) {
                walk.faults.push_back(file + ": its picture cannot be read");
                continue;
            }
            for (const auto& [name, sprite] : json["sprites"].items()) {
                const auto r = sprite.value("rect", std::vector<float>{});
                const auto b = sprite.value("border", std::vector<float>(4, 0.0f));
                if (r.size() != 4 || b.size() != 4 || r[0] < 0 || r[1] < 0 ||
                    r[0] + r[2] > image->width || r[1] + r[3] > image->height)
                    walk.faults.push_back(file + ": '" + name + "' is not on its picture");
                else if (b[0] + b[2] > r[2] || b[1] + b[3] > r[3])
                    walk.faults.push_back(file + ": '" + name + "' has borders wider than itself");
            }
        }
    }
    return walk;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + '\n';
    return out;
}

class ResourceReferencesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        Engine::HeadlessHost::Reset();
        Platform::Resources::Reset();
        Platform::Log::Reset();
    }

    static void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
};

TEST_F(ResourceReferencesTest, EverySpriteAndClipThePackagedFilesNameIsPackaged) {
    const Walk walk = WalkResources(Platform::Resources::Root());
    EXPECT_TRUE(walk.faults.empty()) << Lines(walk.faults);
    // The walk reaches into nested objects: the sound list's clips are seen.
    EXPECT_NE(std::find(walk.clips.begin(), walk.clips.end(), "Audio/Click"), walk.clips.end());
}

// The walk itself, on a small tree: each broken name is reported with its
// file, and what is fine (a colour, a mixer, a real sprite) is not.
TEST_F(ResourceReferencesTest, BrokenNamesAreReportedWithTheirFile) {
    TestSupport::TempDir dir("police-refs");
    const fs::path real = Platform::Resources::Root();
    fs::create_directories(dir.Path() / "Sprites");
    fs::create_directories(dir.Path() / "Audio");
    fs::copy_file(real / "Sprites" / "UI.png", dir.Path() / "Sprites" / "UI.png");
    fs::copy_file(real / "Sprites" / "UI.json", dir.Path() / "Sprites" / "UI.json");
    fs::copy_file(real / "Audio" / "Click.wav", dir.Path() / "Audio" / "Click.wav");
    fs::copy_file(real / "Audio" / "MainMixer.json", dir.Path() / "Audio" / "MainMixer.json");
    Write(dir.Path() / "Sprites" / "Bad.json",
          R"({"texture": "Sprites/UI", "sprites": {"off": {"rect": [1000, 0, 64, 64]},
              "wide": {"rect": [0, 0, 64, 64], "border": [40, 0, 40, 0]}}})");
    Write(dir.Path() / "Prefabs" / "A.json",
          R"({"objects": [{"image": {"m_sprite": "Sprites/UI#coin", "m_color": "#FFFFFF"},
                           "icon": {"m_sprite": "Sprites/UI#coinn"},
                           "lock": {"m_sprite": "UI#lock"},
                           "mixer": "Audio/MainMixer",
                           "sounds": ["Audio/Click", "Audio/Clack"],
                           "picture": "Sprites/Nowhere"}]})");
    Platform::Resources::SetRoot(dir.Path());

    const Walk walk = WalkResources(dir.Path());
    EXPECT_EQ(
        walk.faults,
        (std::vector<std::string>{
            "Prefabs/A.json: no sprite 'Sprites/UI#coinn'", "Prefabs/A.json: no sprite 'UI#lock'",
            "Prefabs/A.json: no picture 'Sprites/Nowhere'", "Prefabs/A.json: no clip 'Audio/Clack'",
            "Sprites/Bad.json: 'off' is not on its picture",
            "Sprites/Bad.json: 'wide' has borders wider than itself"}));
}

}  // namespace
