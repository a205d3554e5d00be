/*
 * Checks that enumerations in JSON object files are written by name and that a name loads as its
 * number, then compares two settings files key by key. The fixture writes small templates into a
 * temporary folder, instantiates them and reads the component back through a getter. The walker
 * builds no objects: it looks fields up in the component registry and collects problems as
 * strings, so an empty list is a pass. Both need App::RegisterComponents to have run and the
 * resource root to point at the right folder before they load. The settings comparison needs
 * neither, as it reads its two files straight from disk.
 */
#include "PackagedPaths.h"
#include "app/PoliceApp.h"
#include "platform/anim/Animator.h"
#include "platform/camera/Camera.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Templates.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Engine::ComponentRegistry;
using Engine::FieldShape;
using Engine::GameObject;

// Every registered type, templates written into a folder of their own.
class FileFieldsTest : public ::testing::Test {
protected:
    // Registration is done here because both Build and PackagedWalk depend on the registry: with
    // it empty, component types in the files would be reported as unknown.
    void SetUp() override {
        Engine::HeadlessHost::Reset();
        App::RegisterComponents();
    }
    // Build points the resource root, which is shared by the whole process, at this fixture's own
    // folder. The reset keeps a later test from reading there.
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        Platform::Resources::Reset();
    }

    // One object with one component of `type` whose field is set to `value`.
    GameObject* Build(const std::string& type, const std::string& field,
                      const nlohmann::json& value) {
        Platform::Resources::SetRoot(m_dir.Path());
        // Numbered per fixture object, so the first call in a test writes Object0 and the second
        // Object1. The unknown-name test relies on this when it looks for Object0 in the log.
        const std::string path = "Object" + std::to_string(m_count++);
        // The brace depth matters to the JSON library: a list of pairs that start with a string
        // becomes an object, and one more pair of braces around it makes an array. So children and
        // components are arrays of one object here, while fields is an object with one key.
        const nlohmann::json file = {
            {"name", "Holder"},
            {"children",
             {{{"name", "Probe"},
               {"components", {{{"type", type}, {"fields", {{field, value}}}}}}}}}};
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before Instantiate reads it.
        std::ofstream(m_dir.Path() / (path + ".json")) << file.dump();
        GameObject* root = Engine::Templates::Instantiate(path);
        // Null when the template could not be made; the tests assert on that before they use the
        // object.
        return root ? &root->transform().Find("Probe")->gameObject() : nullptr;
    }

    TestSupport::TempDir m_dir{"police-file-fields"};
    int m_count = 0;
};

// One enumerator in both its spellings. The number must be the enumerator's underlying value,
// because the getter casts what the component holds to int.
struct EnumFieldCase {
    const char* type;
    const char* field;
    const char* name;
    int number;
    // The value as the component holds it.
    std::function<int(GameObject&)> value;
};

// Found by the test library through the argument's namespace; without it a failing case would be
// shown as the raw bytes of the struct.
void PrintTo(const EnumFieldCase& c, std::ostream* os) {
    *os << c.type << "." << c.field << " = " << c.name;
}

// Wraps a typed member getter so that cases on different components fit in one table. C is deduced
// from the member pointer, so for a getter inherited from a base class it is that base that
// GetComponent is asked for.
template <class C, class V>
std::function<int(GameObject&)> Getter(V (C::*get)() const) {
    return [get](GameObject& g) {
        C* c = g.GetComponent<C>();
        // A missing component gives -1, which no case in the table expects, so it fails the
        // comparison instead of crashing.
        return c ? static_cast<int>((c->*get)()) : -1;
    };
}

// Adds the parameter to the plain fixture by a second base, which leaves FileFieldsTest itself
// usable with TEST_F below.
class EnumByNameTest : public FileFieldsTest,
                       public ::testing::WithParamInterface<EnumFieldCase> {};

