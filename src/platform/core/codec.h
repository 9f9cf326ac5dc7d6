#pragma once
// Reading settings from JSON: one Codec<T> per value type, strict about types, failing with the
// file and the JSON path of the fault. References to objects and components are given by path
// and resolved once every object of the load exists.
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/load_error.h"
#include "platform/core/math.h"

namespace wk {

class GameObject;
class Component;

// What a codec may ask of the load in progress.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    virtual const std::string& file() const = 0;
    [[noreturn]] void Fail(const std::string& path, const std::string& message) const {
        throw LoadError(file(), path, message);
    }
    // Queues the resolution of an object path; `assign` receives the object (never null: a
    // dangling path fails the load). Paths: "Root/Child" from the scene's roots, or relative to
    // the object holding the setting: "." itself, "./Child", "../Sibling".
    virtual void DeferReference(const std::string& objectPath, const std::string& jsonPath,
                                std::function<void(GameObject*)> assign) = 0;
    // Work to do after every reference is resolved (checks of bound events).
    virtual void DeferCheck(std::function<void()> check) = 0;
};

// Reads values outside a load (an operation's argument given by code or an animation clip): a
// bad value throws LoadError naming `what`.
class ValueContext final : public LoadContext {
  public:
    explicit ValueContext(std::string what) : what_(std::move(what)) {}
    const std::string& file() const override { return what_; }
    void DeferReference(const std::string&, const std::string& jsonPath,
                        std::function<void(GameObject*)>) override {
        Fail(jsonPath, "an object path cannot be read here");
    }
    void DeferCheck(std::function<void()> check) override { check(); }

  private:
    std::string what_;
};

bool IsValidUtf8(std::string_view s);

// Finds the first live component of `obj` accepted by `match`.
Component* FindComponent(GameObject* obj, bool (*match)(Component*));
std::string DescribeJsonType(const nlohmann::json& j);

template <class E>
struct EnumNames {
    static constexpr bool defined = false;
};

template <class T, class Enable = void>
struct Codec;

template <>
struct Codec<bool> {
    static void Read(const nlohmann::json& j, bool& out, LoadContext& ctx, const std::string& p) {
        if (!j.is_boolean()) ctx.Fail(p, "expected true or false, got " + DescribeJsonType(j));
        out = j.get<bool>();
    }
};

// Numbers are checked against the target type before they are narrowed: a value that does not
// fit is a load error, never a wrapped integer or an undefined conversion.
[[noreturn]] void FailOutOfRange(const nlohmann::json& j, LoadContext& ctx, const std::string& p,
                                 const std::string& type);

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const nlohmann::json& j, T& out, LoadContext& ctx, const std::string& p) {
        using L = std::numeric_limits<T>;
        const auto fail = [&] {
            FailOutOfRange(j, ctx, p, std::to_string(L::min()) + " to " + std::to_string(L::max()));
        };
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (std::cmp_greater(v, L::max())) fail();
            out = static_cast<T>(v);
        } else if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if (std::cmp_less(v, L::min()) || std::cmp_greater(v, L::max())) fail();
            out = static_cast<T>(v);
        } else if (j.is_number_float() && std::isfinite(j.get<double>()) &&
                   std::floor(j.get<double>()) == j.get<double>()) {
            // Bounds as powers of two, which a double holds exactly (max() itself may round up).
            const double d = j.get<double>();
            const double upper = std::ldexp(1.0, L::digits);
            const double lower = L::is_signed ? -upper : 0.0;
            if (!(d >= lower && d < upper)) fail();
            out = static_cast<T>(d);
        } else {
            ctx.Fail(p, "expected an integer, got " + DescribeJsonType(j));
        }
    }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const nlohmann::json& j, T& out, LoadContext& ctx, const std::string& p) {
        if (!j.is_number()) ctx.Fail(p, "expected a number, got " + DescribeJsonType(j));
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<T>::max())
            FailOutOfRange(j, ctx, p,
                           "a finite " + std::string(sizeof(T) == 4 ? "float" : "double"));
        out = static_cast<T>(d);
    }
};

template <>
struct Codec<std::string> {
    static void Read(const nlohmann::json& j, std::string& out, LoadContext& ctx,
                     const std::string& p) {
        if (!j.is_string()) ctx.Fail(p, "expected a string, got " + DescribeJsonType(j));
        // Strings end up in logs, JSON output and file names: refuse what is not text.
        if (!IsValidUtf8(j.get_ref<const std::string&>())) ctx.Fail(p, "not valid UTF-8 text");
        out = j.get<std::string>();
    }
};

