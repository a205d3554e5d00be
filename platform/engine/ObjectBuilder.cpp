/*
 * Turns JSON descriptions into trees of game objects, with templates, components, children and
 * overrides. Build makes one tree and keeps its root switched off, while references that cannot be
 * resolved yet wait in the shared context. Several Build calls may be gathered before Finish,
 * which resolves those references and then switches the trees on; FinishHeld resolves them too but
 * leaves the switching to its caller. Bad input is reported with its place in the source, and
 * building goes on with whatever is still usable.
 */
#include "platform/engine/ObjectBuilder.h"

#include "platform/device/Log.h"
#include "platform/engine/Collider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace Engine::detail {

namespace {

// Deeper trees (or templates nesting themselves) are cut off with a log line.
constexpr int MAX_TREE_DEPTH = 256;
// Counted apart from tree depth, because a template's root is built at the depth of the node that
// names it: a chain of roots naming further templates would not come nearer to the depth limit.
constexpr int MAX_TEMPLATE_NESTING = 16;

// A top object gets no leading slash: "" and "Ship" give "Ship", then "Ship" and "Gun" give
// "Ship/Gun".
std::string ChildPath(const std::string& parentPath, const std::string& name) {
    return parentPath.empty() ? name : parentPath + "/" + name;
}

}  // namespace

ObjectBuilder::ObjectBuilder(std::string source) : m_context(std::move(source)) {}

// The returned root is inactive whatever its file says, until Finish is called or the caller of
// FinishHeld switches it on. Null means that no object was made.
GameObject* ObjectBuilder::Build(const nlohmann::json& node, GameObject* parent, int scene,
                                 std::string_view templateFile) {
    World::Scope scope;
    if (!node.is_object()) {
        m_context.SetWhere(m_context.source());
        m_context.Fail(fmt::format("an object must be a JSON object, found {}", node.type_name()));
        return nullptr;
    }
    // State of one tree: a null held root makes the first object created the one that is held, and
    // a root whose file has no "active" key counts as active.
    m_heldRoot = nullptr;
    m_rootActive = true;
    m_templateFiles.clear();
    // When the node itself comes from a template file, that file counts as open, so a template
    // naming itself is caught at its first inclusion.
    if (!templateFile.empty()) m_templateFiles.emplace_back(templateFile);
    GameObject* root = BuildNode(node, parent, scene, "", 0);
    m_templateFiles.clear();
    if (root) {
        // The wanted flag is kept beside the root because the object's own flag is off for now.
        m_roots.push_back(Root{root, m_rootActive});
        m_context.AddRoot(*root);
    }
    m_heldRoot = nullptr;
    return root;
}

void ObjectBuilder::Finish() {
    World::Scope scope;
    // References come before any switching on, so that the first callbacks find them set.
    m_context.RunDeferred();
    World& world = World::Get();
    // Flags first, for every tree, so that a callback in one tree finds the
    // others as their file says and what it switches off stays off.
    for (const Root& r : m_roots) {
        // A root may have been destroyed since Build, and then its handle reads null. One whose
        // file says inactive is simply left off.
        if (GameObject* g = r.object.Get(); g && r.active) world.SetActiveQuietly(*g, true);
    }
    for (const Root& r : m_roots) {
        // The handle is read again here because refreshing an earlier tree can run callbacks that
        // destroy a later root.
        if (GameObject* g = r.object.Get()) world.RefreshTree(*g);
    }
    m_roots.clear();
}

bool ObjectBuilder::FinishHeld() {
    World::Scope scope;
    m_context.RunDeferred();
    // Read before the list is cleared. Only the first root's flag is reported, so this suits a
    // builder holding a single tree; with no root the answer is true.
    const bool active = m_roots.empty() || m_roots.front().active;
    m_roots.clear();
    return active;
}

