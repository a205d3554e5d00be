/*
 * Checks level content by loading it through the game's own loaders and noting what is missing or
 * inconsistent. It samples the speed curve, then loads each level asset, checks its fields, and
 * builds its chase and police scenes one at a time, so that the checks can search real objects
 * and, for one field, the scene's JSON. Log lines written while assets load are captured and
 * turned into problems beside those the checks find themselves. Problems reach the report through
 * Add, which drops repeats, so a scene shared by several levels does not list the same one twice.
 */
#include "game/devtools/ContentValidator.h"

#include "core/Localisation/LocalisationManager.h"
#include "core/UI/UIAnimator.h"
#include "game/chase/CarAI.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/CarSpawner.h"
#include "game/chase/ChaseLevel.h"
#include "game/chase/EndOfLevelTrigger.h"
#include "game/chase/PlayerTrackCarSpawner.h"
#include "game/chase/SirensController.h"
#include "game/chase/TrainSpawner.h"
#include "game/flow/GameplayConfig.h"
#include "game/flow/Layers.h"
#include "game/flow/LevelData.h"
#include "game/flow/LightingScriptable.h"
#include "game/police/Cop.h"
#include "game/police/LevelRoot.h"
#include "game/police/ObjectStateCopy.h"
#include "game/police/PickupDriver.h"
#include "game/police/Suspect.h"
#include "game/police/TaserCop.h"
#include "game/police/TimelinesController.h"
#include "game/police/WastedStoryPanel.h"
#include "gameplay/motion/SplineArcLength.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/TimelinePlayer.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/Collider.h"
#include "platform/engine/DataAssets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectBuilder.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/engine/World.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace {

using Problem = ContentValidator::Problem;

// Warnings and errors written while it lives, kept instead of shown. The
// check runs without the game's services, so a component asking for one as it
// is made says so; that is the check's setting, not a fault of the content.
class Collector {
public:
    // Replaces the log sink with one that holds this object's address, which is why copying is
    // deleted. Collectors may nest: each puts back the sink it found, so they have to end in the
    // reverse order of their creation, as local variables do.
    Collector() {
        m_previous = Platform::Log::SetSink(
            [this](Platform::LogLevel level, std::string_view, std::string_view message) {
                if (level == Platform::LogLevel::Info) return;
                if (message.find("called before start-up registered its service") !=
                    std::string_view::npos)
                    return;
                m_lines.emplace_back(message);
            });
    }
    ~Collector() { Platform::Log::SetSink(std::move(m_previous)); }
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    // Empties the list as it hands it over, so a second call gives just the lines written since
    // the first.
    std::vector<std::string> Take() { return std::exchange(m_lines, {}); }

private:
    std::vector<std::string> m_lines;
    Platform::Log::Sink m_previous;
};

// A dot counts only after the last slash: "Levels/a.json" becomes "Levels/a", while "v1.2/a" stays
// as it is.
std::string WithoutExtension(std::string path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    return path;
}

// A loader's line ("Scenes/X: Root/Child components[0]: unknown type 'T'") as a
// problem of `file`: the object path split off when the line names the file.
Problem FromLogLine(const std::string& file, const std::string& line) {
    std::string_view rest(line);
    for (const std::string& prefix : {file + ".json: ", file + ": "}) {
        if (!rest.starts_with(prefix)) continue;
        rest.remove_prefix(prefix.size());
        // The text up to the next ": " becomes the object and the remainder the message:
        // "Scenes/X: Root/Child components[0]: unknown type 'T'" gives the object "Root/Child
        // components[0]" and the message "unknown type 'T'". Without a second colon the object
        // stays empty, and a line that does not begin with the file's name is kept whole.
        const auto colon = rest.find(": ");
        if (colon == std::string_view::npos) return {file, "", std::string(rest)};
        return {file, std::string(rest.substr(0, colon)), std::string(rest.substr(colon + 2))};
    }
    return {file, "", line};
}