template <>
struct Codec<nlohmann::json> {
    static void Read(const nlohmann::json& j, nlohmann::json& out, LoadContext&,
                     const std::string&) {
        out = j;
    }
};

// Enumerations: by member name when EnumNames<E> is given (WK_ENUM_NAMES), else by number.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const nlohmann::json& j, E& out, LoadContext& ctx, const std::string& p) {
        if (j.is_number_integer()) {
            // A number without a name is kept (its users pass over it), if the type can hold it.
            std::underlying_type_t<E> v{};
            Codec<std::underlying_type_t<E>>::Read(j, v, ctx, p);
            out = static_cast<E>(v);
            return;
        }
        if constexpr (EnumNames<E>::defined) {
            if (j.is_string()) {
                const auto& names = EnumNames<E>::names;
                for (std::size_t i = 0; i < names.size(); ++i)
                    if (j.get<std::string>() == names[i]) {
                        out = static_cast<E>(i);
                        return;
                    }
                std::string all;
                for (auto* n : names) all += std::string(all.empty() ? "" : ", ") + n;
                ctx.Fail(p, "unknown value \"" + j.get<std::string>() + "\" (one of: " + all + ")");
            }
        }
        ctx.Fail(p, "expected an enumeration value, got " + DescribeJsonType(j));
    }
};

template <>
struct Codec<Vec2> {
    static void Read(const nlohmann::json& j, Vec2& out, LoadContext& ctx, const std::string& p);
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
    static void Read(const nlohmann::json& j, Color& out, LoadContext& ctx, const std::string& p);
};

template <class T>
struct Codec<std::vector<T>> {
    static void Read(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx,
                     const std::string& p) {
        if (!j.is_array()) ctx.Fail(p, "expected an array, got " + DescribeJsonType(j));
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
            Codec<T>::Read(j[i], out[i], ctx, p + "/" + std::to_string(i));
    }
};

// Records nested in settings (entry tables) describe their fields once:
//   static void Describe(wk::FieldSet<Entry>& f) { f.Field("Name", &Entry::Name); }
template <class S>
class FieldSet {
  public:
    FieldSet(S& target, const nlohmann::json& j, LoadContext& ctx, const std::string& path)
        : target_(target), j_(j), ctx_(ctx), path_(path) {}
    template <class M>
    FieldSet& Field(const std::string& name, M S::*member) {
        known_.push_back(name);
        if (auto it = j_.find(name); it != j_.end())
            Codec<M>::Read(*it, target_.*member, ctx_, path_ + "/" + name);
        return *this;
    }
    void CheckUnknown() const {
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            bool found = false;
            for (auto& k : known_) found = found || k == it.key();
            if (!found) ctx_.Fail(path_ + "/" + it.key(), "unknown field \"" + it.key() + "\"");
        }
    }

  private:
    S& target_;
    const nlohmann::json& j_;
    LoadContext& ctx_;
    std::string path_;
    std::vector<std::string> known_;
};

template <class S>
    struct Codec < S,
    std::enable_if_t < std::is_class_v<S>&& requires(FieldSet<S>& f) {
    S::Describe(f);
} >> {static void Read(const nlohmann::json& j, S& out, LoadContext& ctx, const std::string& p){
         if (!j.is_object()) ctx.Fail(p, "expected an object, got " + DescribeJsonType(j));
FieldSet<S> f(out, j, ctx, p);
S::Describe(f);
f.CheckUnknown();
}  // namespace wk
}
;

// An object reference: a path (see LoadContext::DeferReference) or null.
template <>
struct Codec<Handle<GameObject>> {
    static void Read(const nlohmann::json& j, Handle<GameObject>& out, LoadContext& ctx,
                     const std::string& p);
};

// A component reference: the path of its object; the first component of the type there.
template <class T>
struct Codec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void Read(const nlohmann::json& j, Handle<T>& out, LoadContext& ctx,
                     const std::string& p) {
        if (j.is_null()) {
            out = nullptr;
            return;
        }
        if (!j.is_string()) ctx.Fail(p, "expected an object path, got " + DescribeJsonType(j));
        Handle<T>* target = &out;
        LoadContext* c = &ctx;
        ctx.DeferReference(j.get<std::string>(), p, [target, c, p](GameObject* obj) {
            Component* found =
                FindComponent(obj, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
            if (!found) c->Fail(p, "the object has no component of the referenced type");
            *target = Handle<T>(dynamic_cast<T*>(found));
        });
    }
};

}  // namespace wk

#define WK_ENUM_NAMES(E, ...)                           \
    template <>                                         \
    struct wk::EnumNames<E> {                           \
        static constexpr bool defined = true;           \
        static constexpr std::array names{__VA_ARGS__}; \
    }
