#include "platform/core/event.h"

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace wk {

int CallOperation(GameObject& obj, const std::string& operation, const nlohmann::json& argument,
                  const std::string& component) {
    int called = 0;
    // Index loop: an operation may add components.
    for (std::size_t i = 0; i < obj.components().size(); ++i) {
        Component* c = obj.components()[i].get();
        if (!c->Alive() || !c->type()) continue;
        if (!component.empty() && c->type()->name != component) continue;
        if (const OperationDesc* op = c->type()->FindOperation(operation)) {
            // Bound events are checked at load; what still fails on bad data (an argument from
            // code or an animation clip, a load inside the operation) is logged and play goes on.
            try {
                op->call(*c, argument);
            } catch (const LoadError& e) {
                Log::Write("Calling " + c->type()->name + "." + operation + " on \"" + obj.name +
                           "\" failed: " + e.what());
            }
            ++called;
        }
    }
    return called;
}

void Event::Fire() const {
    // Copies: a target may rebind or clear this event.
    auto targets = targets_;
    auto listeners = listeners_;
    for (auto& t : targets)
        if (GameObject* obj = t.object.get())
            CallOperation(*obj, t.operation, t.argument, t.component);
    for (auto& fn : listeners) fn();
}

namespace {
void CheckBinding(GameObject& obj, const Event::Target& t, LoadContext& ctx,
                  const std::string& ep) {
    bool offered = false;
    for (auto& comp : obj.components()) {
        if (!comp->type()) continue;
        if (!t.component.empty() && comp->type()->name != t.component) continue;
        const OperationDesc* op = comp->type()->FindOperation(t.operation);
        if (!op) continue;
        offered = true;
        const std::string what = comp->type()->name + "." + t.operation;
        if (!op->takesArgument && !t.argument.is_null())
            ctx.Fail(ep + "/arg", what + " takes no argument");
        if (op->takesArgument && t.argument.is_null())
            ctx.Fail(ep, what + " needs an argument (\"arg\")");
        if (op->takesArgument) op->checkArgument(t.argument, ctx, ep + "/arg");
    }
    if (!offered)
        ctx.Fail(ep + "/op", "no component of \"" + obj.name + "\" offers the operation \"" +
                                 t.operation + "\"");
}
}  // namespace

void Codec<Event>::Read(const nlohmann::json& j, Event& out, LoadContext& ctx,
                        const std::string& p) {
    if (!j.is_array()) ctx.Fail(p, "expected a list of {target, op}, got " + DescribeJsonType(j));
    out.Clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto& e = j[i];
        std::string ep = p + "/" + std::to_string(i);
        if (!e.is_object()) ctx.Fail(ep, "expected {target, op}");
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "op" && it.key() != "component" &&
                it.key() != "arg")
                ctx.Fail(ep + "/" + it.key(), "unknown field \"" + it.key() + "\"");
        if (!e.contains("target") || !e["target"].is_string())
            ctx.Fail(ep + "/target", "expected an object path");
        if (!e.contains("op") || !e["op"].is_string())
            ctx.Fail(ep + "/op", "expected an operation name");
        Event::Target t;
        t.operation = e["op"].get<std::string>();
        if (e.contains("component")) {
            if (!e["component"].is_string()) ctx.Fail(ep + "/component", "expected a type name");
            t.component = e["component"].get<std::string>();
        }
        if (e.contains("arg")) t.argument = e["arg"];
        out.AddTarget(t);
    }
    // Targets are resolved after every object of the load exists; then each operation must
    // exist on the target and take the argument given, so a bound event cannot fail when fired.
    Event* event = &out;
    LoadContext* c = &ctx;
    for (std::size_t i = 0; i < j.size(); ++i) {
        std::string ep = p + "/" + std::to_string(i);
        ctx.DeferReference(j[i]["target"].get<std::string>(), ep + "/target",
                           [event, i, c, ep](GameObject* obj) {
                               auto& t = event->target(i);
                               t.object = obj;
                               CheckBinding(*obj, t, *c, ep);
                           });
    }
}

}  // namespace wk