// Walks up the parents and puts each name in front of the path so far, which gives the
// "Root/Child" form that the loaders' lines use too.
std::string PathOf(const Engine::GameObject& object) {
    std::string path = object.name();
    for (const Engine::Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// Gathers the components root by root, switched-off objects included, since content that starts
// hidden must be checked as well. Null and destroyed roots are passed over, so an object that
// could not be built does not stop the checks on the others.
template <class T>
std::vector<T*> FindAll(const std::vector<Engine::GameObject*>& roots) {
    std::vector<T*> found;
    for (Engine::GameObject* root : roots) {
        if (!root || !root->IsAlive()) continue;
        for (T* c : root->GetComponentsInChildren<T>(true))
            found.push_back(c);
    }
    return found;
}

// A timeline target as the player resolves it: top-level name, then the path below it.
Engine::GameObject* Resolve(const std::vector<Engine::GameObject*>& roots, Engine::GameObject& own,
                            std::string_view path) {
    while (path.starts_with('/'))
        path.remove_prefix(1);
    // An empty path, or one made of slashes alone, means the player's own object.
    if (path.empty()) return &own;
    const auto slash = path.find('/');
    const std::string_view top = path.substr(0, slash);
    const std::string_view below =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Top-level names may repeat. A root with the right name but without the path below it does
    // not end the search; the next root of that name is tried.
    for (Engine::GameObject* root : roots) {
        if (!root || !root->IsAlive() || root->name() != top) continue;
        if (below.empty()) return root;
        if (Engine::Transform* t = root->transform().Find(below)) return &t->gameObject();
    }
    return nullptr;
}

// An animator on an object the file keeps switched off has not read its
// file yet; reading it is all its creation does.
std::shared_ptr<const Engine::AnimatorController> ControllerOf(const Engine::Animator& animator) {
    // Creation runs by hand only while there is no controller, so an animator that has already
    // read its file is left alone. The result can still be null, and callers test for that.
    if (!animator.controller()) const_cast<Engine::Animator&>(animator).OnCreate();
    return animator.controller();
}

bool HasState(const Engine::AnimatorController& controller, std::string_view state) {
    // FindState answers with a negative number when a layer lacks the state; one layer that has it
    // is enough.
    for (const auto& layer : controller.layers())
        if (layer.FindState(state) >= 0) return true;
    return false;
}

// The animators a component plays its states on: those at and under its
// object, and those of the objects its state copies copy.
std::vector<const Engine::Animator*> AnimatorsOf(const Engine::Component& component) {
    // An animator can appear twice here, when a copied object lies under the component's own. That
    // does no harm, because the list is only asked whether some animator in it has a state.
    std::vector<const Engine::GameObject*> objects{&component.gameObject()};
    for (const ObjectStateCopy* copy :
         component.gameObject().GetComponentsInChildren<ObjectStateCopy>(true))
        if (copy->objectToCopy()) objects.push_back(copy->objectToCopy());
    std::vector<const Engine::Animator*> animators;
    for (const Engine::GameObject* object : objects)
        for (const Engine::Animator* a : object->GetComponentsInChildren<Engine::Animator>(true))
            animators.push_back(a);
    return animators;
}

// Holds what one run gathers: the language table, the problems with their texts, and the JSON of
// the scene being checked. Run moves the problems out into the report at its end, so an instance
// serves for a single run.
class Validator {
public:
    ContentValidator::Report Run() {
        ContentValidator::Report report;
        // The key checks compare against this table, so it has to be read and selected before the
        // first level is checked.
        m_localisation.ReadLanguageFile(ZBLocalisation::LocalisationManager::DEFAULT_LANGUAGE_ID);
        m_localisation.SetLanguage(ZBLocalisation::LocalisationManager::DEFAULT_LANGUAGE_ID);
        CheckSpeedCurve();
        std::set<std::string> scenes;
        std::map<std::string, std::string> ids;  // clientID -> its file
        for (const std::string& entry : Platform::Resources::List(LevelData::FOLDER)) {
            if (!entry.ends_with(".json")) continue;
            const std::string file = WithoutExtension(entry);
            std::optional<LevelData> level;
            {
                // Lives just for the load. Its lines are taken and it ends before CheckLevel,
                // which sets up collectors of its own.
                Collector log;
                level = Engine::DataAssets::Load<LevelData>(file);
                for (const std::string& line : log.Take())
                    Add(FromLogLine(file, line));
            }
            // A level that fails to load is not counted. When none loads, the zero count becomes a
            // problem of its own below, so an empty folder does not pass as valid content.
            if (!level) continue;
            ++report.levels;
            CheckLevel(file, *level, ids);
            // Counts distinct names: two levels sharing one chase scene add a single entry. A name
            // is counted even when CheckLevel found no such scene.
            for (const ZBGameplay::SceneReference* scene :
                 {&level->chaseScene, &level->policeScene})
                if (!scene->m_name.empty()) scenes.insert(scene->m_name);
        }
        if (report.levels == 0) Add({LevelData::FOLDER, "", "no level asset could be read"});
        report.scenes = static_cast<int>(scenes.size());
        report.problems = std::move(m_problems);
        return report;
    }

private:
    void Add(Problem problem) {
        // Two problems are the same when their full text is, that is file, object and message
        // together. The first one keeps its place, so the report follows the order of the checks.
        const std::string line = problem.ToString();
        if (m_seen.insert(line).second) m_problems.push_back(std::move(problem));
    }

    // A missing key is recognised by the fallback text that GetString gives back, so an entry
    // whose own text equals FALLBACK_TEXT would be reported as missing too.
    void CheckKey(const std::string& file, const std::string& field, const std::string& key) {
        if (key.empty()) {
            Add({file, field, "no localisation key"});
        } else if (m_localisation.GetString(key) ==
                   ZBLocalisation::LocalisationManager::FALLBACK_TEXT) {
            Add({file, field, fmt::format("key '{}' is not in the English table", key)});
        }
    }

    // Finds the config by the "type" written in its JSON and not by a file name; the first match
    // in the folder's listing is the one checked.
    void CheckSpeedCurve() {
        std::string file;
        for (const std::string& entry : Platform::Resources::List(GameplayConfig::FOLDER)) {
            const auto json = Platform::Resources::LoadJson(entry);
            if (json && json->is_object() && json->value("type", "") == GameplayConfig::TYPE_NAME) {
                file = WithoutExtension(entry);
                break;
            }
        }
        if (file.empty()) {
            Add({GameplayConfig::FOLDER, "", "no GameplayConfig asset"});
            return;
        }
        Collector log;
        const std::optional<GameplayConfig> config = Engine::DataAssets::Load<GameplayConfig>(file);
        for (const std::string& line : log.Take())
            Add(FromLogLine(file, line));
        if (!config) return;
        // Takes evenly spaced points with both ends included, which is why the loop runs to
        // SPEED_CURVE_SAMPLES itself: with 100 samples and an end of 2, say, i = 25 gives t = 0.5.
        // The first point that fails ends the check, so a curve yields at most one problem here.
        for (int i = 0; i <= ContentValidator::SPEED_CURVE_SAMPLES; ++i) {
            const float t = ContentValidator::SPEED_CURVE_END * static_cast<float>(i) /
                            static_cast<float>(ContentValidator::SPEED_CURVE_SAMPLES);
            // NaN fails it too.
            if (!(config->speedCurve.Evaluate(t) > 0.0f)) {
                Add({file, "speedCurve",
                     fmt::format("falls to {} at {:.3f}; it must stay above 0 up to {}",
                                 config->speedCurve.Evaluate(t), t,
                                 ContentValidator::SPEED_CURVE_END)});
                return;
            }
        }
    }

    // The map of ids is shared by all levels of the run, since a repeated id shows only between
    // files. The first level to use an id stays its owner in the map, and each later one is
    // reported with that first file's name.
    void CheckLevel(const std::string& file, const LevelData& level,
                    std::map<std::string, std::string>& ids) {
        if (level.clientID.empty()) {
            Add({file, "clientID", "no client id"});
        } else if (auto [it, fresh] = ids.emplace(level.clientID, file); !fresh) {
            Add({file, "clientID",
                 fmt::format("'{}' is also the client id of {}", level.clientID, it->second)});
        }
        // In the loaded level an unset lighting field and a name that led to no asset look alike:
        // both leave lightingData empty. The JSON is read again to tell them apart, and a problem
        // is added only when a name is written there and nothing was loaded for it.
        if (const auto json = Platform::Resources::LoadJson(file); json && json->is_object()) {
            const auto fields = json->find("fields");
            if (fields != json->end() && fields->is_object()) {
                const auto lighting = fields->find("lightingData");
                if (lighting != fields->end() && lighting->is_string() && !level.lightingData)
                    Add({file, "lightingData",
                         fmt::format("no lighting asset '{}'", lighting->get<std::string>())});
            }
        }
        CheckKey(file, "dispatchTextLocalisedKey", level.dispatchTextLocalisedKey);
        CheckKey(file, "caseSolvedLocalisedKey", level.caseSolvedLocalisedKey);
        if (level.decisionsList.empty()) Add({file, "decisionsList", "no decisions"});
        for (std::size_t i = 0; i < level.decisionsList.size(); ++i) {
            const Decision& d = level.decisionsList[i];
            const std::string at = fmt::format("decisionsList[{}]", i);
            CheckKey(file, at + ".passBtnTextLocalisedKey", d.passBtnTextLocalisedKey);
            CheckKey(file, at + ".failBtnTxtLocalisedKey", d.failBtnTxtLocalisedKey);
        }
        // CheckScene runs the lambda before it returns, so capturing level by reference is enough.
        CheckScene(file, "chaseScene", level.chaseScene,
                   [&](const std::string& scene, auto& roots) { CheckChase(scene, roots, level); });
        CheckScene(
            file, "policeScene", level.policeScene,
            [&](const std::string& scene, auto& roots) { CheckPolice(scene, roots, level); });
    }

    // Builds the scene into a scene of its own, runs `check` on its top-level
    // objects and destroys them again.
    template <class Check>
    void CheckScene(const std::string& levelFile, const char* field,
                    const ZBGameplay::SceneReference& reference, Check&& check) {
        if (reference.m_name.empty()) {
            Add({levelFile, field, "no scene named"});
            return;
        }
        const std::string name = reference.m_name;
        const std::string file = std::string(Engine::SceneManager::SCENES_FOLDER) + name;
        // A scene that cannot be found is a problem of the level naming it, while one that is
        // found but has the wrong layout is filed under the scene itself, a few lines below.
        if (!Engine::SceneManager::CanLoadScene(name)) {
            Add({levelFile, field, fmt::format("no scene '{}'", name)});
            return;
        }
        const auto json = Platform::Resources::LoadJson(file);
        // Two layouts are accepted: a bare array of objects, or an object with that array under
        // "objects". The pointer looks into json, which therefore has to stay in place until the
        // checks are done.
        const nlohmann::json* objects = nullptr;
        if (json && json->is_array()) objects = &*json;
        if (json && json->is_object())
            if (auto it = json->find("objects"); it != json->end() && it->is_array())
                objects = &*it;
        if (!objects) {
            Add({file, "", "not a list of objects"});
            return;
        }
        // Declared before the scene, so it ends only when the function returns, after the objects
        // are destroyed and the scene is unloaded.
        Engine::detail::World::Scope scope;
        const Engine::Scene scene = Engine::SceneManager::CreateScene("validate " + name);
        std::vector<Engine::GameObject*> roots;
        {
            Collector log;
            Engine::detail::ObjectBuilder builder(file);
            for (const auto& node : *objects)
                roots.push_back(builder.Build(node, nullptr, scene.handle()));
            // Finish needs all the roots built first, and the log is read after it so that the
            // lines it writes are caught as well.
            builder.Finish();
            for (const std::string& line : log.Take()) {
                // Unbound timeline targets are checked, with their files, below.
                if (line.starts_with("timeline '")) continue;
                Add(FromLogLine(file, line));
            }
        }
        // Lets SceneComponent read the scene as written while check runs. It is cleared straight
        // afterwards because the JSON belongs to this call alone.
        m_sceneJson = objects;
        {
            Collector quiet;  // the checks' own calls may log what they find
            check(file, roots);
        }
        m_sceneJson = nullptr;
        // Roots that are null or already destroyed are skipped; the scene is unloaded once the
        // others are gone.
        for (Engine::GameObject* root : roots)
            if (root && root->IsAlive()) Engine::GameObject::DestroyImmediate(root);
        Engine::SceneManager::UnloadScene(scene);
    }

    // With several LevelRoots the count is reported and the first one is used, so the rest of the
    // scene still gets checked. Without a controller the stages are left out, but the taser and
    // animator checks run all the same, which is why CheckTaserTargets takes a pointer that may be
    // null.
    void CheckPolice(const std::string& file, const std::vector<Engine::GameObject*>& roots,
                     const LevelData& level) {
        const std::vector<LevelRoot*> levelRoots = FindAll<LevelRoot>(roots);
        if (levelRoots.size() != 1) {
            Add({file, "",
                 fmt::format("{} LevelRoot components; a police scene has one",
                             levelRoots.size())});
        }
        TimelinesController* controller =
            levelRoots.empty() ? nullptr : levelRoots.front()->timelineController();
        if (!levelRoots.empty() && !controller)
            Add({file, PathOf(levelRoots.front()->gameObject()),
                 "LevelRoot names no TimelinesController"});
        if (controller) CheckStages(file, roots, *controller, level);
        CheckTaserTargets(file, roots, controller, level);
        CheckPlayedStates(file, roots);
    }

    // The taser shot hits what is on the "TaserTarget" layer and tases the
    // PickupDriver of the collider it meets: each such collider needs one, and
    // a stage that offers the taser needs something to tase.
    void CheckTaserTargets(const std::string& file, const std::vector<Engine::GameObject*>& roots,
                           const TimelinesController* controller, const LevelData& level) {
        // One collider with a driver is enough for the whole scene and ends the check before the
        // stages are looked at. Colliders on the layer without a driver are each reported whether
        // or not a good one exists.
        bool target = false;
        for (const Engine::Collider* collider : FindAll<Engine::Collider>(roots)) {
            const Engine::GameObject& object = collider->gameObject();
            if (object.layer() != Layers::TASER_TARGET_LAYER) continue;
            if (object.GetComponent<PickupDriver>())
                target = true;
            else
                Add({file, PathOf(object),
                     fmt::format("a collider on the {} layer without a PickupDriver: a shot that "
                                 "meets it tases nobody",
                                 Layers::TASER_TARGET)});
        }
        if (target) return;
        for (std::size_t i = 0; i < level.decisionsList.size(); ++i) {
            if (!level.decisionsList[i].taserEnabled) continue;
            // The path counts stages from 0 as the list does, while the message counts from 1: for
            // i = 0 it shows m_stagesList[0] and "stage 1".
            const std::string at =
                controller ? fmt::format("{} m_stagesList[{}]", PathOf(controller->gameObject()), i)
                           : "";
            Add({file, at,
                 fmt::format("stage {} offers the taser, but no collider on the {} layer has a "
                             "PickupDriver to tase",
                             i + 1, Layers::TASER_TARGET)});
        }
    }

    void CheckStages(const std::string& file, const std::vector<Engine::GameObject*>& roots,
                     const TimelinesController& controller, const LevelData& level) {
        const std::string at = PathOf(controller.gameObject());
        const auto& stages = controller.stagesList();
        if (stages.size() != level.decisionsList.size())
            Add({file, at,
                 fmt::format("{} stages for the {} decisions of {}", stages.size(),
                             level.decisionsList.size(), level.clientID)});
        for (std::size_t i = 0; i < stages.size(); ++i) {
            const Stage& stage = stages[i];
            // The number of stages may differ from the number of decisions, which is reported
            // above without stopping. The index is therefore tested first, and a stage with no
            // decision counts as one that does not offer the taser.
            const bool taser =
                i < level.decisionsList.size() && level.decisionsList[i].taserEnabled;
            struct Slot {
                const char* name;
                Engine::TimelinePlayer* player;
                bool required;
                bool fail;
            };
            // States what a stage must have: pass and fail timelines in each stage, an idle one in
            // the first, and a taser one where the decision offers the taser. Those that are not
            // required are still checked when set. The last flag marks the fail timeline, the one
            // that has to show the wasted panel.
            const Slot slots[] = {
                {"m_idleTimeline", stage.idleTimeline(), i == 0, false},
                {"m_passTimeline", stage.passTimeline(), true, false},
                {"m_failTimeline", stage.failTimeline(), true, true},
                {"m_taserTimeline", stage.taserTimeline(), taser, false},
                {"m_taserEndTimeline", stage.taserEndTimeline(), false, false},
            };
            for (const Slot& slot : slots) {
                const std::string where = fmt::format("{} m_stagesList[{}].{}", at, i, slot.name);
                if (!slot.player) {
                    if (slot.required) Add({file, where, "no timeline"});
                    continue;
                }
                CheckTimeline(file, roots, *slot.player, slot.fail);
            }
        }
    }

    // Compares each track of the player's timeline file with the objects built from the scene.
    // Most problems are filed under the timeline, with the scene and the player named in the text
    // where a target is at fault, because one timeline file may be played from several places.
    void CheckTimeline(const std::string& sceneFile, const std::vector<Engine::GameObject*>& roots,
                       Engine::TimelinePlayer& player, bool fail) {
        const std::string at = PathOf(player.gameObject());
        const std::string path = player.timelinePath();
        if (path.empty()) {
            Add({sceneFile, at, "the timeline player names no timeline file"});
            return;
        }
        const std::string file = WithoutExtension(path);
        std::shared_ptr<const Engine::TimelineAsset> timeline;
        {
            // The loader's lines explain why nothing came back, so they are reported just when the
            // load fails.
            Collector log;
            timeline = Engine::TimelineAsset::Load(path);
            if (!timeline)
                for (const std::string& line : log.Take())
                    Add({file, "", line});
        }
        if (!timeline) return;
        // Written as a negated comparison so that a NaN duration is reported too.
        if (!(player.duration() > 0.0)) Add({file, "", "lasts 0 s"});
        bool showsPanel = false;
        for (std::size_t t = 0; t < timeline->tracks.size(); ++t) {
            const auto& track = timeline->tracks[t];
            const std::string trackName = track.name.empty()
                                              ? fmt::format("track {}", t)
                                              : fmt::format("track '{}'", track.name);
            // Each signal carries a target path of its own, so the targets are resolved here one
            // by one. The other track types have one target for the whole track, which the player
            // has already bound and gives back by track index; the continue below keeps signal
            // tracks out of that test.
            if (track.type == Engine::TimelineAsset::TrackType::Signal) {
                for (const auto& signal : track.signals) {
                    Engine::GameObject* target = Resolve(roots, player.gameObject(), signal.target);
                    if (!target) {
                        Add({file, signal.target,
                             fmt::format("{}: signal target not in {} (played by {})", trackName,
                                         sceneFile, at)});
                    } else if ((signal.component.empty() ||
                                signal.component == WastedStoryPanel::TYPE_NAME) &&
                               target->GetComponent<WastedStoryPanel>()) {
                        // A signal counts as showing the panel when its target has a
                        // WastedStoryPanel and the signal names that component or none. A signal
                        // addressed to another component on the same object does not count.
                        showsPanel = true;
                    }
                }
                continue;
            }
            Engine::GameObject* target = player.GetBinding(t);
            if (!target) {
                Add({file, track.target,
                     fmt::format("{}: target not in {} (played by {})", trackName, sceneFile, at)});
                continue;
            }
            if (track.type == Engine::TimelineAsset::TrackType::Activation &&
                target->GetComponent<WastedStoryPanel>()) {
                // An interval shows the panel only if it has some length and starts before the
                // timeline ends. With a duration of 5, the interval 4 to 6 counts, while 5 to 6
                // and 3 to 3 do not.
                for (const auto& interval : track.intervals)
                    if (interval.end > interval.start && interval.start < player.duration())
                        showsPanel = true;
            }
            if (track.type == Engine::TimelineAsset::TrackType::Animation) {
                const Engine::Animator* animator = player.GetAnimatorBinding(t);
                // No animator and an animator without a readable file both end as a null
                // controller and share one message.
                const auto controller = animator ? ControllerOf(*animator) : nullptr;
                for (const auto& clip : track.clips) {
                    if (clip.animationClip.empty()) continue;
                    // Without a controller each clip would fail in the same way, so the first one
                    // reports it and the loop ends. Clips with no animation are skipped before
                    // this, so a track holding only those needs no animator file.
                    if (!controller) {
                        Add({file, track.target,
                             fmt::format("{}: no animator file to play '{}'", trackName,
                                         clip.animationClip.name)});
                        break;
                    }
                    if (!HasState(*controller, clip.animationClip.name))
                        Add({file, track.target,
                             fmt::format("{}: unknown animator state '{}' (not in {})", trackName,
                                         clip.animationClip.name, controller->source())});
                }
            }
        }
        // Signals and activation intervals on different tracks can each show the panel, so this is
        // settled only after the last track.
        if (fail && !showsPanel)
            Add({file, "", "the fail timeline never activates the WastedStoryPanel"});
    }

    // Each state must be on one of `animators`; otherwise a problem at `component`.
    void NeedStates(const std::string& file, const Engine::Component& component,
                    std::string_view type, const std::vector<const Engine::Animator*>& animators,
                    std::initializer_list<std::string_view> states) {
        // Each state is looked up on its own, so one animator may hold the first and another the
        // second. With an empty list of animators each named state is reported. Names read from an
        // instance, as TaserCop's are, can be empty, and those are skipped.
        for (std::string_view state : states) {
            if (state.empty()) continue;
            bool found = false;
            for (const Engine::Animator* a : animators)
                if (const auto controller = ControllerOf(*a);
                    controller && HasState(*controller, state))
                    found = true;
            if (!found)
                Add({file, PathOf(component.gameObject()),
                     fmt::format("{} plays animator state '{}', which none of its animators has",
                                 type, state)});
        }
    }

    // The states the code plays by name, on the animators of the component
    // that plays them.
    void CheckPlayedStates(const std::string& file, const std::vector<Engine::GameObject*>& roots) {
        // Serves the usual case, where a component plays on the animators AnimatorsOf finds. The
        // car's sirens and warning texts call NeedStates directly with a single animator, so that
        // a state present on some other animator of the car does not hide its absence there.
        auto need = [&](const Engine::Component& component, std::string_view type,
                        std::initializer_list<std::string_view> states) {
            NeedStates(file, component, type, AnimatorsOf(component), states);
        };
        for (const Cop* cop : FindAll<Cop>(roots))
            need(*cop, Cop::TYPE_NAME, {Cop::ANIM_WIELD_TASER, Cop::ANIM_TICKET});
        for (const Suspect* suspect : FindAll<Suspect>(roots))
            need(*suspect, Suspect::TYPE_NAME, {Suspect::ANIM_WALK, Suspect::ANIM_ELECTROCUTED});
        for (const PickupDriver* driver : FindAll<PickupDriver>(roots))
            need(*driver, PickupDriver::TYPE_NAME, {PickupDriver::ANIM_CHARACTER_ELETTRICUTED});
        for (const TaserCop* cop : FindAll<TaserCop>(roots))
            need(*cop, TaserCop::TYPE_NAME, {cop->drawWeaponAnim(), cop->shootWeaponAnim()});
        for (const CarPlayer* car : FindAll<CarPlayer>(roots)) {
            need(*car, CarPlayer::TYPE_NAME,
                 {CarPlayer::ANIM_EXTERIOR_FINISH, CarPlayer::ANIM_INTERIOR_FINISH});
            // The sirens and warning texts play on the animators the car names.
            if (const Engine::Animator* sirens = car->SirenAnimator())
                NeedStates(file, *sirens, CarPlayer::TYPE_NAME, {sirens},
                           {CarPlayer::ANIM_SIREN_ACTIVE, CarPlayer::ANIM_SIREN_FLASH});
            for (const Engine::Animator* text :
                 {car->WarningTextAnimator(), car->WarningTextAnimatorInterior()})
                if (text)
                    NeedStates(file, *text, CarPlayer::TYPE_NAME, {text},
                               {CarPlayer::ANIM_WARNING_TEXT});
        }
        for (const SirensController* sirens : FindAll<SirensController>(roots))
            need(*sirens, SirensController::TYPE_NAME, {SirensController::ANIM_LIGHTS_IDLE});
    }

    // The scene file's component of that type, as written (not one a template brings).
    const nlohmann::json* SceneComponent(std::string_view type, std::string& path) const {
        const nlohmann::json* found = nullptr;
        // Goes depth first and looks at a node's own components before its children, so the first
        // match in file order wins; once found is set, the remaining calls return at once. The
        // path is written only on a match. A std::function is used because the lambda calls itself
        // by name. The result points into the scene's JSON and is good only while CheckScene holds
        // it.
        std::function<void(const nlohmann::json&, const std::string&)> visit =
            [&](const nlohmann::json& node, const std::string& parent) {
                if (found || !node.is_object()) return;
                const std::string here =
                    (parent.empty() ? "" : parent + "/") + node.value("name", "GameObject");
                if (auto c = node.find("components"); c != node.end() && c->is_array()) {
                    for (const auto& component : *c) {
                        if (component.is_object() && component.value("type", "") == type) {
                            found = &component;
                            path = here;
                            return;
                        }
                    }
                }
                if (auto c = node.find("children"); c != node.end() && c->is_array())
                    for (const auto& child : *c)
                        visit(child, here);
            };
        if (m_sceneJson)
            for (const auto& node : *m_sceneJson)
                visit(node, "");
        return found;
    }

    void CheckChase(const std::string& file, const std::vector<Engine::GameObject*>& roots,
                    const LevelData& level) {
        const std::vector<ChaseLevel*> levels = FindAll<ChaseLevel>(roots);
        if (levels.size() != 1)
            Add({file, "",
                 fmt::format("{} ChaseLevel components; a chase scene has one", levels.size())});
        const std::vector<CarPlayer*> players = FindAll<CarPlayer>(roots);
        if (players.size() != 1)
            Add({file, "",
                 fmt::format("{} CarPlayer components; a chase has one", players.size())});
        // Stays null when there is no ChaseLevel or it names no track. The crossing check is then
        // skipped, and no spawner can count as being on the track.
        ZBGameplay::Spline* track = nullptr;
        if (!levels.empty()) {
            const ChaseLevel& chase = *levels.front();
            const std::string at = PathOf(chase.gameObject());
            track = chase.TrackSpline();
            if (!track) Add({file, at, "ChaseLevel names no track spline (m_trackSpline)"});
            if (!chase.HelicopterSpline())
                Add({file, at, "ChaseLevel names no helicopter spline (m_helicopterSpline)"});
            if (const EndOfLevelTrigger* end = chase.EndTrigger()) {
                if (!end->gameObject().CompareTag("EndOfLevel"))
                    Add({file, PathOf(end->gameObject()),
                         fmt::format("the end trigger is tagged '{}', not 'EndOfLevel'",
                                     end->gameObject().tag())});
            } else {
                Add({file, at, "ChaseLevel names no end trigger (m_endOfLevelTrigger)"});
            }
            std::string path;
            // The drop point is judged from the JSON, where a field left out and one written as
            // null both count as not named. A ChaseLevel that comes from a template is not in the
            // scene's own JSON, so nothing is reported about its drop point here.
            if (const nlohmann::json* written = SceneComponent(ChaseLevel::TYPE_NAME, path)) {
                const auto fields = written->find("fields");
                const bool named = fields != written->end() && fields->is_object() &&
                                   fields->contains("m_helicopterDropPoint") &&
                                   !(*fields)["m_helicopterDropPoint"].is_null();
                if (!named)
                    Add({file, path, "ChaseLevel names no drop point (m_helicopterDropPoint)"});
            }
        }
        // The route runs from the car's start to the end trigger along the track, so without both
        // the track and the trigger there is nothing to measure.
        if (!levels.empty() && track && levels.front()->EndTrigger())
            CheckTrafficCrossesTheRoute(file, *levels.front(), *track, roots, level);
        const std::vector<PlayerTrackCarSpawner*> trackSpawners =
            FindAll<PlayerTrackCarSpawner>(roots);
        bool onTrack = false;
        // Compares addresses: the spawner has to use the very spline that ChaseLevel names, not
        // another one along the same road.
        for (const PlayerTrackCarSpawner* s : trackSpawners)
            if (track && s->spline() == track) onTrack = true;
        if (!onTrack)
            Add({file, trackSpawners.empty() ? "" : PathOf(trackSpawners.front()->gameObject()),
                 "no PlayerTrackCarSpawner on the track spline"});
        for (const CarSpawner* spawner : FindAll<CarSpawner>(roots)) {
            const std::string at = PathOf(spawner->gameObject());
            if (!spawner->GapRangeFills(at))
                Add({file, at, "the spawner's gap range between cars is not above 0"});
            if (!spawner->spline()) Add({file, at, "the spawner names no spline"});
            // Trains are made of groups of carriages with rules of their own, so the continue
            // keeps them out of the car template check below.
            if (const auto* trains = dynamic_cast<const TrainSpawner*>(spawner)) {
                CheckTrains(file, *trains);
                continue;
            }
            if (const auto* road = dynamic_cast<const PlayerTrackCarSpawner*>(spawner);
                road && !road->TrafficJamGapFills())
                Add({file, at, "the traffic jam's gap range between cars is not above 0"});
            const auto& cars = spawner->CarTemplates();
            for (std::size_t i = 0; i < cars.size(); ++i)
                CheckTrafficTemplate(file, at, cars[i], fmt::format("car template {}", i));
        }
        CheckPlayedStates(file, roots);
    }

    // The chase is a game of timing only where another road's traffic, which
    // never yields, crosses the route between the car's start and the end
    // trigger: without such a crossing a held GO always gets through.
    void CheckTrafficCrossesTheRoute(const std::string& file, const ChaseLevel& chase,
                                     const ZBGameplay::Spline& track,
                                     const std::vector<Engine::GameObject*>& roots,
                                     const LevelData& level) {
        // Walks each other road in steps, projects the point onto the route and looks for a place
        // where the two come close between start and end. The first such place ends the check
        // without a problem. With a start of 10 and an end of 200, a point 1.5 units aside at
        // distance 120 is a crossing; the same point at 205 is not.
        const auto& route = ZBGameplay::SplineArcLength::Of(track);
        const float start = level.playerStartDistance;
        // Projects the trigger onto the route and turns the result into a distance, so that it is
        // in the same measure as playerStartDistance.
        const float end =
            route.TFToDistance(route.NearestTF(chase.EndTrigger()->transform().position()));
        for (const CarSpawner* spawner : FindAll<CarSpawner>(roots)) {
            const ZBGameplay::Spline* road = spawner->spline();
            // Leaves out the track itself and what a PlayerTrackCarSpawner places, since that is
            // traffic along the player's route and not across it.
            if (!road || road == &track || dynamic_cast<const PlayerTrackCarSpawner*>(spawner))
                continue;
            if (!spawner->SpawnsAnyCars()) continue;
            const auto& other = ZBGameplay::SplineArcLength::Of(*road);
            // Serves both as the spacing of the samples and as the limit for closeness. Samples 2
            // units apart leave a crossing at most 1 unit along the road from the nearest of them,
            // or less than 2 at the road's far end, so it is not stepped over.
            constexpr float STEP = 2.0f;
            for (float d = 0.0f; d <= other.Length(); d += STEP) {
                Engine::Vector3 nearest;
                const Engine::Vector3 at = other.Point(other.DistanceToTF(d));
                const float along = route.TFToDistance(route.NearestTF(at, nearest));
                const Engine::Vector3 gap = at - nearest;
                // The gap is measured without y, so a difference in height between the two splines
                // does not hide a crossing. Both ends are excluded: a road meeting the route
                // exactly at the start or at the trigger does not count.
                if (along > start && along < end &&
                    Engine::Vector3(gap.x, 0.0f, gap.z).magnitude() < STEP)
                    return;
            }
        }
        Add({file, PathOf(chase.gameObject()),
             fmt::format(
                 "no other road's traffic crosses the route between the car's start ({:.0f}) "
                 "and the end trigger ({:.0f}): GO held all the way never crashes",
                 start, end)});
    }

    // The CarAI a spawner's template gives; a problem at the spawner when none.
    const CarAI* CarModel(const std::string& file, const std::string& at,
                          const Engine::TemplateRef& car, std::string_view what) {
        // An empty reference and a path that gives no CarAI get different messages. In both cases
        // the caller receives null and asks nothing more of that car.
        if (car.empty()) {
            Add({file, at, fmt::format("{} names no template", what)});
            return nullptr;
        }
        const CarAI* model = Engine::Templates::Model<CarAI>(car.path);
        if (!model)
            Add({file, at, fmt::format("{} '{}' is no template with a CarAI", what, car.path)});
        return model;
    }

    // A traffic car pulls over for the sirens by playing its state.
    void CheckTrafficTemplate(const std::string& file, const std::string& at,
                              const Engine::TemplateRef& car, std::string_view what) {
        // A missing state is filed under the template and not under the spawner, so when several
        // spawners use the same car the texts are equal and Add keeps one. A template that has no
        // model is already reported by CarModel.
        const CarAI* model = CarModel(file, at, car, what);
        if (model)
            NeedStates(WithoutExtension(car.path), *model, CarAI::TYPE_NAME, AnimatorsOf(*model),
                       {CarAI::ANIM_PULL_OVER});
    }

    // Every group a whole train: a front, a length per middle carriage, a rear.
    void CheckTrains(const std::string& file, const TrainSpawner& spawner) {
        const std::string at = PathOf(spawner.gameObject());
        const auto& trains = spawner.Trains();
        if (trains.empty()) Add({file, at, "the train spawner has no train groups (m_trains)"});
        // Turns false at the first broken group or carriage. TrainsUsable is asked only while it
        // is true, so its message is left for trains whose parts are all in order but whose
        // measures are not.
        bool complete = true;
        for (std::size_t i = 0; i < trains.size(); ++i) {
            const TrainGroup& group = trains[i];
            const std::string train = fmt::format("train {}", i);
            if (const std::string problem = group.Problem(); !problem.empty()) {
                Add({file, at, fmt::format("{} {}", train, problem)});
                complete = false;
            }
            // The &= evaluates its right side even when complete is already false, so CarModel
            // runs for each carriage and reports each bad one; && would stop at the first.
            complete &=
                CarModel(file, at, group.FrontCarriage, train + " front carriage") != nullptr;
            for (std::size_t k = 0; k < group.MiddleCarriages.size(); ++k)
                complete &= CarModel(file, at, group.MiddleCarriages[k],
                                     fmt::format("{} middle carriage {}", train, k)) != nullptr;
            complete &= CarModel(file, at, group.RearCarriage, train + " rear carriage") != nullptr;
        }
        // What is left: lengths and gaps that never move the fill on.
        if (complete && !spawner.TrainsUsable())
            Add({file, at, "a train with the smallest gap never moves the railway's fill on"});
    }

    ZBLocalisation::LocalisationManager m_localisation;
    // Points into JSON owned by CheckScene and is null outside a scene's checks, in which case
    // SceneComponent finds nothing.
    const nlohmann::json* m_sceneJson = nullptr;
    std::vector<Problem> m_problems;
    // Full texts of the problems already taken, by which Add recognises a repeat.
    std::set<std::string> m_seen;
};

}  // namespace

// Gives "file: object: what", or "file: what" when there is no object. Add compares these texts,
// so leaving a part out would make different problems count as one.
std::string ContentValidator::Problem::ToString() const {
    return object.empty() ? file + ": " + what : file + ": " + object + ": " + what;
}

// Each call makes a new Validator, so no problems or ids carry over from one run to the next.
ContentValidator::Report ContentValidator::Run() {
    return Validator().Run();
}
