#pragma once

// Curves as fields of scene and template files. Include this (not only
// AnimationCurve.h) in the registration file of a layer whose components
// hold curves.
//
//   "m_curve": {"keys": [[0, 0], [1, 1, 2, 0], {"time": 2, "value": 0.5,
//                                               "inTangent": 0, "outTangent": 0}],
//               "preWrapMode": "Clamp", "postWrapMode": "PingPong"}
//
// A key is [time, value], [time, value, inTangent, outTangent] or an object
// of those names (missing ones are 0); keys may come in any order. The wrap
// modes are "Clamp" (the default), "Loop" or "PingPong", or their number. A
// bare list of keys stands for {"keys": [...]}. For a shared curve field
// (std::shared_ptr<AnimationCurve>) null means none.

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/FieldCodec.h"

#include <memory>

namespace Engine {

template <>
struct FieldCodec<AnimationCurve> {
    static bool Read(const nlohmann::json& in, AnimationCurve& out, FieldContext& ctx);
};

template <>
struct FieldCodec<std::shared_ptr<AnimationCurve>> {
    static bool Read(const nlohmann::json& in, std::shared_ptr<AnimationCurve>& out,
                     FieldContext& ctx);
};

// A copied component gets a curve of its own, as a curve read from its file
// would be: editing the copy's curve leaves the original's tweens alone.
template <>
struct FieldCopy<std::shared_ptr<AnimationCurve>> {
    // True so that lists of curves are copied element by element too.
    static constexpr bool REMAPS = true;
    static void Copy(const std::shared_ptr<AnimationCurve>& from,
                     std::shared_ptr<AnimationCurve>& to, const CloneMap&) {
        to = from ? std::make_shared<AnimationCurve>(*from) : nullptr;
    }
};

}  // namespace Engine