// By name and by number the file makes the same component; a value far from
// the default, so that a name read as nothing shows.
TEST_P(EnumByNameTest, ANameReadsAsItsNumber) {
    const EnumFieldCase& c = GetParam();
    GameObject* byName = Build(c.type, c.field, c.name);
    GameObject* byNumber = Build(c.type, c.field, c.number);
    ASSERT_NE(byName, nullptr);
    ASSERT_NE(byNumber, nullptr);
    // The number goes first as a control: if both checks fail, the field or its getter is the
    // place to look; if only the second does, it is the reading of the name.
    EXPECT_EQ(c.value(*byNumber), c.number);
    EXPECT_EQ(c.value(*byName), c.number);
}

using Engine::Animator;
using Engine::Camera;
using Engine::Light;
using Engine::MeshRenderer;
using Engine::UI::Canvas;
using Engine::UI::CanvasScaler;
using Engine::UI::Image;
using Engine::UI::Text;
using Engine::UI::VerticalLayoutGroup;

// The type strings are the names used in the files, not C++ class names: some carry a prefix, as
// UI.Text does, and some are bare, as Camera is.
INSTANTIATE_TEST_SUITE_P(
    Fields, EnumByNameTest,
    ::testing::Values(
        EnumFieldCase{"UI.Text", "m_alignment", "LowerRight", 8, Getter(&Text::alignment)},
        EnumFieldCase{"UI.Text", "m_alignment", "MiddleLeft", 3, Getter(&Text::alignment)},
        EnumFieldCase{"UI.Text", "m_fontStyle", "Bold", 1, Getter(&Text::fontStyle)},
        EnumFieldCase{"UI.Image", "m_type", "Filled", 3, Getter(&Image::type)},
        EnumFieldCase{"UI.Image", "m_fillMethod", "Radial360", 4, Getter(&Image::fillMethod)},
        EnumFieldCase{"UI.Canvas", "m_renderMode", "WorldSpace", 2, Getter(&Canvas::renderMode)},
        EnumFieldCase{"UI.CanvasScaler", "m_uiScaleMode", "ConstantPixelSize", 0,
                      Getter(&CanvasScaler::uiScaleMode)},
        EnumFieldCase{"UI.VerticalLayoutGroup", "m_childAlignment", "UpperCenter", 1,
                      Getter(&VerticalLayoutGroup::childAlignment)},
        EnumFieldCase{"Engine.Animator", "m_updateMode", "UnscaledTime", 1,
                      Getter(&Animator::updateMode)},
        EnumFieldCase{"Camera", "m_clearFlags", "Nothing", 4, Getter(&Camera::clearFlags)},
        EnumFieldCase{"Light", "m_type", "Point", 2, Getter(&Light::type)},
        EnumFieldCase{"MeshRenderer", "m_primitive", "Cylinder", 2,
                      Getter(&MeshRenderer::primitive)}));

TEST_F(FileFieldsTest, AnUnknownNameIsLoggedWithFilePathAndFieldAndTheDefaultStays) {
    // The capture has to exist before Build, since the message is logged while the template is
    // being instantiated.
    Platform::LogCapture log;
    GameObject* probe = Build("UI.Text", "m_alignment", "MiddleMiddle");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetComponent<Text>()->alignment(), Engine::UI::TextAnchor::UpperLeft);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The expected text stops after the first name of the list, so names added further on do not
    // break this test.
    EXPECT_NE(lines[0].message.find("Object0: Holder/Probe [UI.Text].m_alignment: unknown name "
                                    "'MiddleMiddle' (one of UpperLeft,"),
              std::string::npos)
        << lines[0].message;
}

// Walks the packaged files with what the registry knows of each field, and
// reports every enumeration written as a number, every unknown name, and every
// type or field it cannot see (whose enumerations it could not check).
class PackagedWalk {
public:
    // In the order the walk meets them: an object's transform, then its components, its overrides
    // and its children. A test below compares the whole list, so that order counts.
    std::vector<std::string> problems;

