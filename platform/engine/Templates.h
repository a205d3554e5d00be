#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <string_view>
#include <typeinfo>

namespace Engine {

namespace detail {
void ReportNoModelComponent(std::string_view path, const std::type_info& type);
}

// Packaged templates: object trees kept as JSON files under resources/,
// instantiated by path ("Prefabs/Popups/PopUpSettings"; the extension may be
// left out and letter case may differ, see Platform::Resources).
//
// A template file is one object; a scene file ("Scenes/<name>") is a list of
// them (or {"objects": [...]}). An object:
//
//   {
//     "name": "Canvas",                 default "GameObject"
//     "tag": "Untagged", "layer": 0,    layer 0..31
//     "active": true,
//     "position": [0, 0, 0],            local; [x, y, z] or {"x", "y", "z"}
//     "rotation": [0, 90, 0],           local Euler angles in degrees
//     "scale": [1, 1, 1],
//     "transform": {                    optional:
//       "type": "UI.RectTransform",     the kind of transform the object is made
//                                       with, a registered Transform subclass
//                                       (ComponentRegistry::RegisterTransform);
//                                       without it, the kind of its parent's (a
//                                       top-level object: a plain transform). On a
//                                       template's root or in "overrides" it may
//                                       only name the kind the object has
//       "fields": {"anchors": "top-stretch",     its fields, read as a component's (a
//                  "m_sizeDelta": [0, 80]}},  rect transform's anchor presets:
//                                       RectTransform.h)
//     "template": "Prefabs/Button",     optional: build that template here; the
//                                       keys above then override its root, and
//                                       components and children below are added
//                                       (a template that includes itself, directly
//                                       or through others, is refused)
//     "overrides": [                    with "template" only: changes to the objects
//                                       and components the template built, applied
//                                       in order once this object is built
//       {"path": "Label",               from the template's root ('/'-separated
//                                       names; "" or left out: the root itself)
//        "active": false, ...           any object key above but "template" and the lists
//        "component": "UI.Text",        a registered type on that object, and
//        "index": 0,                    which one of that type there (default the first)
//        "enabled": true,
//        "fields": {"m_text": "Play"}}  fields set as in "components"; a field the
//                                       template had set is read again from scratch
//     ],
//     "components": [
//       {"type": "ZBCore.Interface.CoreUIInterface",   registered name
//        "enabled": true,
//        "fields": {"m_speed": 2.5,
//                   "m_canvas": {"ref": "Canvas/Root", "component": "UI.Canvas"},
//                   "m_prefabInfoPopUp": "Prefabs/Popups/PopUpInfo",
//                   "m_onClick": [
//                     {"target": {"ref": "Canvas/Sound", "component":
//                     "ZBGameplay.SoundToggleWidget"},
//                      "method": "OnMusicTogglePressed",
//                      "args": [true]}
//                   ],
//                   "m_stage": {"speed": 2},
//                   "m_config": "Configs/Gameplay"}}
//     ],
//     "children": [ ...objects... ]
//   }
//
// Field values by the field's type: true/false, numbers, strings, lists
// ([...]), vectors and colours ([x, y, z] or {"x": ..}; colours 0..1 as
// [r, g, b] or [r, g, b, a]), rotations as Euler angles, enumerations by
// name ("MiddleCenter"; their number is read too), templates (TemplateRef) as their path, links (Ref) as
// {"ref": path} (plus "component" for a component; without it, the first
// component of the field's type there), null clearing a link.
//
// A call for later (PersistentCall; a list of them for PersistentCallList):
// "target" is a link as above, to a component whose registered method
// "method" is called, or (without "component") to an object, every component
// of which that has the method gets it, as a message. "args", optional, are
// true/false, numbers, strings, null or links, passed to the method's
// parameters in order; without "args" the call passes what its event gives
// (nothing to a method that takes nothing).
// A component target without that method is logged.
//
// A registered data type (ComponentRegistry::RegisterData, DataFieldCodec) as
// a field: an object of its fields, inline, or the path of a data asset file
// of that type, whose fields are read in.
//
// Data asset files (DataAssets.h) are one object:
//
//   {"type": "Game.GameplayConfig",    registered data type name
//    "fields": {"baseEarnings": 100}}  as component fields; links have nothing to name
//
// References ({"ref": path}) name objects of the same file by '/'-separated
// names from one of its top-level objects; inside a template built into
// another file, from that template's own root, by the name its file gives
// it (those written in "overrides" and in the lists added to a template
// belong to the outer file and name its objects). A template's own are set
// once it is built, before the outer file's overrides; the rest once the
// whole file is built. Then every object takes the active flag its file
// gives it, and only then do OnCreate/OnEnable run, top-level object by
// top-level object, parents first: a callback finds every object of the
// file, and what it switches off stays off. Unknown types, unknown fields
// and bad values are logged with the file and object path and skipped; the
// rest of the file still loads.
class Templates {
public:
    // Builds the template under `parent` (its position, rotation and scale
    // are then local to the parent) or at the top level of the active scene.
    // Null (logged) when the file is missing or is not a template.
    static GameObject* Instantiate(std::string_view path, GameObject* parent = nullptr);
    // The same, placed at a world position and rotation.
    static GameObject* Instantiate(std::string_view path, const Vector3& position,
                                   const Quaternion& rotation, GameObject* parent = nullptr);
    static bool Exists(std::string_view path);

    // The template as a model: its tree built once (the same object for every
    // spelling of its path, until a reset or until someone destroys it) and
    // never activated. No callback runs on it, it is in no scene, and finds
    // (GameObject::Find, FindObjectsOfType even with inactive ones) pass it
    // over; its root reads inactive. Read its components' fields, or copy it
    // with GameObject::Instantiate: the copy takes the active flag the file
    // gives the root and then runs its callbacks. Null (logged) when the file
    // is missing or is not a template.
    static GameObject* Model(std::string_view path);
    // The model's component of type T on its top object; null (logged) when
    // the template has none or cannot be read.
    template <class T>
    static T* Model(std::string_view path) {
        GameObject* root = Model(path);
        if (!root) return nullptr;
        T* component = root->GetComponent<T>();
        if (!component) detail::ReportNoModelComponent(path, typeid(T));
        return component;
    }

    // Frees the parsed template files kept for reuse (on a memory warning);
    // they are read again when next instantiated. Models stay.
    static void UnloadUnusedAssets();

    // Forgets the parsed files and the models it keeps.
    static void Reset();
};

}  // namespace Engine
