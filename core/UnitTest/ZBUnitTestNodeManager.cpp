/*
 * Registrations gather in one static list, and the manager turns them into nodes split by mode,
 * grouped by name and ordered by priority. A ZBUnitTestRunner has to exist before the tests run,
 * because it attaches the delegates that turn a test's report into the node's flags.
 * RunAllMethodsEdit then calls the edit-mode functions one after another, giving up frames until
 * each has reported, and SaveToJson writes the results from the same nodes.
 */
#include "core/UnitTest/ZBUnitTestNodeManager.h"

#include "core/Utils/FileUtils.h"
#include "platform/device/Log.h"
#include "platform/engine/JsonUtility.h"

#include <algorithm>
#include <cctype>

namespace ZBCore::UnitTest {

namespace {

constexpr const char* LOG = "unit-test";

std::vector<ZBUnitTestRegistration>& Registrations() {
    // A static inside the function is built on first use, so the registrations that run during
    // static initialisation find it ready whatever order the source files are initialised in.
    static std::vector<ZBUnitTestRegistration> registrations;
    return registrations;
}

// "A::B::C" as the full class name "A.B.C".
std::string FullClassName(std::string_view qualified) {
    std::string name;
    for (std::size_t i = 0; i < qualified.size(); ++i) {
        // Each "::" becomes one dot, except at the start, and spaces are dropped: both "::A::B"
        // and "A :: B" give "A.B". A single colon is kept.
        if (qualified[i] == ':' && i + 1 < qualified.size() && qualified[i + 1] == ':') {
            if (!name.empty()) name += '.';
            ++i;
        } else if (qualified[i] != ' ') {
            name += qualified[i];
        }
    }
    return name;
}

using Node = std::shared_ptr<ZBUnitTestNodeInfo>;

std::optional<ZBUnitTestNodeGroups> GroupsOf(std::vector<Node> nodes) {
    if (nodes.empty()) return std::nullopt;
    // The sort by name sets the order of the groups. Being stable, it leaves tests of one group in
    // the order they were registered.
    std::stable_sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) {
        return ZBUnitTestNodeManager::GroupNameLess(a->GroupName(), b->GroupName());
    });
    ZBUnitTestNodeGroups groups;
    for (auto& node : nodes) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& group) { return group.first == node->GroupName(); });
        // insert returns the new group's position, so the push below works for a found group and a
        // new one alike.
        if (it == groups.end()) it = groups.insert(groups.end(), {node->GroupName(), {}});
        it->second.push_back(std::move(node));
    }
    for (auto& [name, group] : groups) {
        // Stable again, so equal priorities keep registration order: 5, -1, 5 becomes -1 and then
        // the two 5s as they came.
        std::stable_sort(group.begin(), group.end(), [](const Node& a, const Node& b) {
            return a->Priority() < b->Priority();
        });
    }
    return groups;
}

}  // namespace

const char* ToString(UnitTestType type) {
    return type == EDIT_MODE ? "EDIT_MODE" : "PLAY_MODE";
}

bool ZBUnitTestRegistry::Add(std::string_view qualifiedClassName, std::string_view methodName,
                             ZBUnitTestFunction function, ZBUnitTestAttribute attribute) {
    Registrations().push_back({FullClassName(qualifiedClassName), std::string(methodName),
                               std::move(function), std::move(attribute)});
    // The value exists so that the registration macro can make the call as the initialiser of a
    // static bool.
    return true;
}

const std::vector<ZBUnitTestRegistration>& ZBUnitTestRegistry::All() {
    return Registrations();
}

// Orders names by letter first and by case only to break a tie, so "alpha" comes before "Beta",
// and "save" before "Save" before "Saves". Identical names give false both ways, as the sort
// requires.
bool ZBUnitTestNodeManager::GroupNameLess(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        // The cast matters because std::tolower is undefined for a negative char other than EOF.
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    const bool caseless =
        std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                     [&](char x, char y) { return lower(x) < lower(y); });
    if (caseless) return true;
    const bool caselessAfter =
        std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                     [&](char x, char y) { return lower(x) < lower(y); });
    if (caselessAfter) return false;
    // The same letters: at the first difference in case, lower case first.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) return std::islower(static_cast<unsigned char>(a[i])) != 0;
    }
    return false;
}

ZBUnitTestNodeManager::ZBUnitTestNodeManager(
    const std::vector<ZBUnitTestRegistration>& registrations) {
    GetAllAtributes(registrations);
}

void ZBUnitTestNodeManager::GetAllAtributes(
    const std::vector<ZBUnitTestRegistration>& registrations) {
    std::vector<Node> edit;
    std::vector<Node> play;
    for (const auto& registration : registrations) {
        // An empty function is dropped here because calling it later would throw.
        if (!registration.attribute || !registration.function) continue;
        auto node =
            std::make_shared<ZBUnitTestNodeInfo>(registration.className, registration.methodName,
                                                 registration.function, registration.attribute);
        (node->GetUnitTestType() == EDIT_MODE ? edit : play).push_back(std::move(node));
    }
    m_nodeInfoGroupEDIT = GroupsOf(std::move(edit));
    m_nodeInfoGroupPLAY = GroupsOf(std::move(play));
}