    // Tells the kind of file by its shape, and the order of the branches decides when several
    // would fit: a list of objects, an object holding such a list, a data file with a type string,
    // then a single object. JSON that matches none of them is passed over.
    void File(const std::string& path) {
        const auto json = Platform::Resources::LoadJson(path);
        if (!json) {
            problems.push_back(path + ": not readable");
            return;
        }
        // Set before the walk starts, because Object puts it in front of each location it reports.
        m_file = path;
        if (json->is_object() && json->contains("layers")) return;  // an animator: names of its own
        if (json->is_array()) {
            for (const auto& object : *json)
                Object(object, object.value("name", "?"), "");
        } else if (json->is_object() && json->contains("objects")) {
            for (const auto& object : (*json)["objects"])
                Object(object, object.value("name", "?"), "");
        } else if (json->is_object() && json->contains("type") && (*json)["type"].is_string()) {
            if (const auto* data = ComponentRegistry::FindData((*json)["type"].get<std::string>()))
                DataFields(*data, json->value("fields", nlohmann::json::object()), path);
        } else if (json->is_object() && IsObject(*json)) {
            Object(*json, json->value("name", "?"), "");
        }
    }

private:
    // One of these keys is enough. It keeps JSON that is no object template, such as a settings
    // file, from being walked as one.
    static bool IsObject(const nlohmann::json& j) {
        for (const char* key : {"components", "children", "transform", "template"})
            if (j.contains(key)) return true;
        return false;
    }

    // The transform kind a template's root is made with ("" for a plain one).
    static std::string TemplateKind(const std::string& path, int depth = 0) {
        // The file's own transform type wins; only without one is the template it is based on
        // followed. The depth limit ends a chain that loops back on itself: files at depths 0 to 8
        // are considered, and past that the answer is the plain kind.
        const auto json = Platform::Resources::LoadJson(path);
        if (!json || !json->is_object() || depth > 8) return "";
        if (auto t = json->find("transform"); t != json->end() && t->contains("type"))
            return (*t)["type"].get<std::string>();
        if (auto t = json->find("template"); t != json->end() && t->is_string())
            return TemplateKind(t->get<std::string>(), depth + 1);
        return "";
    }

    // The kind comes by value and is settled in steps: the parent's to begin with, then that of
    // the template's root if there is a template, then the object's own transform type. A child
    // that names neither, under a UI.RectTransform parent, is therefore checked as a
    // UI.RectTransform.
    void Object(const nlohmann::json& o, const std::string& path, std::string kind) {
        if (auto t = o.find("template"); t != o.end() && t->is_string())
            kind = TemplateKind(t->get<std::string>());
        const std::string where = m_file + ": " + path;
        if (auto t = o.find("transform"); t != o.end() && t->is_object()) {
            if (auto type = t->find("type"); type != t->end()) kind = type->get<std::string>();
            TransformFields(*t, kind, where + " transform");
        }
        for (const auto& c : o.value("components", nlohmann::json::array()))
            ComponentFields(c.value("type", ""), c.value("fields", nlohmann::json::object()),
                            where);
        for (const auto& ov : o.value("overrides", nlohmann::json::array())) {
            const std::string at = where + "/" + ov.value("path", "");
            // An override may change only a transform; without this test its missing component
            // name would be reported as an unknown type.
            if (ov.contains("component"))
                ComponentFields(ov.value("component", ""),
                                ov.value("fields", nlohmann::json::object()), at);
            if (auto t = ov.find("transform"); t != ov.end() && t->is_object())
                TransformFields(*t, kind, at + " transform");
        }
        // Last, so that the children inherit the kind as settled above and not the one passed in.
        for (const auto& child : o.value("children", nlohmann::json::array()))
            Object(child, path + "/" + child.value("name", "?"), kind);
    }

    void TransformFields(const nlohmann::json& t, const std::string& kind,
                         const std::string& where) {
        const auto fields = t.value("fields", nlohmann::json::object());
        // Returns before the kind is looked up: a transform without fields has nothing to check,
        // even if its kind is not in the registry.
        if (fields.empty()) return;
        const auto* type = ComponentRegistry::FindTransform(kind);
        if (!type) {
            problems.push_back(where + ": fields on a transform of unknown kind '" + kind + "'");
            return;
        }
        for (auto f = fields.begin(); f != fields.end(); ++f) {
            const auto* binding = type->FindField(f.key());
            if (!binding) {
                problems.push_back(where + "." + f.key() + ": no such field");
                continue;
            }
            Value(f.value(), binding->shape, where + "." + f.key());
        }
    }

