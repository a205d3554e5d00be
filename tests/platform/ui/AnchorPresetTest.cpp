/*
 * Checks how a rect transform read from a template takes the name of an anchor preset. Build
 * writes a small JSON template into a temporary folder that serves as the resource root,
 * instantiates it and hands back the transform, whose anchors and pivot the tests compare. Besides
 * the table of presets, the tests cover fields given next to a preset and a name that is not
 * known.
 */
#include "UITestSupport.h"
#include "support/TempDir.h"

#include "platform/engine/Templates.h"

#include <fstream>
#include <ostream>
#include <string>

using Engine::Vector2;
using Engine::UI::RectTransform;

namespace {

// Templates written into a folder of their own, read as the packaged resources.
class AnchorPresetTest : public UITest::UIFixture {
protected:
    void SetUp() override {
        // The override replaces the base set-up, so it has to be called; the root is set after it
        // so that nothing in it can put another root back.
        UITest::UIFixture::SetUp();
        Platform::Resources::SetRoot(m_dir.Path());
    }

    // A rect transform whose "fields" are `fields` (a JSON object's members).
    const RectTransform* Build(const std::string& fields) {
        // A new name for each build, so two builds in one test read two files. The count starts at
        // 0 in each test, which the log check for Rect0 relies on.
        const std::string path = "Rect" + std::to_string(m_count++);
        // The stream is a temporary that closes at the end of this statement, so the text is
        // written out before the template is read.
        std::ofstream(m_dir.Path() / (path + ".json"))
            << R"({"name": "R", "transform": {"type": "UI.RectTransform", "fields": {)" << fields
            << "}}}";
        Engine::GameObject* g = Engine::Templates::Instantiate(path);
        return g ? g->transformAs<RectTransform>() : nullptr;
    }

    TestSupport::TempDir m_dir{"police-anchor-preset"};
    int m_count = 0;
};

struct PresetCase {
    const char* preset;
    Vector2 anchorMin, anchorMax, pivot;
};

void PrintTo(const PresetCase& c, std::ostream* os) {
    *os << c.preset;
}

class PresetTableTest : public AnchorPresetTest,
                        public ::testing::WithParamInterface<PresetCase> {};

void ExpectVector(const Vector2& actual, const Vector2& expected, const char* what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
}

TEST_P(PresetTableTest, APresetSetsAnchorsAndPivot) {
    const PresetCase& c = GetParam();
    const RectTransform* rt = Build(std::string(R"("anchors": ")") + c.preset + "\"");
    ASSERT_NE(rt, nullptr);
    ExpectVector(rt->anchorMin(), c.anchorMin, "anchorMin");
    ExpectVector(rt->anchorMax(), c.anchorMax, "anchorMax");
    ExpectVector(rt->pivot(), c.pivot, "pivot");
}

// Coordinates run from (0, 0) at the lower left to (1, 1) at the upper right. A point preset puts
// both anchors and the pivot on one spot; a stretched axis has anchors at 0 and 1 and the pivot at
// 0.5, so "top-stretch" gives (0, 1), (1, 1) and (0.5, 1).
INSTANTIATE_TEST_SUITE_P(
    Presets, PresetTableTest,
    ::testing::Values(PresetCase{"top-left", {0, 1}, {0, 1}, {0, 1}},
                      PresetCase{"top-center", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}},
                      PresetCase{"top-right", {1, 1}, {1, 1}, {1, 1}},
                      PresetCase{"middle-left", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}},
                      PresetCase{"middle-center", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
                      PresetCase{"middle-right", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}},
                      PresetCase{"bottom-left", {0, 0}, {0, 0}, {0, 0}},
                      PresetCase{"bottom-center", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}},
                      PresetCase{"bottom-right", {1, 0}, {1, 0}, {1, 0}},
                      PresetCase{"top-stretch", {0, 1}, {1, 1}, {0.5f, 1}},
                      PresetCase{"middle-stretch", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}},
                      PresetCase{"bottom-stretch", {0, 0}, {1, 0}, {0.5f, 0}},
                      PresetCase{"stretch-left", {0, 0}, {0, 1}, {0, 0.5f}},
                      PresetCase{"stretch-center", {0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}},
                      PresetCase{"stretch-right", {1, 0}, {1, 1}, {1, 0.5f}},
                      PresetCase{"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}}),
    [](const auto& info) {
        // GoogleTest takes letters, digits and underscores in these names, so "top-left" becomes
        // "top_left".
        std::string name = info.param.preset;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

// The fields beside a preset win, whichever comes first in the file; the
// ones not given keep the preset's.
TEST_F(AnchorPresetTest, FieldsBesidePresetOverrideIt) {
    // The preset's own pivot is (0.5, 1), so a y of 0.5 has to come from the field.
    const RectTransform* after =
        Build(R"("anchors": "top-stretch", "m_pivot": [0.5, 0.5], "m_sizeDelta": [0, 120])");
    const RectTransform* before =
        Build(R"("m_pivot": [0.5, 0.5], "m_anchorMin": [0.2, 1], "anchors": "top-stretch")");
    ASSERT_NE(after, nullptr);
    ASSERT_NE(before, nullptr);
    ExpectVector(after->anchorMin(), {0, 1}, "anchorMin");
    ExpectVector(after->anchorMax(), {1, 1}, "anchorMax");
    ExpectVector(after->pivot(), {0.5f, 0.5f}, "pivot");
    ExpectVector(after->sizeDelta(), {0, 120}, "sizeDelta");
    ExpectVector(before->anchorMin(), {0.2f, 1}, "anchorMin");
    ExpectVector(before->anchorMax(), {1, 1}, "anchorMax");
    ExpectVector(before->pivot(), {0.5f, 0.5f}, "pivot");
}

TEST_F(AnchorPresetTest, AnUnknownPresetIsLoggedAndTheDefaultsStay) {
    Platform::LogCapture log;
    // Not a preset: the table calls it "top-center". The size beside it must still be read.
    const RectTransform* rt = Build(R"("anchors": "top-middle", "m_sizeDelta": [10, 20])");
    ASSERT_NE(rt, nullptr);
    ExpectVector(rt->anchorMin(), {0.5f, 0.5f}, "anchorMin");
    ExpectVector(rt->anchorMax(), {0.5f, 0.5f}, "anchorMax");
    ExpectVector(rt->pivot(), {0.5f, 0.5f}, "pivot");
    ExpectVector(rt->sizeDelta(), {10, 20}, "sizeDelta");
    EXPECT_TRUE(log.Contains("Rect0: R transform.anchors: unknown name 'top-middle'"))
        << (log.Lines().empty() ? std::string("no log line") : log.Lines().front().message);
}

}  // namespace
