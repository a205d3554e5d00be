/*
 * Reads animation curves from JSON, either into an AnimationCurve or into a shared pointer to one.
 * A curve is a bare list of keys, or an object with "keys" and optional wrap modes; the shared
 * form hands its work to the plain one. Everything is gathered in local objects and assigned to
 * the output last, so a failed read leaves the caller's curve as it was.
 */
#include "platform/engine/AnimationCurveCodec.h"

#include <fmt/format.h>

#include <array>
#include <string>
#include <vector>

namespace Engine {

namespace {

// The index is the CurveWrapMode value, so the order must follow the enum; the size also bounds
// the numbers accepted.
constexpr std::array<const char*, 3> WRAP_NAMES = {"Clamp", "Loop", "PingPong"};

// Accepts a list or an object. [1, 5] sets time 1 and value 5 and leaves both tangents at 0. A
// failure may leave the key half filled, which is harmless because the caller drops the whole
// list.
bool ReadKey(const nlohmann::json& in, Keyframe& key, FieldContext& ctx) {
    // The order is shared by the list form and by NAMES below, so all three must change together.
    float* slots[4] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
    if (in.is_array()) {
        if (in.size() != 2 && in.size() != 4)
            return ctx.Fail(fmt::format(
                "a key is [time, value] or [time, value, inTangent, outTangent], found {} numbers",
                in.size()));
        for (std::size_t i = 0; i < in.size(); ++i) {
            FieldContext::Nested at(ctx, fmt::format("[{}]", i));
            if (!FieldCodec<float>::Read(in[i], *slots[i], ctx)) return false;
        }
        return true;
    }
    if (in.is_object()) {
        static constexpr const char* NAMES[4] = {"time", "value", "inTangent", "outTangent"};
        for (int i = 0; i < 4; ++i) {
            // A missing member keeps its default, and an unknown one is passed over without a
            // warning.
            if (auto it = in.find(NAMES[i]); it != in.end()) {
                FieldContext::Nested at(ctx, fmt::format(".{}", NAMES[i]));
                if (!FieldCodec<float>::Read(*it, *slots[i], ctx)) return false;
            }
        }
        return true;
    }
    return ctx.Fail(fmt::format("expected a key, found {}", detail::JsonTypeName(in)));
}

// Names must match by exact case: "Loop" and the number 1 both give Loop, while "loop" fails.
bool ReadWrapMode(const nlohmann::json& in, CurveWrapMode& out, FieldContext& ctx) {
    if (in.is_string()) {
        const std::string name = in.get<std::string>();
        for (std::size_t i = 0; i < WRAP_NAMES.size(); ++i) {
            if (name == WRAP_NAMES[i]) {
                out = static_cast<CurveWrapMode>(i);
                return true;
            }
        }
        return ctx.Fail(fmt::format("unknown wrap mode '{}' (Clamp, Loop or PingPong)", name));
    }
    int number = 0;
    if (!FieldCodec<int>::Read(in, number, ctx)) return false;
    // Checked before the cast, so no value outside the enum gets through.
    if (number < 0 || number >= static_cast<int>(WRAP_NAMES.size()))
        return ctx.Fail(fmt::format("unknown wrap mode {} (0, 1 or 2)", number));
    out = static_cast<CurveWrapMode>(number);
    return true;
}

}  // namespace

bool FieldCodec<AnimationCurve>::Read(const nlohmann::json& in, AnimationCurve& out,
                                      FieldContext& ctx) {
    if (in.is_null()) {
        out = AnimationCurve();
        return true;
    }
    // A bare list is itself the keys, and both wrap modes then stay at Clamp.
    const nlohmann::json* keys = &in;
    AnimationCurve curve;
    if (in.is_object()) {
        for (auto it = in.begin(); it != in.end(); ++it) {
            // An unknown member only warns; reading goes on.
            if (it.key() != "keys" && it.key() != "preWrapMode" && it.key() != "postWrapMode")
                ctx.Warn(fmt::format("curve member \"{}\" ignored", it.key()));
        }
        auto found = in.find("keys");
        if (found == in.end()) return ctx.Fail("a curve needs \"keys\"");
        keys = &*found;
        CurveWrapMode mode = CurveWrapMode::Clamp;
        if (auto pre = in.find("preWrapMode"); pre != in.end()) {
            FieldContext::Nested at(ctx, ".preWrapMode");
            if (!ReadWrapMode(*pre, mode, ctx)) return false;
            curve.SetPreWrapMode(mode);
        }
        if (auto post = in.find("postWrapMode"); post != in.end()) {
            FieldContext::Nested at(ctx, ".postWrapMode");
            // Sharing `mode` with the block above is fine, since a successful ReadWrapMode always
            // writes it.
            if (!ReadWrapMode(*post, mode, ctx)) return false;
            curve.SetPostWrapMode(mode);
        }
    }
    if (!keys->is_array())
        return ctx.Fail(fmt::format("expected a curve (a list of keys), found {}",
                                    detail::JsonTypeName(*keys)));
    std::vector<Keyframe> read(keys->size());
    for (std::size_t i = 0; i < keys->size(); ++i) {
        FieldContext::Nested at(ctx, fmt::format(".keys[{}]", i));
        if (!ReadKey((*keys)[i], read[i], ctx)) return false;
    }
    // Sorts by time, so the keys may be listed in any order.
    curve.SetKeys(std::move(read));
    out = std::move(curve);
    return true;
}

bool FieldCodec<std::shared_ptr<AnimationCurve>>::Read(const nlohmann::json& in,
                                                       std::shared_ptr<AnimationCurve>& out,
                                                       FieldContext& ctx) {
    // Null clears the pointer here, whereas the plain form turns null into a curve without keys.
    if (in.is_null()) {
        out.reset();
        return true;
    }
    AnimationCurve curve;
    if (!FieldCodec<AnimationCurve>::Read(in, curve, ctx)) return false;
    // A new curve, not an edit of the old one: tweens still running on the
    // old curve keep it.
    out = std::make_shared<AnimationCurve>(std::move(curve));
    return true;
}

}  // namespace Engine