// Makes the object for one node and everything below it. A node with a usable template lets the
// template's root stand in for it and then adds its own keys; any other node, including one whose
// template failed, is built from its own keys alone.
GameObject* ObjectBuilder::BuildNode(const nlohmann::json& node, GameObject* parent, int scene,
                                     const std::string& parentPath, int depth) {
    if (auto it = node.find("template"); it != node.end()) {
        m_context.SetWhere(
            fmt::format("{}: {}", m_context.source(), parentPath.empty() ? "(top)" : parentPath));
        // Stays null on each failure below, which sends the node on to the plain path after the
        // if.
        std::shared_ptr<const TemplateFile> tpl;
        if (!it->is_string()) {
            m_context.Fail("\"template\" must be a template path; built without it");
        } else if (m_templateNesting >= MAX_TEMPLATE_NESTING) {
            m_context.Fail(fmt::format("template '{}' nested too deeply; built without it",
                                       it->get<std::string>()));
        } else {
            tpl = LoadTemplate(it->get<std::string>());
            if (!tpl) {
                m_context.Fail(fmt::format("template '{}' could not be read; built without it",
                                           it->get<std::string>()));
            } else if (std::find(m_templateFiles.begin(), m_templateFiles.end(), tpl->file) !=
                       m_templateFiles.end()) {
                // Each copy would hold copies again, without end.
                m_context.Fail(fmt::format("template '{}' includes itself; built without it",
                                           it->get<std::string>()));
                // Files are compared by the loaded template's own file entry. If A includes B and
                // B includes A, the list holds A and B when A comes up again, and that inner node
                // is built without it.
                tpl.reset();
            }
        }
        if (tpl) {
            GameObject* object = nullptr;
            {
                // Its references name its own objects, from its own root.
                FieldContext::TemplateScope within(m_context);
                // The file stays listed only while its content is being built, so two siblings may
                // use the same template.
                m_templateFiles.push_back(tpl->file);
                ++m_templateNesting;
                // Same parent, path and depth: the template's root takes this node's place in the
                // tree and does not become a child of it. If it is the first object made, it is
                // also the one held inactive.
                object = BuildNode(tpl->json, parent, scene, parentPath, depth);
                --m_templateNesting;
                m_templateFiles.pop_back();
                // The root must be known to the context before the waiting references of this
                // scope are looked up from it.
                if (object) m_context.AddRoot(*object);
                m_context.RunDeferredOfScope();
            }
            // The template's scope has ended, so references in the keys applied below belong to
            // the including file.
            if (!object) return nullptr;
            // The keys of this node override the template's root; its lists add to it.
            ApplyProperties(node, *object, ChildPath(parentPath, object->name()));
            // Worked out again because the keys just applied may have renamed the object: a
            // template root "Enemy" given the name "Boss" is reported as "Boss" from here on.
            const std::string path = ChildPath(parentPath, object->name());
            AddComponents(node, *object, path);
            BuildChildren(node, *object, scene, path, depth);
            // Last, so that overrides can reach the components and children this node has just
            // added as well as those of the template. Only nodes built from a template get this
            // step.
            ApplyOverrides(node, *object, path);
            return object;
        }
    }

    // A name that is not a string is passed over in silence here, since ApplyProperties reports it
    // a moment later.
    std::string name = GameObject::DEFAULT_NAME;
    if (auto it = node.find("name"); it != node.end() && it->is_string())
        name = it->get<std::string>();
    // The kind of transform has to be settled now, as an existing object keeps the one it was made
    // with.
    GameObject* object = World::Get().CreateObject(name, parent, scene,
                                                   TransformMaker(node, parent, parentPath, name));
    if (!m_heldRoot) {
        // Nothing in the tree may run before its references are set.
        m_heldRoot = object;
        object->SetActive(false);
    }
    const std::string path = ChildPath(parentPath, name);
    // Name, tag, layer and placement are in place before the first component is added, and all
    // components of an object before its children.
    ApplyProperties(node, *object, path);
    AddComponents(node, *object, path);
    BuildChildren(node, *object, scene, path, depth);
    return object;
}

