/*
 * Holds the descriptors of component types in one process-wide list and looks them up by name or
 * by C++ type. Searches run from the front, so the first match is returned and a miss gives null.
 */
#include "platform/core/registry.h"

#include <algorithm>
#include <cassert>

#include "platform/core/object.h"

namespace wk {

const SettingDesc* TypeDesc::FindSetting(std::string_view n) const {
    for (auto& s : settings)
        if (s.name == n) return &s;
    return nullptr;
}

const OperationDesc* TypeDesc::FindOperation(std::string_view n) const {
    for (auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

Registry& Registry::Instance() {
    // Built on the first call, so registrations made while other source files' globals are being
    // initialized find it ready, whatever their order.
    static Registry registry;
    return registry;
}

void Registry::Add(std::unique_ptr<TypeDesc> desc) {
    assert(!Find(desc->name) && "component type registered twice");
    types_.push_back(std::move(desc));
}

const TypeDesc* Registry::Find(std::string_view name) const {
    for (auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const TypeDesc* Registry::Find(std::type_index type) const {
    for (auto& t : types_)
        if (t->type == type) return t.get();
    return nullptr;
}

std::vector<std::string> Registry::Names() const {
    std::vector<std::string> out;
    for (auto& t : types_) out.push_back(t->name);
    // Registration order follows static initialization across source files; sorting makes the
    // result independent of it.
    std::sort(out.begin(), out.end());
    return out;
}

Component* FindComponent(GameObject* obj, bool (*match)(Component*)) {
    if (!obj) return nullptr;
    for (auto& c : obj->components())
        if (c->Alive() && match(c.get())) return c.get();
    return nullptr;
}

}  // namespace wk
