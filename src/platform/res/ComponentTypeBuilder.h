#pragma once
// Fluent registration of a component type's fields:
//
//   registry.add<Camera>("Camera")
//       .field("fieldOfView", &Camera::setFieldOfView)           // setter member function
//       .field("label", &Marker::label)                           // public data member
//       .field("size", [](Marker& m, const Vec2& s) { m.resize(s); })  // callable (T&, value)
//       .enumField("clearFlags", &Camera::setClearFlags,
//                  {{"Skybox", CameraClearFlags::Skybox}, {"SolidColor", CameraClearFlags::SolidColor}});
//
// The value type of the setter picks the field's kind: bool, int, float, std::string, Vec2, Vec3, Vec4,
// Color, Quat, std::vector<std::string>, std::shared_ptr<A> for an asset class A (a resource path in
// content), Handle<Node> or Handle<C> for a component type C (a node path from the prefab root in content,
// resolved when the prefab is built; see PrefabReader.h), or an enum (enumField, with the names content
// uses). Other types do not compile. A component keeping a reference field lists it in remapHandles() too,
// so clones refer into their own tree.

#include "platform/Assert.h"
#include "platform/res/AssetType.h"
#include "platform/res/ComponentType.h"
#include "platform/res/FieldValue.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/scene/TypeName.h"

#include <initializer_list>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace rcsim::platform {

namespace detail {

template <class V>
struct AssetPointer : std::false_type {};
template <class A>
requires AssetClass<A>
struct AssetPointer<std::shared_ptr<A>> : std::true_type {
    using Asset = A;
};

/// Handle<C> for a component type C.
template <class V>
struct ComponentHandle : std::false_type {};
template <class C>
requires std::is_base_of_v<Component, C>
struct ComponentHandle<Handle<C>> : std::true_type {
    using Referenced = C;
};

template <class V>
inline constexpr bool kDependentFalse = false;

/// The field kind of a setter's value type.
template <class V>
constexpr FieldKind fieldKindOf() {
    if constexpr (std::is_same_v<V, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_same_v<V, int>)
        return FieldKind::Int;
    else if constexpr (std::is_same_v<V, float>)
        return FieldKind::Float;
    else if constexpr (std::is_same_v<V, std::string>)
        return FieldKind::String;
    else if constexpr (std::is_same_v<V, Vec2>)
        return FieldKind::Vec2;
    else if constexpr (std::is_same_v<V, Vec3>)
        return FieldKind::Vec3;
    else if constexpr (std::is_same_v<V, Vec4>)
        return FieldKind::Vec4;
    else if constexpr (std::is_same_v<V, Color>)
        return FieldKind::Color;
    else if constexpr (std::is_same_v<V, Quat>)
        return FieldKind::Quat;
    else if constexpr (std::is_same_v<V, std::vector<std::string>>)
        return FieldKind::StringList;
    else if constexpr (AssetPointer<V>::value)
        return FieldKind::Resource;
    else if constexpr (std::is_same_v<V, Handle<Node>>)
        return FieldKind::NodeRef;
    else if constexpr (ComponentHandle<V>::value)
        return FieldKind::ComponentRef;
    else if constexpr (std::is_enum_v<V>)
        return FieldKind::Enum;
    else
        static_assert(kDependentFalse<V>, "this value type cannot be a component field");
}

/// The setter's value out of a FieldValue holding the kind's alternative.
template <class V>
V fromFieldValue(const FieldValue& value) {
    if constexpr (AssetPointer<V>::value)
        return std::static_pointer_cast<typename AssetPointer<V>::Asset>(std::get<std::shared_ptr<void>>(value));
    else if constexpr (std::is_enum_v<V>)
        return static_cast<V>(std::get<int>(value));
    else if constexpr (ComponentHandle<V>::value)
        return V(dynamic_cast<typename ComponentHandle<V>::Referenced*>(std::get<Handle<Component>>(value).get()));
    else
        return std::get<V>(value);
}

template <class M>
struct CallOperator;
template <class F, class R, class Self, class A>
struct CallOperator<R (F::*)(Self, A) const> {
    using Value = std::remove_cvref_t<A>;
};

/// Callables (T&, value), const-callable.
template <class T, class S>
struct SetterTraits {
    using Value = typename CallOperator<decltype(&S::operator())>::Value;
    static void apply(const S& setter, T& target, Value value) { setter(target, std::move(value)); }
};
/// Function pointers void(T&, value).
template <class T, class R, class Self, class A>
struct SetterTraits<T, R (*)(Self, A)> {
    using Value = std::remove_cvref_t<A>;
    static void apply(R (*setter)(Self, A), T& target, Value value) { setter(target, std::move(value)); }
};
/// Data members of T or of one of its bases.
template <class T, class C, class V>
requires(!std::is_function_v<V>) struct SetterTraits<T, V C::*> {
    static_assert(std::is_base_of_v<C, T>, "the member belongs to another type");
    using Value = V;
    static void apply(V C::*member, T& target, Value value) { target.*member = std::move(value); }
};
/// Member functions taking the value.
template <class T, class C, class R, class A>
struct SetterTraits<T, R (C::*)(A)> {
    static_assert(std::is_base_of_v<C, T>, "the setter belongs to another type");
    using Value = std::remove_cvref_t<A>;
    static void apply(R (C::*setter)(A), T& target, Value value) { (target.*setter)(std::move(value)); }
};
template <class T, class C, class R, class A>
struct SetterTraits<T, R (C::*)(A) noexcept> {
    static_assert(std::is_base_of_v<C, T>, "the setter belongs to another type");
    using Value = std::remove_cvref_t<A>;
    static void apply(R (C::*setter)(A) noexcept, T& target, Value value) { (target.*setter)(std::move(value)); }
};

}  // namespace detail