// Picks the transform kind for an object that does not exist yet. A missing type, or one that is
// not a string, follows the parent, while a name that is not registered gives a plain transform
// even under a parent of another kind.
Transform::Maker ObjectBuilder::TransformMaker(const nlohmann::json& node, GameObject* parent,
                                               const std::string& parentPath,
                                               const std::string& name) {
    // Without a word from the file, an object is of its parent's kind: the
    // children of a rect transform are laid out as rectangles too.
    Transform::Maker inherited = parent ? parent->transform().maker() : &Transform::Make<Transform>;
    auto it = node.find("transform");
    // A "transform" that is not an object is not reported here; ApplyTransform does that once the
    // object exists.
    if (it == node.end() || !it->is_object()) return inherited;
    auto typeIt = it->find("type");
    if (typeIt == it->end()) return inherited;
    m_context.SetWhere(fmt::format("{}: {}", m_context.source(), ChildPath(parentPath, name)));
    if (!typeIt->is_string()) {
        m_context.Fail("\"transform\" \"type\" must be a registered transform type");
        return inherited;
    }
    const TransformType* type = ComponentRegistry::FindTransform(typeIt->get<std::string>());
    if (!type) {
        m_context.Fail(fmt::format("unknown transform type '{}'; built with a plain transform",
                                   typeIt->get<std::string>()));
        return &Transform::Make<Transform>;
    }
    return type->maker;
}

// Also runs for template roots and override targets, so the type is checked against the transform
// already there and not used to replace it.
void ObjectBuilder::ApplyTransform(const nlohmann::json& node, GameObject& object) {
    auto it = node.find("transform");
    if (it == node.end()) return;
    FieldContext::Nested at(m_context, " transform");
    if (!it->is_object()) {
        m_context.Fail("\"transform\" must be a JSON object");
        return;
    }
    Transform& t = object.transform();
    // Null stands for a plain transform, which has no fields to set.
    const TransformType* type = ComponentRegistry::TransformTypeOf(t);
    if (auto typeIt = it->find("type"); typeIt != it->end()) {
        const std::string wanted = typeIt->is_string() ? typeIt->get<std::string>() : "";
        // On a mismatch the whole block is dropped, since its fields were written for another
        // kind.
        if (!type || type->name != wanted) {
            // Only a new object can be given a kind; a template's root keeps its own.
            m_context.Fail(
                fmt::format("the object's transform is not a '{}'; fields skipped", wanted));
            return;
        }
    }
    auto fields = it->find("fields");
    if (fields == it->end()) return;
    if (!fields->is_object()) {
        m_context.Fail("\"fields\" must be a JSON object");
        return;
    }
    if (!type) {
        if (!fields->empty()) m_context.Fail("a plain transform has no fields; skipped");
        return;
    }
    const std::string where = m_context.where();
    // Presets first, then the fields that refine them.
    for (const bool presets : {true, false}) {
        for (auto f = fields->begin(); f != fields->end(); ++f) {
            const TransformFieldBinding* binding = type->FindField(f.key());
            // Each known field is read in just one of the two passes. The passes are needed
            // because the JSON library iterates an object's keys in sorted order, so the order
            // written in the file is lost.
            if (binding && binding->first != presets) continue;
            m_context.SetWhere(fmt::format("{}.{}", where, f.key()));
            if (!binding) {
                // Both passes meet an unknown field; reporting it in the second alone keeps it to
                // one log line.
                if (!presets)
                    m_context.Fail(
                        fmt::format("{} has no field '{}'; skipped", type->name, f.key()));
                continue;
            }
            try {
                // A value that throws costs only its own field; those already read stay set and
                // the loop goes on.
                binding->read(t, f.value(), m_context);
            } catch (const std::exception& e) {
                m_context.Fail(fmt::format("bad value ({}); skipped", e.what()));
            }
        }
    }
    // Put back so that later messages do not point at the last field read.
    m_context.SetWhere(where);
}