Engine::Routine ZBUnitTestNodeManager::RunAllMethodsEdit() {
    if (!m_nodeInfoGroupEDIT) co_return;
    // The groups are fixed at construction, so the lists stay valid while it runs.
    for (const auto& [groupName, nodes] : *m_nodeInfoGroupEDIT) {
        for (const auto& node : nodes) {
            Platform::Log::Info(LOG, "running {}.{} ({} / {})", node->ClassName(),
                                node->MethodName(), groupName, node->TestName());
            // The test may report during this call, in which case the loop below does not wait at
            // all, or on a later frame.
            node->Function()(node->Callback());
            // There is no time limit: a test has to report success or failure before the next one
            // can start. The flag is set by the runner's delegate, so without a runner the wait
            // would not end.
            while (!node->OnFinishedCallback()) {
                auto wait = Engine::NextFrame{};
                co_await wait;
            }
        }
    }
}

std::string ZBUnitTestNodeManager::ResultsFileName(std::string_view modeType) {
    return std::string(RESULTS_FILE_PREFIX) + std::string(modeType) + ".json";
}

bool ZBUnitTestNodeManager::SaveToJson(
    const std::optional<ZBUnitTestNodeGroups>& dictionaryNodeInfo, std::string_view modeType) {
    // Having nothing to save counts as success, and no file is written.
    if (!dictionaryNodeInfo || dictionaryNodeInfo->empty()) return true;
    nlohmann::json records = nlohmann::json::array();
    for (const auto& [groupName, nodes] : *dictionaryNodeInfo) {
        for (const auto& node : nodes) {
            // A test that has not reported is recorded with the result false, the same as a failed
            // one.
            const ZembraUnitTestInfo info{node->GroupName(), node->TestName(), node->Priority(),
                                          node->OutputCallback()};
            records.push_back({{"GroupName", info.GroupName},
                               {"TestName", info.TestName},
                               {"Priority", info.Priority},
                               {"Result", info.Result}});
        }
    }
    if (records.empty()) return true;
    const auto text = Engine::JsonUtility::ToJson({{"UnitTestInfo", std::move(records)}}, true);
    if (!text) {
        Platform::Log::Error(LOG, "the {} results hold a text that is not UTF-8; not written",
                             modeType);
        // Leaving before the write keeps a results file from an earlier run as it was.
        return false;
    }
    return Utils::FileUtils::CreateWriteTextFile(RESULTS_FOLDER, ResultsFileName(modeType), *text);
}

// ---- the runner

class ZBUnitTestRunner::NodeDelegate final : public ZBUnitTestCallback::IDelegate {
public:
    explicit NodeDelegate(ZBUnitTestNodeInfo& node) : m_node(node) {}

    void OnSuccess(const std::string& callerName, const std::string&, int) override {
        Finish(true, callerName);
    }
    void OnFailure(const std::string& callerName, const std::string& callerPath,
                   int callerLineNumber) override {
        Platform::Log::Warning(LOG, "{} failed in {} ({}:{})", m_node.TestName(), callerName,
                               callerPath, callerLineNumber);
        Finish(false, callerName);
    }

private:
    void Finish(bool passed, const std::string&) {
        // The result is set before the finished flag, so it is in place for whoever sees the test
        // as finished. If a test reports twice, the later result stands.
        m_node.SetOutputCallback(passed);
        m_node.SetOnFinishedCallback(true);
    }

    ZBUnitTestNodeInfo& m_node;
};

ZBUnitTestRunner::ZBUnitTestRunner(ZBUnitTestNodeManager& manager) : m_manager(manager) {
    // Pointers let one loop cover both modes without copying the groups; a mode without tests is
    // an empty optional and is skipped.
    for (const auto* groups : {&manager.NodeInfoGroupEDIT(), &manager.NodeInfoGroupPLAY()}) {
        if (!*groups) continue;
        for (const auto& [name, nodes] : **groups) {
            for (const auto& node : nodes) {
                // The callback keeps a bare pointer to the delegate. Holding each delegate by
                // unique_ptr fixes its address while the vector grows.
                m_delegates.push_back(std::make_unique<NodeDelegate>(*node));
                node->Callback().Initialise(m_delegates.back().get());
            }
        }
    }
}

// The nodes are shared objects that can outlive the runner. Their callbacks are detached here
// because the delegates are destroyed with it; a later report then does nothing.
ZBUnitTestRunner::~ZBUnitTestRunner() {
    for (const auto* groups : {&m_manager.NodeInfoGroupEDIT(), &m_manager.NodeInfoGroupPLAY()}) {
        if (!*groups) continue;
        for (const auto& [name, nodes] : **groups) {
            for (const auto& node : nodes)
                node->Callback().Initialise(nullptr);
        }
    }
}

Engine::Routine ZBUnitTestRunner::RunEditModeAndSave() {
    auto run = m_manager.RunAllMethodsEdit();
    co_await run;
    // Reached only after the last edit-mode test has reported, so the saved results are final.
    ZBUnitTestNodeManager::SaveToJson(m_manager.NodeInfoGroupEDIT(), ToString(EDIT_MODE));
}

}  // namespace ZBCore::UnitTest
