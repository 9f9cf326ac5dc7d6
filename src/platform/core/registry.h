#pragma once
// The one registry of component types. Each class declares its settings and its bindable
// operations once, in a static Describe(TypeBuilder<T>&); scene loading, bound events, animation
// events and buttons all go through it.
//
//   class Fan : public wk::Component {
//   public:
//       static void Describe(wk::TypeBuilder<Fan>& t) {
//           t.Setting("force", &Fan::force).Op("TurnOn", &Fan::TurnOn);
//       }
//   };
//   WK_COMPONENT(Fan)   // in fan.cpp
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/codec.h"
#include "platform/core/component.h"

namespace wk {

using json = nlohmann::json;

struct SettingDesc {
    std::string name;
    std::function<void(Component&, const json&, LoadContext&, const std::string& path)> read;
};

struct OperationDesc {
    std::string name;
    // The argument is null for operations without one (and reads as the type's default for
    // one that takes one); an argument of the wrong type throws LoadError.
    std::function<void(Component&, const json& arg)> call;
    bool takesArgument = false;
    // Reads a bound argument as `call` will, failing the load at `path` (takesArgument only).
    std::function<void(const json& arg, LoadContext& ctx, const std::string& path)> checkArgument;
};

struct TypeDesc {
    std::string name;
    int order = 0;          // set-up order: lower first within a scene load
    bool tappable = false;  // reacts to taps (tools that search tap sequences look for these)
    // Has a per-frame or per-step call of its own: the engine's loops pass over the rest.
    bool updates = true;
    bool fixedUpdates = true;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> make;
    std::vector<SettingDesc> settings;
    std::vector<OperationDesc> operations;
    // Checks the settings together (bounds, shapes) once the load has built every object, before
    // any of them comes to life; fails through the context. May be empty.
    std::function<void(const Component&, const LoadContext&, const std::string& path)> check;

    const SettingDesc* FindSetting(std::string_view n) const;
    const OperationDesc* FindOperation(std::string_view n) const;
};

class Registry {
  public:
    static Registry& Instance();
    void Add(std::unique_ptr<TypeDesc> desc);
    const TypeDesc* Find(std::string_view name) const;
    const TypeDesc* Find(std::type_index type) const;
    std::vector<std::string> Names() const;

  private:
    std::vector<std::unique_ptr<TypeDesc>> types_;
};

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeDesc& d) : d_(d) {}

    TypeBuilder& Order(int order) {
        d_.order = order;
        return *this;
    }
    TypeBuilder& Tappable() {
        d_.tappable = true;
        return *this;
    }
    // Members of base classes count too.
    template <class M, class B>
    requires std::is_base_of_v<B, T> TypeBuilder& Setting(std::string name, M B::*member) {
        d_.settings.push_back(
            {std::move(name),
             [member](Component& c, const json& j, LoadContext& ctx, const std::string& path) {
                 Codec<M>::Read(j, static_cast<T&>(c).*member, ctx, path);
             }});
        return *this;
    }
    // Settings checked together, with their object in place: `fn(ctx, componentPath)`.
    template <class B>
    using CheckFn = void (B::*)(const LoadContext&, const std::string&) const;
    template <class B>
    requires std::is_base_of_v<B, T> TypeBuilder& Check(CheckFn<B> fn) {
        d_.check = [fn](const Component& c, const LoadContext& ctx, const std::string& path) {
            (static_cast<const T&>(c).*fn)(ctx, path);
        };
        return *this;
    }
    template <class B>
    requires std::is_base_of_v<B, T> TypeBuilder& Op(std::string name, void (B::*fn)()) {
        d_.operations.push_back({std::move(name),
                                 [fn](Component& c, const json&) { (static_cast<T&>(c).*fn)(); },
                                 false, nullptr});
        return *this;
    }
    template <class A, class B>
    requires std::is_base_of_v<B, T> TypeBuilder& Op(std::string name, void (B::*fn)(A)) {
        using Arg = std::decay_t<A>;
        // Arguments are read while references resolve, so they may not be references themselves.
        static_assert(std::is_arithmetic_v<Arg> || std::is_enum_v<Arg> ||
                          std::is_same_v<Arg, std::string> || std::is_same_v<Arg, json>,
                      "a bound operation takes a number, a boolean, an enumeration or text");
        // One codec reads the argument both when the binding loads and when it fires.
        d_.operations.push_back({name,
                                 [fn, name](Component& c, const json& arg) {
                                     Arg value{};
                                     if (!arg.is_null()) {
                                         ValueContext ctx("the argument of " + name);
                                         Codec<Arg>::Read(arg, value, ctx, "");
                                     }
                                     (static_cast<T&>(c).*fn)(value);
                                 },
                                 true,
                                 [](const json& arg, LoadContext& ctx, const std::string& path) {
                                     Arg value{};
                                     Codec<Arg>::Read(arg, value, ctx, path);
                                 }});
        return *this;
    }

  private:
    TypeDesc& d_;
};

template <class T>
bool RegisterComponent(const char* name) {
    auto d = std::make_unique<TypeDesc>();
    d->name = name;
    d->type = typeid(T);
    d->make = [] { return std::make_unique<T>(); };
    // A type (or a base between it and Component) that declares the call names a member of its
    // own class; one that does not finds Component's, which does nothing.
    d->updates = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    d->fixedUpdates = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    TypeBuilder<T> b(*d);
    if constexpr (requires { T::Describe(b); }) T::Describe(b);
    Registry::Instance().Add(std::move(d));
    return true;
}

}  // namespace wk

#define WK_COMPONENT_NAMED(Type, Name)                                     \
    namespace {                                                            \
    const bool wk_registered_##Type = ::wk::RegisterComponent<Type>(Name); \
    }
#define WK_COMPONENT(Type) WK_COMPONENT_NAMED(Type, #Type)