// Changes only what the node names; a missing key leaves the object's present value. That lets the
// same code set up new objects, template roots and override targets.
void ObjectBuilder::ApplyProperties(const nlohmann::json& node, GameObject& object,
                                    const std::string& path) {
    m_context.SetWhere(fmt::format("{}: {}", m_context.source(), path));
    if (auto it = node.find("name"); it != node.end()) {
        if (it->is_string()) {
            object.SetName(it->get<std::string>());
        } else {
            m_context.Fail("\"name\" must be a string");
        }
    }
    if (auto it = node.find("tag"); it != node.end()) {
        if (it->is_string()) {
            object.SetTag(it->get<std::string>());
        } else {
            m_context.Fail("\"tag\" must be a string");
        }
    }
    if (auto it = node.find("layer"); it != node.end()) {
        int layer = 0;
        if (FieldCodec<int>::Read(*it, layer, m_context)) {
            // Both -1 and 32 are refused, and the object keeps the layer it had.
            if (layer < 0 || layer > 31) {
                m_context.Fail(fmt::format("layer {} is outside 0..31", layer));
            } else {
                object.SetLayer(layer);
            }
        }
    }
    if (auto it = node.find("active"); it != node.end()) {
        bool active = true;
        if (FieldCodec<bool>::Read(*it, active, m_context)) {
            // Switching the held root on here would start its tree before the references are set,
            // so the flag is only noted. The last one read wins: a template root saying false,
            // included by a node saying true, ends up active.
            if (&object == m_heldRoot) {
                m_rootActive = active;
            } else {
                object.SetActive(active);
            }
        }
    }
    // Comes before the three placement keys, so where both set the same thing, "position",
    // "rotation" or "scale" has the last word.
    ApplyTransform(node, object);
    m_context.SetWhere(fmt::format("{}: {}", m_context.source(), path));
    Transform& t = object.transform();
    if (auto it = node.find("position"); it != node.end()) {
        // The read starts from the present position, and the result is stored only if it succeeds.
        // Rotation and scale below work the same way.
        Vector3 v = t.localPosition();
        FieldContext::Nested at(m_context, " position");
        if (FieldCodec<Vector3>::Read(*it, v, m_context)) t.SetLocalPosition(v);
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        Vector3 v = t.localEulerAngles();
        FieldContext::Nested at(m_context, " rotation");
        if (FieldCodec<Vector3>::Read(*it, v, m_context)) t.SetLocalEulerAngles(v);
    }
    if (auto it = node.find("scale"); it != node.end()) {
        Vector3 v = t.localScale();
        FieldContext::Nested at(m_context, " scale");
        if (FieldCodec<Vector3>::Read(*it, v, m_context)) t.SetLocalScale(v);
    }
}

// Null means there is nothing to go through, either because the key is absent, which is normal, or
// because it is not a list, which is reported. where is filled in only when the key exists.
const nlohmann::json* ObjectBuilder::FindList(const nlohmann::json& node, const char* key,
                                              const std::string& path, std::string& where) {
    auto list = node.find(key);
    if (list == node.end()) return nullptr;
    where = fmt::format("{}: {}", m_context.source(), path);
    m_context.SetWhere(where);
    if (!list->is_array()) {
        m_context.Fail(fmt::format("\"{}\" must be a list", key));
        return nullptr;
    }
    // Points into the node itself, so it is valid only as long as the node is alive and unchanged.
    return &*list;
}

