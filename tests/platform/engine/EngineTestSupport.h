/*
 * Gives the engine tests a fixture that resets the engine around each test, and components that
 * write down the callbacks they get. Recorder and FrameRecorder append to one static list in
 * Journal, so callbacks of several objects appear in the order they ran. The fixture clears that
 * list on both sides of a test, and a test can clear it again after its setup to keep just what
 * follows.
 */
#pragma once

#include "PackagedPaths.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace EngineTest {

// What the components of a test did, in order: "<object>:<callback>".
class Journal {
public:
    // The list is a static inside an inline function, so the test files linked into one program
    // share it.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Add(const std::string& line) { Lines().push_back(line); }
    static void Clear() { Lines().clear(); }
    // Lines without `filter` in them.
    static std::vector<std::string> Without(const std::string& filter) {
        std::vector<std::string> out;
        for (const auto& l : Lines()) {
            // An empty filter is found in every line, so Without("") returns nothing and
            // Matching("") returns all lines.
            if (l.find(filter) == std::string::npos) out.push_back(l);
        }
        return out;
    }
    // Lines whose text contains `filter`.
    static std::vector<std::string> Matching(const std::string& filter) {
        std::vector<std::string> out;
        for (const auto& l : Lines()) {
            if (l.find(filter) != std::string::npos) out.push_back(l);
        }
        return out;
    }
};

// Journals the life-cycle callbacks; optional hooks run inside them.
class Recorder : public Engine::Component {
public:
    // Hooks left empty are skipped. A set hook receives the component itself, so a test can act on
    // it in the middle of a callback.
    std::function<void(Recorder&)> onCreate, onEnable, onFirstFrame, onDisable, onDestroy;

    void OnCreate() override { Note("OnCreate", onCreate); }
    void OnEnable() override { Note("OnEnable", onEnable); }
    void OnFirstFrame() override { Note("OnFirstFrame", onFirstFrame); }
    void OnDisable() override { Note("OnDisable", onDisable); }
    void OnDestroy() override { Note("OnDestroy", onDestroy); }
    void OnApplicationPause(bool paused) override {
        Note(paused ? "OnApplicationPause(true)" : "OnApplicationPause(false)", {});
    }
    void OnApplicationQuit() override { Note("OnApplicationQuit", {}); }

protected:
    // The line is added before the hook runs, so entries caused by the hook come after the
    // callback that caused them.
    void Note(const char* what, const std::function<void(Recorder&)>& hook) {
        Journal::Add(name() + ":" + what);
        if (hook) hook(*this);
    }
};

// A Recorder that also journals its per-frame callbacks.
class FrameRecorder : public Recorder {
public:
    std::function<void(FrameRecorder&)> onUpdate;

    void OnFixedUpdate() override { Journal::Add(name() + ":OnFixedUpdate"); }
    void OnUpdate() override {
        Journal::Add(name() + ":OnUpdate");
        if (onUpdate) onUpdate(*this);
    }
    void OnLateUpdate() override { Journal::Add(name() + ":OnLateUpdate"); }
};

// Every test starts from a fresh engine, with the test fixtures as the
// packaged resources.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::HeadlessHost::Reset();
        Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/platform/engine");
        Journal::Clear();
    }
    void TearDown() override {
        // The engine is reset before the Journal is cleared, so lines written by callbacks during
        // the reset do not reach the next test.
        Engine::HeadlessHost::Reset();
        Platform::Resources::Reset();
        Journal::Clear();
    }

    // As a member, the host exists before SetUp runs and until after TearDown.
    Engine::HeadlessHost host{0.1};
};

}  // namespace EngineTest