    void ComponentFields(const std::string& typeName, const nlohmann::json& fields,
                         const std::string& where) {
        // Here the type is looked up even when there are no fields, so an unknown component is
        // reported once in either case.
        const auto* type = ComponentRegistry::Find(typeName);
        if (!type) {
            problems.push_back(where + ": unknown component type '" + typeName + "'");
            return;
        }
        for (auto f = fields.begin(); f != fields.end(); ++f) {
            const auto* binding = type->FindField(f.key());
            if (!binding) {
                problems.push_back(where + " [" + typeName + "]." + f.key() + ": no such field");
                continue;
            }
            Value(f.value(), binding->shape, where + " [" + typeName + "]." + f.key());
        }
    }

    // Serves whole data files and data nested in a field alike. It and Value call each other,
    // going one level deeper into the JSON each time, so the recursion ends with the file.
    void DataFields(const Engine::DataType& type, const nlohmann::json& fields,
                    const std::string& where) {
        for (auto f = fields.begin(); f != fields.end(); ++f) {
            const auto* binding = type.FindField(f.key());
            if (!binding) {
                problems.push_back(where + "." + f.key() + ": no such field");
                continue;
            }
            Value(f.value(), binding->shape, where + "." + f.key());
        }
    }

    void Value(const nlohmann::json& v, const FieldShape& shape, const std::string& where) {
        // A list of names or of data is checked element by element with the same shape, and the
        // index joins the location: a number in second place of m_list is reported at m_list[1].
        // The void type stands for a field that holds no data object.
        if (v.is_array() && (shape.enumNames || shape.dataType != typeid(void))) {
            for (std::size_t i = 0; i < v.size(); ++i)
                Value(v[i], shape, where + "[" + std::to_string(i) + "]");
            return;
        }
        if (shape.enumNames) {
            if (v.is_number()) {
                // Numbers are a problem only for fields with enumeration names; an ordinary
                // numeric field such as m_fontSize never gets here.
                problems.push_back(where + ": the number " + v.dump() + " for a name");
            } else if (v.is_string() && !shape.enumNames->ValueOf(v.get<std::string>())) {
                problems.push_back(where + ": unknown name " + v.dump());
            }
        } else if (shape.dataType != typeid(void) && v.is_object()) {
            if (const auto* data = ComponentRegistry::FindData(shape.dataType))
                DataFields(*data, v, where);
        }
    }

    std::string m_file;
};

TEST_F(FileFieldsTest, NoPackagedFileWritesAnEnumerationAsANumber) {
    Platform::Resources::Reset();
    PackagedWalk walk;
    int files = 0;
    for (const std::string& path : Platform::Resources::List("")) {
        // The length is tested first because the subtraction is unsigned: for a shorter path it
        // would wrap round and substr would throw.
        if (path.size() < 5 || path.substr(path.size() - 5) != ".json") continue;
        walk.File(path);
        ++files;
    }
    // An empty listing would leave no problems and pass, so at least one file must have been
    // walked.
    ASSERT_GT(files, 0) << "no packaged files under " << Platform::Resources::Root();
    std::string all;
    for (const auto& p : walk.problems)
        all += p + "\n";
    EXPECT_TRUE(walk.problems.empty()) << all;
}

// The walk itself finds what it is there to find.
TEST_F(FileFieldsTest, TheWalkFindsANumberWhereANameBelongs) {
    // Two faults among good fields: MiddleCenter is a known name and the font size is a plain
    // number, so neither may appear in the result.
    Platform::Resources::SetRoot(m_dir.Path());
    std::ofstream(m_dir.Path() / "Bad.json") << R"({"name": "Bad",
        "transform": {"type": "UI.RectTransform", "fields": {"anchors": "middle-middle"}},
        "components": [{"type": "Engine.Animator", "fields": {"m_updateMode": 1}}],
        "children": [{"name": "Label",
                      "components": [{"type": "UI.Text", "fields": {"m_alignment": "MiddleCenter",
                                                                    "m_fontSize": 40}}]}]})";
    PackagedWalk walk;
    walk.File("Bad");
    EXPECT_EQ(walk.problems,
              (std::vector<std::string>{
                  "Bad: Bad transform.anchors: unknown name \"middle-middle\"",
                  "Bad: Bad [Engine.Animator].m_updateMode: the number 1 for a name"}));
}