void ObjectBuilder::AddComponents(const nlohmann::json& node, GameObject& object,
                                  const std::string& path) {
    std::string where;
    const nlohmann::json* list = FindList(node, "components", path, where);
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& entry = (*list)[i];
        // Messages go by position in the list until the type is known, then by type name.
        m_context.SetWhere(fmt::format("{} components[{}]", where, i));
        if (!entry.is_object()) {
            m_context.Fail("a component must be a JSON object; skipped");
            continue;
        }
        auto typeIt = entry.find("type");
        if (typeIt == entry.end() || !typeIt->is_string()) {
            m_context.Fail("a component needs a \"type\" name; skipped");
            continue;
        }
        const std::string typeName = typeIt->get<std::string>();
        const ComponentType* type = ComponentRegistry::Find(typeName);
        if (!type) {
            m_context.Fail(fmt::format("unknown component type '{}'; skipped", typeName));
            continue;
        }
        Component* component = nullptr;
        try {
            // Making a component can throw; only this entry is lost and the object keeps the
            // others.
            component = type->add(object);
        } catch (const std::exception& e) {
            m_context.Fail(fmt::format("{} could not be made ({}); skipped", typeName, e.what()));
            continue;
        }
        if (!component) continue;
        const std::string componentWhere = fmt::format("{} [{}]", where, typeName);
        m_context.SetWhere(componentWhere);
        if (auto it = entry.find("enabled"); it != entry.end()) {
            bool enabled = true;
            if (FieldCodec<bool>::Read(*it, enabled, m_context)) component->SetEnabled(enabled);
        }
        if (auto fields = entry.find("fields"); fields != entry.end())
            ReadFields(*fields, *type, *component, componentWhere, false);
    }
}

// Sets the named fields one by one, so a bad one does not hold back the rest. again is true for a
// component that was already given its fields once, as overrides do.
void ObjectBuilder::ReadFields(const nlohmann::json& fields, const ComponentType& type,
                               Component& component, const std::string& where, bool again) {
    m_context.SetWhere(where);
    if (!fields.is_object()) {
        m_context.Fail("\"fields\" must be a JSON object");
        return;
    }
    for (auto f = fields.begin(); f != fields.end(); ++f) {
        m_context.SetWhere(fmt::format("{}.{}", where, f.key()));
        const FieldBinding* binding = type.FindField(f.key());
        if (!binding) {
            m_context.Fail(fmt::format("{} has no field '{}'; skipped", type.name, f.key()));
            continue;
        }
        // An earlier value for this field may still be waiting to be resolved and would later
        // overwrite the new one. If two overrides set the same reference, the first is dropped
        // here and the second stands.
        if (again) m_context.DropDeferred(&component, binding);
        // Ties whatever the read puts off to this component and field, the same pair by which
        // DropDeferred finds it. It lasts for one field only.
        const FieldContext::Target target(m_context, &component, binding);
        try {
            binding->read(component, f.value(), m_context);
            // Reached only when the read did not throw, and for components of every type, not just
            // colliders.
            Collider::NoteEdit();
        } catch (const std::exception& e) {
            m_context.Fail(fmt::format("bad value ({}); skipped", e.what()));
        }
    }
}

