#pragma once

#include "gameplay/flow/ILevelData.h"
#include "gameplay/flow/SceneListData.h"
#include "platform/engine/Component.h"

#include <string>
#include <vector>

// A level source set in the editor: the toolkit's simple scene list (one
// scene a level) under LEVELS, its multi list under the other orders.
// Levels past the end loop over the last m_loopedLevelBuffer ones, by the
// lists' own wrap rule.
class LevelDataLocal final : public Engine::Component, public ZBGameplay::ILevelData {
public:
    static constexpr const char* TYPE_NAME = "LevelDataLocal";
    static void RegisterType();

    // The buffer the editor allows.
    static constexpr int MIN_BUFFER = 1;
    static constexpr int MAX_BUFFER = 99999;

    void OnCreate() override;

    std::vector<std::string> GetScenesInternal(int level, int stage) override;
    int LoopedLevelBuffer() override { return m_loopedLevelBuffer; }
    int GetLevelSizeInternal(int level) override;
    std::string GetUniqueIdInternal(int level, int stage) override;
    void SetOrder(ZBGameplay::OrderType order) override { m_order = order; }

    // What an edit in the editor does: the buffer held to 1..99999.
    void OnValidate();

    void SetLists(ZBGameplay::SimpleSceneListData simple, ZBGameplay::MultiSceneListData multi) {
        m_simpleList = std::move(simple);
        m_multiList = std::move(multi);
    }
    void SetLoopedLevelBuffer(int buffer) { m_loopedLevelBuffer = buffer; }

private:
    int m_loopedLevelBuffer = 1;
    ZBGameplay::SimpleSceneListData m_simpleList;
    ZBGameplay::MultiSceneListData m_multiList;
    int m_randomSeedFudge = 0;
    ZBGameplay::OrderType m_order = ZBGameplay::OrderType::LEVELS;
};