// The packaged settings stand in for the backend's until it answers (and for good with
// `--backend off`): their gameplay section must be the stand-in backend's, key for key, even
// for keys the reader passes over, or the first levels play by other rules than later ones.
void Differences(const nlohmann::json& packaged, const nlohmann::json& served,
                 const std::string& path, std::vector<std::string>& out) {
    if (packaged.is_object() && served.is_object()) {
        for (const auto& [key, value] : packaged.items()) {
            // The membership test also guards the lookup below it, since indexing a const JSON
            // object with a missing key is undefined.
            if (!served.contains(key))
                out.push_back(path + "/" + key + ": only in the packaged copy");
            else
                Differences(value, served[key], path + "/" + key, out);
        }
        // Only absence is looked for in this direction; keys on both sides were compared in the
        // first loop.
        for (const auto& [key, value] : served.items())
            if (!packaged.contains(key)) out.push_back(path + "/" + key + ": only the backend's");
        return;
    }
    // Arrays of equal length are compared by index, which names the element that differs. With
    // unequal lengths they fall through and are reported whole.
    if (packaged.is_array() && served.is_array() && packaged.size() == served.size()) {
        for (std::size_t i = 0; i < packaged.size(); ++i)
            Differences(packaged[i], served[i], path + "/" + std::to_string(i), out);
        return;
    }
    // The JSON library compares numbers by value across integer and floating types, so 1 and 1.0
    // count as equal here.
    if (packaged != served)
        out.push_back(path + ": packaged " + packaged.dump() + ", backend " + served.dump());
}

// Parses without exceptions: a missing or malformed file gives a discarded value, which is not an
// object and so stops the test at its first assertions.
nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(PackagedSettingsTest, TheGameplaySectionIsTheStandInBackendsKeyForKey) {
    const std::filesystem::path resources(POLICE_DEFAULT_RESOURCES_DIR);
    const nlohmann::json packaged = ReadJson(resources / "Configs" / "GameSettings.json");
    const nlohmann::json served =
        ReadJson(resources.parent_path() / "backend" / "content" / "settings.json");
    ASSERT_TRUE(packaged.is_object() && packaged.contains("gameplaySettings"));
    ASSERT_TRUE(served.is_object() && served.contains("gameplaySettings"));
    ASSERT_TRUE(packaged["gameplaySettings"].is_object());
    std::vector<std::string> differences;
    Differences(packaged["gameplaySettings"], served["gameplaySettings"], "gameplaySettings",
                differences);
    std::string all;
    for (const std::string& line : differences)
        all += line + "\n";
    EXPECT_TRUE(differences.empty()) << all;
}

// The comparison itself names what differs.
TEST(PackagedSettingsTest, TheComparisonNamesEachDifference) {
    const auto packaged = nlohmann::json::parse(
        R"({"loopXLevels": 1, "levelSpeedMutliplier": 1.0, "prizeBoxSettings": {"prizeOrder": [0, 1]}})");
    const auto served = nlohmann::json::parse(
        R"({"loopXLevels": 2, "levelSpeedMultiplier": 1.0, "prizeBoxSettings": {"prizeOrder": [0, 2]}})");
    // A key spelt differently on the two sides gives two entries, one from each loop, and the
    // equal first element of prizeOrder gives none. The library iterates keys in sorted order,
    // hence levelSpeedMutliplier before loopXLevels, with the backend's own key after both.
    std::vector<std::string> differences;
    Differences(packaged, served, "g", differences);
    EXPECT_EQ(differences, (std::vector<std::string>{
                               "g/levelSpeedMutliplier: only in the packaged copy",
                               "g/loopXLevels: packaged 1, backend 2",
                               "g/prizeBoxSettings/prizeOrder/1: packaged 1, backend 2",
                               "g/levelSpeedMultiplier: only the backend's",
                           }));
}

}  // namespace