// Changes objects inside a built template, each entry in two steps: first the object's own keys,
// then one component if it names one. Entries run in list order, so a later one wins over an
// earlier one for the same value.
void ObjectBuilder::ApplyOverrides(const nlohmann::json& node, GameObject& object,
                                   const std::string& path) {
    std::string where;
    const nlohmann::json* list = FindList(node, "overrides", path, where);
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& entry = (*list)[i];
        const std::string at = fmt::format("{} overrides[{}]", where, i);
        m_context.SetWhere(at);
        if (!entry.is_object()) {
            m_context.Fail("an override must be a JSON object; skipped");
            continue;
        }
        // The object it changes: by path from the template's top ("" or none: the top).
        std::string target;
        if (auto it = entry.find("path"); it != entry.end()) {
            if (!it->is_string()) {
                m_context.Fail("\"path\" must be a '/'-separated path; skipped");
                continue;
            }
            target = it->get<std::string>();
        }
        // Without a path the entry is about the template's root.
        GameObject* g = &object;
        if (!target.empty()) {
            Transform* t = object.transform().Find(target);
            if (!t) {
                m_context.Fail(fmt::format("no object '{}' in the template; skipped", target));
                continue;
            }
            g = &t->gameObject();
        }
        // Used for messages only: "Ship" with the target "Gun/Barrel" is reported as
        // "Ship/Gun/Barrel".
        const std::string objectPath = target.empty() ? path : ChildPath(path, target);
        // Object keys (name, tag, layer, active, placement), as on any object.
        ApplyProperties(entry, *g, objectPath);
        // ApplyProperties has moved the reported place to the object, so it is set back to this
        // entry.
        m_context.SetWhere(at);
        auto typeIt = entry.find("component");
        // Such an entry is complete once its object keys are applied; only leftover component keys
        // are worth a message.
        if (typeIt == entry.end()) {
            if (entry.contains("fields") || entry.contains("enabled"))
                m_context.Fail("\"fields\" and \"enabled\" need a \"component\"; skipped");
            continue;
        }
        if (!typeIt->is_string()) {
            m_context.Fail("\"component\" must be a registered type name; skipped");
            continue;
        }
        const std::string typeName = typeIt->get<std::string>();
        const ComponentType* type = ComponentRegistry::Find(typeName);
        if (!type) {
            m_context.Fail(fmt::format("unknown component type '{}'; skipped", typeName));
            continue;
        }
        std::size_t index = 0;
        if (auto it = entry.find("index");
            it != entry.end() && !FieldCodec<std::size_t>::Read(*it, index, m_context)) {
            // An unreadable index does not fall back to 0, which could change the wrong component.
            // The object keys applied above stay.
            continue;
        }
        // The index-th component of that type there, in the order they were added.
        Component* component = nullptr;
        std::size_t seen = 0;
        for (std::size_t k = 0; k < g->componentCount() && !component; ++k) {
            Component* c = g->GetComponentAt(k);
            // The counter moves only on a type match, because it is the last test in the chain.
            // With index 1 and components A, B, A, the first A counts as 0, B is passed over, and
            // the second A matches.
            if (c && ComponentRegistry::IsRegisteredAs(*c, typeName) && seen++ == index)
                component = c;
        }
        if (!component) {
            m_context.Fail(fmt::format("no {} [{}] on '{}' to override; skipped", typeName, index,
                                       objectPath));
            continue;
        }
        const std::string componentWhere =
            fmt::format("{}: {} [{}]", m_context.source(), objectPath, typeName);
        m_context.SetWhere(componentWhere);
        if (auto it = entry.find("enabled"); it != entry.end()) {
            bool enabled = true;
            if (FieldCodec<bool>::Read(*it, enabled, m_context)) component->SetEnabled(enabled);
        }
        // The component may already have had these fields set by the template or an earlier entry,
        // hence the true.
        if (auto fields = entry.find("fields"); fields != entry.end())
            ReadFields(*fields, *type, *component, componentWhere, true);
    }
}

// Builds the listed children under the object in list order; a bad entry is skipped and its
// siblings are still built.
void ObjectBuilder::BuildChildren(const nlohmann::json& node, GameObject& object, int scene,
                                  const std::string& path, int depth) {
    std::string where;
    const nlohmann::json* list = FindList(node, "children", path, where);
    if (!list) return;
    // The root is at depth 0, so the deepest objects are at 255 and a tree has at most 256 levels.
    // Children of a template continue the count of the node that included it.
    if (depth + 1 >= MAX_TREE_DEPTH) {
        m_context.Fail("object tree too deep; children skipped");
        return;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& child = (*list)[i];
        if (!child.is_object()) {
            m_context.SetWhere(fmt::format("{} children[{}]", where, i));
            m_context.Fail(
                fmt::format("a child must be a JSON object, found {}; skipped", child.type_name()));
            continue;
        }
        // The result is not needed, as the child was attached to its parent when it was created.
        BuildNode(child, &object, scene, path, depth + 1);
    }
}

}  // namespace Engine::detail