template <class T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& type) : type_(type) {}

    /// A field of any kind but Enum. A name registered twice for one type is a programmer error.
    template <class Setter>
    ComponentTypeBuilder& field(std::string_view name, Setter setter) {
        using Value = typename detail::SetterTraits<T, Setter>::Value;
        constexpr FieldKind kind = detail::fieldKindOf<Value>();
        static_assert(kind != FieldKind::Enum, "enum fields need their names: use enumField");
        ComponentField& added = addField(name, kind, setter);
        if constexpr (kind == FieldKind::Resource)
            added.assetType = AssetTraits<typename detail::AssetPointer<Value>::Asset>::kType;
        if constexpr (kind == FieldKind::ComponentRef) {
            using Referenced = typename detail::ComponentHandle<Value>::Referenced;
            added.findReferenced = [](const Node& node) -> Component* { return node.getComponent<Referenced>(); };
            added.referencedType = typeName(typeid(Referenced));
        }
        return *this;
    }

    /// An enum field; content names one of values.
    template <class Setter>
    ComponentTypeBuilder& enumField(
        std::string_view name, Setter setter,
        std::initializer_list<std::pair<std::string_view, typename detail::SetterTraits<T, Setter>::Value>> values) {
        static_assert(std::is_enum_v<typename detail::SetterTraits<T, Setter>::Value>, "enumField needs an enum");
        ComponentField& added = addField(name, FieldKind::Enum, setter);
        for (const auto& [valueName, value] : values) added.enumValues.emplace_back(valueName, static_cast<int>(value));
        return *this;
    }

    /// At most one per node (see ComponentType::unique).
    ComponentTypeBuilder& unique() {
        type_.unique_ = true;
        return *this;
    }

private:
    template <class Setter>
    ComponentField& addField(std::string_view name, FieldKind kind, Setter setter) {
        RCSIM_ASSERT(type_.findField(name) == nullptr);
        ComponentField& added = type_.fields_.emplace_back();
        added.name = std::string(name);
        added.kind = kind;
        added.set = [setter](Component& component, const FieldValue& value) {
            using Traits = detail::SetterTraits<T, Setter>;
            Traits::apply(setter, static_cast<T&>(component), detail::fromFieldValue<typename Traits::Value>(value));
        };
        return added;
    }

    ComponentType& type_;
};

}  // namespace rcsim::platform
